// This file contains the done and undone lists of the book's edit commands. The menu that names
// their latest commands belongs to the shell, which input must not reach, so a change is handed to
// it through the handler it set. Nothing here can fail but for memory.
#include "input/undo_history.h"

#include <utility>

namespace
{

std::vector<UndoRecord> g_DoneCommands;
std::vector<UndoRecord> g_UndoneCommands;
// The record a drop is gathering, and whether one is.
UndoRecord g_GroupRecord;
bool g_bGrouping = false;
void (*g_pfnUndoHistoryChanged)() = nullptr;

void TellChanged()
{
    if (g_pfnUndoHistoryChanged != nullptr)
        g_pfnUndoHistoryChanged();
}

void PushDone(UndoRecord record)
{
    if (g_DoneCommands.size() >= kUndoLevels)
        g_DoneCommands.erase(g_DoneCommands.begin());
    g_DoneCommands.push_back(std::move(record));
}

} // namespace

void RecordCommand(UndoRecord record)
{
    if (g_bGrouping)
    {
        if (g_GroupRecord.steps.empty())
        {
            g_GroupRecord.frontBefore = record.frontBefore;
            g_GroupRecord.slotBefore = record.slotBefore;
        }
        for (UndoStep& step : record.steps)
            g_GroupRecord.steps.push_back(std::move(step));
        g_GroupRecord.frontAfter = record.frontAfter;
        g_GroupRecord.slotAfter = record.slotAfter;
        return;
    }
    // What was undone was undone from the book before this command: its places may be gone now.
    g_UndoneCommands.clear();
    PushDone(std::move(record));
    TellChanged();
}

void BeginUndoGroup(const std::u16string& name)
{
    g_GroupRecord = UndoRecord{};
    g_GroupRecord.name = name;
    g_bGrouping = true;
}

void EndUndoGroup()
{
    g_bGrouping = false;
    if (g_GroupRecord.steps.empty())
        return;
    RecordCommand(std::move(g_GroupRecord));
    g_GroupRecord = UndoRecord{};
}

void ForgetUndoHistory()
{
    const bool had = !g_DoneCommands.empty() || !g_UndoneCommands.empty();
    g_DoneCommands.clear();
    g_UndoneCommands.clear();
    g_GroupRecord.steps.clear();
    if (had)
        TellChanged();
}

bool CanUndo()
{
    return !g_DoneCommands.empty();
}

bool CanRedo()
{
    return !g_UndoneCommands.empty();
}

const UndoRecord* LatestDone()
{
    return g_DoneCommands.empty() ? nullptr : &g_DoneCommands.back();
}

const UndoRecord* LatestUndone()
{
    return g_UndoneCommands.empty() ? nullptr : &g_UndoneCommands.back();
}

void MarkUndone(UndoRecord played)
{
    if (g_DoneCommands.empty())
        return;
    g_DoneCommands.pop_back();
    g_UndoneCommands.push_back(std::move(played));
    TellChanged();
}

void MarkRedone(UndoRecord played)
{
    if (g_UndoneCommands.empty())
        return;
    g_UndoneCommands.pop_back();
    PushDone(std::move(played));
    TellChanged();
}

void SetUndoHistoryChangedHandler(void (*handler)())
{
    g_pfnUndoHistoryChanged = handler;
}
