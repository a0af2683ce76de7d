// This file contains the start-up work the first picture does not show, held until that picture
// is presented: the desktop's list of recent books, whose first reading starts GTK. Held work is
// done in the order it came, from the second frame (the first is presented by then), before the
// first command (which may need the list), or at the run's end, whichever comes first, so a run
// that ends at its first frame still does it. Each piece of work reports its own failures.
#pragma once

#include <functional>

// Holds the work deferred from now on until the first picture is presented (StartViewer).
void HoldWorkForFirstPicture();
// Whether work is held for the first picture now.
bool IsHoldingForFirstPicture();
// Holds `work` while holding; otherwise does it at once.
void DeferPastFirstPicture(std::function<void()> work);
// Counts a frame begun: at the second since the hold, the held work is done.
void CountFrameForHeldWork();
// Ends the hold and does the held work, once; nothing when nothing is held.
void DoWorkPastFirstPicture();
