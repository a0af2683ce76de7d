// This file contains what the user does in the book's overview: Tab and View > Overview show and
// hide it, the arrows move its mark, the mouse hovers and clicks a picture, and Enter or a click
// makes the marked object current and returns to the ring, as a turn and chain steps would. Without
// a book the overview opens empty; nothing here fails.
#pragma once

#include "platform/core/win_types.h"

// Shows the overview of the open book, the mark on the current object, or returns to the ring
// unchanged when it is shown.
void ToggleOverviewCommand();
// Takes Tab, and the keys and mouse messages the overview answers while it is shown: true when it
// took `message`, which then goes nowhere else (Escape closes the overview, not the window). Any
// other command and a drop close the overview and go on to their handlers.
bool OnOverviewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
