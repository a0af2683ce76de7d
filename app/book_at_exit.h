// This file contains the book's last write at the end of the run. When it fails the user is shown
// the book and the reason and chooses: Save As (a chooser, the session's work kept in another file),
// Try Again, or Quit Without Saving. Nothing is lost without that last choice; the book is released
// in every case.
#pragma once

// The labels of the choices, as the box shows them.
inline constexpr char16_t kExitSaveAsLabel[] = u"Save As\u2026";
inline constexpr char16_t kExitTryAgainLabel[] = u"Try Again";
inline constexpr char16_t kExitQuitLabel[] = u"Quit Without Saving";

// Writes the open book back and releases it; a read-only book is released unwritten, and so is an
// unsaved book, whose changes the close asked about (SettleUnsavedChanges). True when
// the session's work is in a file (its own, or one chosen in Save As) or there was no book; false
// when the user chose Quit Without Saving, or no box could be shown to ask.
bool WriteBookAtExit();
