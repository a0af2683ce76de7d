// This file contains the hooks that keep the main window drawn while a modal dialog (a file
// chooser, a message box) runs a loop of its own, and that tell the window's owner when such a
// dialog opens and closes (its time is no frame's). The window and its frames are the framework's,
// so the framework installs its functions here and the dialogs call them. Without one installed a
// call does nothing; nothing here fails.
#pragma once

namespace platform
{

// Installs `redraw` as what keeps the main window drawn behind a modal dialog; null removes it.
void SetModalRedraw(void (*redraw)());
// Runs the installed redraw once; nothing when none is installed.
void RedrawBehindModalDialog();

// Installs what runs when the first modal dialog opens and when the last one closes; nulls remove.
void SetModalBoundaries(void (*opened)(), void (*closed)());

// Held for as long as a modal dialog is shown; dialogs shown from inside one count as the same.
class ModalDialogScope
{
public:
    ModalDialogScope();
    ~ModalDialogScope();
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;
};

} // namespace platform
