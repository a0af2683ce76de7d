// This file contains the handlers of the file and content commands of the menu: open a book, save
// it under another name, add a model as a new object or chain, delete the object in front and
// exchange it or its chain with a neighbour. Each ends with a reload of the ring when the current
// chain changed. Cancelled choosers change nothing; without a book the content commands do
// nothing, and with a read-only one they do nothing but say why.
#pragma once

#include "input/command_ids.h"

#include "platform/core/win_types.h"

#include <string>

// The most objects a book holds: one chain of them must fit the ring's table.
constexpr int kMaxBookObjects = 100;

// Asks for a book and opens it in place of the open one. True when it opened; a file that does not
// open, or an open book that cannot be written first, is reported in a message box and the open
// book stays open (a read-only book opens for viewing, and the user is told so).
bool OpenBookCommand();
// Opens the book at `path` (UTF-8) in place of the open one, as a book chosen in Open is: checked
// first, failures told, the open book kept when it fails. An unsaved book with changes asks
// whether to save them first (SettleUnsavedChanges); Cancel keeps it open. True when it opened.
bool OpenBookFile(const std::string& path);
// Saves the open book to its file (an unsaved book as Save As does); a failure is reported and
// the book stays open.
void SaveBookCommand();
// Asks for a file name and saves the book there (the copy becomes the open book). True when a file
// was chosen, whatever the save did (a failure is reported); the ring is not reloaded.
bool SaveBookAsCommand();
// How a Save As that asked for a file name ended.
enum class SaveAsOutcome
{
    Cancelled, // no file chosen, or no book to save
    Saved,     // the book is open in the chosen file, written
    Failed,    // the book stays open where it was (see CCarousel::SaveAs); a failed write was told
};
// Asks for a file name and saves the book there, as SaveBookAsCommand does, and says how it ended.
SaveAsOutcome SaveBookAsChosenFile();
// Asks for a model file and adds it: 40035 a new chain on the down side, 40036 on the up side, 40037
// an object on the right of the one in front, 40038 on its left. Nothing is added without a book,
// at 100 objects (the user is told so before any chooser), or when its content row cannot be
// written.
void AddModelCommand(int id);
// Whether a model can be added now: a book is open, it can be written, and it holds fewer than 100
// objects.
bool CanAddObjects();
// Adds the model at `path` (UTF-8) as AddModelCommand(id) adds a chosen one, without reloading the
// ring. False, with nothing changed, when no model can be added now or its content row cannot be
// written.
bool AddModelFile(int id, const std::string& path);
// True when the open book is open for viewing only (read-only, or open in another window), after
// telling the user once that the change was not made and why: the command asking for a change then
// does nothing. False, with nothing told, for a book that takes changes or no book.
bool RefuseChangeOfReadOnlyBook();
// Deletes the object in front; the last object of a book is kept.
void DeleteObjectCommand();
// 40040 to 40043: exchanges with the down or up chain, or the right or left object; other ids do
// nothing.
void ExchangeCommand(int id);
