// This file contains the About box: the program's help text in a message box with only an OK
// button and no owner window. A box that cannot be shown is written to the standard error stream
// by the platform instead; nothing else is affected.
#pragma once

#include "platform/core/win_types.h"

// The About box's text, lines ended by a line feed.
extern const WCHAR kAboutText[];

// Shows the About box and waits until it is closed.
void ShowAboutBox();
