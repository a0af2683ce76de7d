// This file contains the hook that keeps the main window drawn while a modal dialog (a file chooser,
// a message box) runs a loop of its own. The window and its frames are the framework's, so the
// framework installs its redraw here and the dialogs call it between their own events. Without one
// installed the call does nothing; nothing here fails.
#pragma once

namespace platform
{

// Installs `redraw` as what keeps the main window drawn behind a modal dialog; null removes it.
void SetModalRedraw(void (*redraw)());
// Runs the installed redraw once; nothing when none is installed.
void RedrawBehindModalDialog();

} // namespace platform
