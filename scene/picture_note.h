// This file contains the line that tells where the latest picture of the window went: shown under
// the overlay's statistics for a few seconds after a save, then gone. Nothing here fails; a new
// note replaces the one shown.
#pragma once

#include <string>

// How long a note stays on the window, in seconds of the clock on the wall (time paused or not).
constexpr double kPictureNoteSeconds = 4.0;

// Shows `text` ("Saved Pictures/Picture 0003.png") from now on for kPictureNoteSeconds.
void ShowPictureNote(std::u16string text);
// The note to draw now, empty once its time is over or when none was shown. While one is shown the
// framework is asked for the next frame, so that the note leaves the window when its time is over.
std::u16string CurrentPictureNote();
// Takes the note off the window at once: before the next picture is drawn, which should not show
// it, and when a viewer starts again.
void ForgetPictureNote();
