// This file contains the history of the edit commands of the book in this window, as Undo and Redo
// play it back: one record per command (a drop of many files is one), each a list of steps of a few
// kinds, the done list and the undone list. It holds data only and never touches the book; a
// record that cannot be made leaves the history empty rather than out of step with the book.
#pragma once

#include "input/arcball.h"

#include "book/book_records.h"
#include "book/carousel.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The most commands the history keeps; the oldest goes first.
constexpr std::size_t kUndoLevels = 100;

// A cell the command added: undo takes it out, redo puts it back at `place` with its content row.
struct AddedCell
{
    BookContent content;
    BookCellPlace place;
    std::optional<ArcBall> orientation; // what it had when an undo took it out
};
// A cell the command deleted: undo puts it back at `place` with its content row and orientation.
struct DeletedCell
{
    BookContent content;
    BookCellPlace place;
    std::optional<ArcBall> orientation;
};
// A cell and its neighbour (or a chain and its neighbour) that changed places by `command` (an
// IDM_EXCHANGE_... id), whose own inverse it is: `frontBefore` was in front before, `frontAfter`
// after.
struct ExchangedCells
{
    int command = 0;
    int frontBefore = -1;
    int frontAfter = -1;
};
// Objects the command gave other model files (a relocation): undo gives them `pathsBefore` again,
// redo `pathsAfter`, one path per ref.
struct RelocatedFiles
{
    std::vector<int> refs;
    std::vector<std::string> pathsBefore;
    std::vector<std::string> pathsAfter;
};
// One edit of the grid or of a content row; a new kind of command adds a kind here and its two
// plays in undo_commands.cpp.
using UndoStep = std::variant<AddedCell, DeletedCell, ExchangedCells, RelocatedFiles>;

// One command: its steps in the order it made them, and the front cell and ring slot before and
// after it, which an undo and a redo bring back.
struct UndoRecord
{
    std::u16string name; // what the menu item names: "Delete Object"
    std::vector<UndoStep> steps;
    int frontBefore = -1;
    int slotBefore = 0;
    int frontAfter = -1;
    int slotAfter = 0;
};

// Puts a finished command on the done list and empties the undone list; inside a group its steps
// join the group's record instead.
void RecordCommand(UndoRecord record);
// The commands recorded until EndUndoGroup are one record named `name` (a drop of many files).
void BeginUndoGroup(const std::u16string& name);
// Ends the group; a group that recorded nothing leaves no record.
void EndUndoGroup();
// Empties both lists: another book was opened, or a command could not be recorded.
void ForgetUndoHistory();

bool CanUndo();
bool CanRedo();
// The latest done / undone command, for the menu; none when the list is empty.
const UndoRecord* LatestDone();
const UndoRecord* LatestUndone();
// Moves the latest done command, as `played` (its orientations taken along), onto the undone list
// / the latest undone one onto the done list; nothing when that list is empty.
void MarkUndone(UndoRecord played);
void MarkRedone(UndoRecord played);

// Tells the shell that what Undo and Redo offer changed, so that the menu showing it is remade;
// none until set.
void SetUndoHistoryChangedHandler(void (*handler)());
