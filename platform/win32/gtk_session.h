// This file contains GTK 3 as the program's dialogs use it (the file choosers and the message
// boxes): GTK is started once, on first use, without touching the C locale, and a dialog is run
// modally while the main window keeps being drawn. Without a display GTK does not start, and the
// callers fall back to their own answers.
#pragma once

#include <gtk/gtk.h>

namespace platform
{
// True when GTK is running (started now or before); false, once and for all, without a display.
bool StartGtk();
// Shows `dialog` modally, above the other windows, and returns its response id once the user has
// answered; the main window is redrawn meanwhile. The dialog is destroyed, and what closing it
// queued is handled, before this returns.
int RunGtkDialog(GtkWidget* dialog);
} // namespace platform
