// This file contains the keyboard callback: the left and right arrows turn the ring (with Ctrl
// they zoom through a wheel message to the main window), the up and down arrows change to the
// neighbouring chain and reload it, F1 shows or hides the help text, and F12 saves a picture of
// the window into the Pictures folder, once for each press however long the key is held. Other
// key-up messages and other keys do nothing; a picture that fails is told by its command.
#pragma once

#include "platform/core/win_types.h"

// The framework's keyboard callback; `altDown` and `userContext` are not used.
void OnKeyInput(UINT key, bool keyDown, bool altDown, void* userContext);
