// This file contains the question asked before an unsaved book that the user changed is let go
// (the window closed, another book opened): "Save changes to ...?" with Save, Don't Save and
// Cancel. Save goes through Save As, since the book has no file. A book without such changes is
// let go without a question; a box that cannot be shown keeps the book, as Cancel does.
#pragma once

// The labels of the choices, as the box shows them.
inline constexpr char16_t kUnsavedSaveLabel[] = u"Save";
inline constexpr char16_t kUnsavedDontSaveLabel[] = u"Don't Save";
inline constexpr char16_t kUnsavedCancelLabel[] = u"Cancel";

// True when the open book may be let go: it is no unsaved book with changes, the user saved it
// (it is then an ordinary book of the chosen file) or chose Don't Save (its changes are
// forgotten). False for Cancel, a Save As cancelled or failed, or no box: the book stays open.
bool SettleUnsavedChanges();
