// This file contains the keyboard callback. Zooming goes through the window procedure as a wheel
// message, so the keyboard and the mouse wheel reach the camera by the same route; a chain change
// reloads the ring even when the link leads back to the chain shown. Without a book the book moves
// do nothing and the reload shows an empty ring.
#include "input/key_input.h"

#include "input/picture_commands.h"
#include "input/turn_chain.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/overview_layout.h"

#include "book/carousel.h"

#include "platform/framework/app_framework.h"
#include "platform/win32/win_user.h"

namespace
{

// A held key repeats its key-down: one press of F12 is one picture, not a folder full of them.
bool g_bPictureKeyHeld = false;

bool IsCtrlDown()
{
    return GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
}

// One wheel notch of `delta` at the point (100, 100), with no key-state flags; a negative delta is
// sign-extended through the upper bits of wParam.
void SendWheelNotch(int delta)
{
    const WPARAM wParam = static_cast<WPARAM>(static_cast<LPARAM>(delta) * 0x10000);
    SendMessageW(DXUTGetHWND(), WM_MOUSEWHEEL, wParam, MAKELPARAM(100, 100));
}

// The file holds the position a close would write. A position that could not be written stays in
// memory only: the next change or the close writes it along, and that write tells of its failure.
void KeepPosition()
{
    if (g_pCarousel)
        g_pCarousel->WritePosition();
}

// The content is read once more after the move, as the reload expects the current content fresh.
void ChangeChain(bool towardsDown)
{
    // A paused viewer keeps what it shows: the chain waits as the ring's turns do.
    if (DXUTIsTimePaused())
        return;
    if (g_pCarousel)
    {
        if (towardsDown)
            g_pCarousel->MoveDown();
        else
            g_pCarousel->MoveUp();
        g_pCarousel->ReadContent();
        KeepPosition();
    }
    ReloadChain();
}

} // namespace

void OnKeyInput(UINT key, bool keyDown, bool /*altDown*/, void* /*userContext*/)
{
    if (key == VK_F12)
    {
        const bool firstPress = keyDown && !g_bPictureKeyHeld;
        g_bPictureKeyHeld = keyDown;
        if (firstPress)
            QuickPictureCommand();
        return;
    }
    // The overview takes its keys in the window's messages, which come after this callback.
    if (!keyDown || g_bOverviewShown)
        return;
    switch (key)
    {
    case VK_LEFT:
        if (IsCtrlDown())
            SendWheelNotch(WHEEL_DELTA);
        else
        {
            TurnChain(ChainDirection::Previous);
            KeepPosition();
        }
        break;
    case VK_RIGHT:
        if (IsCtrlDown())
            SendWheelNotch(-WHEEL_DELTA);
        else
        {
            TurnChain(ChainDirection::Next);
            KeepPosition();
        }
        break;
    case VK_UP:
        ChangeChain(true);
        break;
    case VK_DOWN:
        ChangeChain(false);
        break;
    case VK_F1:
        g_bHelpVisible = !g_bHelpVisible;
        break;
    default:
        break;
    }
}
