// This file contains the About box's text and the call that shows it. The box is modal and has
// no owner, so it waits on its own until the user closes it; one that cannot be shown changes
// nothing in the program.
#include "app/about_box.h"

#include "platform/win32/win_user.h"

const WCHAR kAboutText[] = u"Tavrin 3D Viveruzi Help. Version 1.0.0.\n"
                           u"Organise, step through and view your collections of 3D models.\n"
                           u"\n"
                           u"1. Gesture:\n"
                           u"  Object Rotation: push and move\n"
                           u"  Chain Rotation: hand move between half screen to change direction\n"
                           u"  Zoom: pinch gesture to zoom in/out\n"
                           u"\n"
                           u"2. Mouse:\n"
                           u"  Object Rotation: press left button down and move\n"
                           u"  Zoom: mouse wheel to zoom in/out\n"
                           u"\n"
                           u"3. Keyboard:\n"
                           u"  Chain Rotation: left/right arrow key in clockwise/counter- direction\n"
                           u"  Chain Swap: up/down arrow key shows next/previous chain\n"
                           u"  Zoom: ctrl+left/ctrl+right arrow key zoom in/out\n"
                           u"\n"
                           u"4. Touch:\n"
                           u"  Object Rotation: one finger tap and move\n"
                           u"  Zoom: two finger pinch zoom in/out\n"
                           u"\n"
                           u"5. Voice:\n"
                           u"  Chain Rotation: 'turn left', 'turn right' shift objects in two direction\n"
                           u"  Chain Swap: 'go up' and 'go down' swap chain\n"
                           u"  Object Swap: 'swap left', 'swap right' to exchange position\n"
                           u"  System Operations: 'full screen' to toggle fullscreen\n";

void ShowAboutBox()
{
    MessageBoxW(nullptr, kAboutText, u"Tavrin 3D Viveruzi", MB_OK);
}
