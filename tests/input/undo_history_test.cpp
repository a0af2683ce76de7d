// Tests of the undo history alone: a drop's commands gathered into one record, the oldest record
// dropped past the limit, a new command that empties the undone list, the lists emptied for
// another book, and the shell told of every change.
#include "input/undo_history.h"

#include <gtest/gtest.h>

namespace
{

int g_nChanges = 0;
void CountChange()
{
    ++g_nChanges;
}

// A command that exchanged `front` with the cell `front` + 1.
UndoRecord Exchange(int front)
{
    // Exchange(10) gives one step with the cells 10 and 11, a front that goes from 10 to 11 and a
    // slot that stays at 10.
    UndoRecord record;
    record.name = u"Exch Next Object";
    record.steps.push_back(ExchangedCells{40043, front, front + 1});
    record.frontBefore = front;
    record.slotBefore = front;
    record.frontAfter = front + 1;
    record.slotAfter = front;
    return record;
}

class UndoHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The history outlives a test, so it is emptied first; the counter is zeroed and the
        // handler set after that, so this emptying is not counted.
        ForgetUndoHistory();
        g_nChanges = 0;
        SetUndoHistoryChangedHandler(CountChange);
    }
    void TearDown() override
    {
        // With the handler gone first, the last emptying calls nothing.
        SetUndoHistoryChangedHandler(nullptr);
        ForgetUndoHistory();
    }
};

} // namespace

TEST_F(UndoHistoryTest, ADropsCommandsAreOneRecordFromTheFirstFrontToTheLast)
{
    BeginUndoGroup(u"Drop");
    for (int front = 1; front <= 3; ++front)
        RecordCommand(Exchange(front * 10));
    EXPECT_FALSE(CanUndo()) << "the record is made when the drop ends";
    EndUndoGroup();
    ASSERT_TRUE(CanUndo());
    const UndoRecord& drop = *LatestDone();
    EXPECT_EQ(u"Drop", drop.name);
    ASSERT_EQ(3u, drop.steps.size());
    EXPECT_EQ(20, std::get<ExchangedCells>(drop.steps[1]).frontBefore);
    EXPECT_EQ(10, drop.frontBefore);
    // The fronts were 10, 20 and 30: the group takes 10 from its first command and 30 + 1 from its
    // last.
    EXPECT_EQ(31, drop.frontAfter);
    // The three commands are told of once, when the group ends.
    EXPECT_EQ(1, g_nChanges);

    MarkUndone(*LatestDone());
    EXPECT_FALSE(CanUndo());
    BeginUndoGroup(u"Drop");
    EndUndoGroup();
    EXPECT_TRUE(CanRedo()) << "a drop that added nothing is no command";
}

TEST_F(UndoHistoryTest, TheOldestCommandGoesPastTheLimit)
{
    // The loop runs kUndoLevels + 1 times, from front 0 on, so the record with front 0 falls out
    // and 1 is the oldest left.
    for (int front = 0; front <= static_cast<int>(kUndoLevels); ++front)
        RecordCommand(Exchange(front));
    int undone = 0;
    int oldest = -1;
    while (CanUndo())
    {
        oldest = LatestDone()->frontBefore;
        MarkUndone(*LatestDone());
        ++undone;
    }
    EXPECT_EQ(static_cast<int>(kUndoLevels), undone);
    EXPECT_EQ(1, oldest);
}

TEST_F(UndoHistoryTest, UndoneCommandsGoBackInTurnUntilANewCommandDropsThem)
{
    RecordCommand(Exchange(1));
    RecordCommand(Exchange(2));
    MarkUndone(*LatestDone());
    MarkUndone(*LatestDone());
    // The command undone last is the first to be redone, so 1 comes before 2.
    EXPECT_EQ(1, LatestUndone()->frontBefore);
    MarkRedone(*LatestUndone());
    EXPECT_EQ(1, LatestDone()->frontBefore);
    EXPECT_EQ(2, LatestUndone()->frontBefore);
    RecordCommand(Exchange(7));
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(7, LatestDone()->frontBefore);
    // Three commands recorded, two undone and one redone make six changes; dropping the undone
    // list counts as part of the command that caused it.
    EXPECT_EQ(6, g_nChanges);

    ForgetUndoHistory();
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(nullptr, LatestDone());
    EXPECT_EQ(7, g_nChanges);
    ForgetUndoHistory();
    EXPECT_EQ(7, g_nChanges) << "an empty history that stays empty is no change";
}
