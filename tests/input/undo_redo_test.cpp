// Tests of Undo and Redo in the whole viewer: each edit command taken back and made again, with the
// book's file reopened after each step and the ring in memory; many levels; a new command that
// drops what was undone; the history across Save As and Open; an undo the disk refuses, which
// leaves book, file and history as they were; undo while paused and while the ring loads; and the
// menu items and keys that reach them.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"
#include "tests/support/failing_vfs.h"
#include "tests/support/slow_model_load.h"
#include "tests/support/key_events.h"
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "app/main_menu.h"
#include "input/command_ids.h"
#include "input/drop_commands.h"
#include "input/undo_history.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/framework/framework_state.h"
#include "platform/win32/accelerators.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win_user.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

// What a step must leave: the book in memory and in its file, its content rows, and the ring.
struct Snapshot
{
    // Read from the open book, while `stored` and `content` are read from the file, so a change
    // that reached just one of the two shows as a difference.
    booktest::BookShape shape;
    booktest::BookShape stored;
    std::vector<std::vector<std::string>> content;
    // The front's index on the ring; `frontRef` is the ref found at that index, so a ring that
    // holds the right number of objects in the wrong order is still noticed.
    int current = 0;
    int frontRef = -1;
    int objects = 0;
    // Compares member by member, so a single EXPECT_EQ covers memory, file, content rows and ring.
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& snapshot, std::ostream* out)
{
    *out << "memory ";
    // GoogleTest finds this function by the argument's type when a comparison fails. The content
    // rows are compared but not printed.
    booktest::PrintTo(snapshot.shape, out);
    *out << " file ";
    booktest::PrintTo(snapshot.stored, out);
    *out << " ring entry " << snapshot.current << " of " << snapshot.objects << " ref " << snapshot.frontRef;
}

// The members are public because the command table below holds lambdas that reach them through an
// UndoRedoTest&, which protected access would not allow from the class TEST_F derives.
class UndoRedoTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        extraModel = documents.programFolder() + "/Extra/new.x";
        WriteCubeModel(extraModel, {1.0f, 1.0f, 1.0f});
        otherModel = documents.programFolder() + "/Extra/other.x";
        WriteCubeModel(otherModel, {0.0f, 1.0f, 0.0f});
        droppedFolder = documents.programFolder() + "/Dropped";
        WriteCubeModel(droppedFolder + "/a.x", {1.0f, 0.0f, 0.0f});
        WriteCubeModel(droppedFolder + "/b.x", {0.0f, 0.0f, 1.0f});
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    void Add(int id, const std::string& path)
    {
        // The file chooser takes its answer while the command runs, so the path is queued first.
        // What is left over is cleared, or a later command could pick it up.
        viewer.chooser.answers.push_back(platform::Utf8ToWide(path));
        viewer.Command(id);
        viewer.chooser.answers.clear();
    }
    Snapshot Take() const
    {
        const std::string book = documents.defaultBook();
        // An index outside the ring, as with no objects, gives -1 instead of a read outside the
        // ring's entries.
        const int front = g_nCurrent >= 0 && g_nCurrent < g_nObjects ? g_ChainRefs[g_nCurrent] : -1;
        Snapshot snapshot{booktest::ShapeOf(g_pCarousel->m_pBook),
                          booktest::StoredShape(book),
                          booktest::StoredContent(book),
                          g_nCurrent,
                          front,
                          g_nObjects};
        // A ref is never handed out twice, so an add taken back keeps the counter it raised.
        snapshot.shape.nref = snapshot.stored.nref = 0;
        return snapshot;
    }
    // The front object is turned, so that its orientation can be seen to come back.
    void TurnFrontObject(float angle)
    {
        // The arc balls are indexed by ref, not by place on the ring, so the orientation belongs
        // to the object wherever it stands. The quaternion is a turn about the y axis by twice
        // `angle`: 0.4 gives y = sin 0.4, about 0.389, and a turn of 0.8 radians.
        g_ObjectArcBalls[g_pCarousel->GetRef()].qOrient =
            D3DXQUATERNION(0.0f, std::sin(angle), 0.0f, std::cos(angle));
    }

    // A press and release of a letter with `mods` held, as the window system reports them, taken
    // by the loop as the program takes them.
    void PressKeys(SDL_Keycode key, SDL_Scancode scancode, Uint16 mods)
    {
        // A failed ASSERT here leaves this helper but not the test that called it.
        PushKeyTap(key, scancode, mods);
        // The key events carry their own modifiers; SDL's modifier state is set as well, so that
        // code asking SDL for it sees the same keys held. It is cleared before the second
        // iteration, which runs with no modifier down.
        SDL_SetModState(static_cast<SDL_Keymod>(mods));
        ASSERT_TRUE(platform::RunLoopIteration());
        SDL_SetModState(KMOD_NONE);
        ASSERT_TRUE(platform::RunLoopIteration());
    }

    booktest::DocumentsFixture documents;
    std::string extraModel;
    std::string otherModel;
    std::string droppedFolder;
    // Declared last, so it is built after the documents and destroyed before them.
    ViewerSession viewer;
};

// A book without the turns made between its commands, as its shape shows it: each chain from its
// smallest ref, and no front object, so that which object of a chain stood in front does not count.
booktest::BookShape WithoutTurns(booktest::BookShape shape)
{
    shape.currentRef = -1;
    shape.nref = 0;
    // The chain {5, 2, 7} becomes {2, 7, 5}: the neighbours stay the same and just the starting
    // point moves. The order of the chains is left alone, so an exchange of two chains still
    // shows. An empty chain passes unchanged.
    for (std::vector<int>& chain : shape.chains)
        std::rotate(chain.begin(), std::min_element(chain.begin(), chain.end()), chain.end());
    return shape;
}

} // namespace

TEST_F(UndoRedoTest, EveryCommandIsUndoneAndRedoneInTheFileAndOnTheRing)
{
    // The commands run one after another on the same book, which is not put back between them:
    // each starts from what the redo of the one before has left.
    const struct
    {
        const char* name;
        std::function<void(UndoRedoTest&)> run;
        // Rows that name no `prepare` get this one; the last row replaces it.
        std::function<void(UndoRedoTest&)> prepare = [](UndoRedoTest& t)
        {
            // Away from the chain's first object, so that a deleted one has neighbours on both sides.
            t.viewer.Key(VK_RIGHT);
            // Eleven frames outlast the half-second turn, so the ring stands still again when the
            // command comes.
            t.viewer.Frames(11);
        };
    } commands[] = {
        {"AddPreviousChain", [](UndoRedoTest& t) { t.Add(IDM_ADD_PREVIOUS_CHAIN, t.extraModel); }},
        {"AddNextChain", [](UndoRedoTest& t) { t.Add(IDM_ADD_NEXT_CHAIN, t.extraModel); }},
        {"AddPreviousObject", [](UndoRedoTest& t) { t.Add(IDM_ADD_PREVIOUS_OBJECT, t.extraModel); }},
        {"AddNextObject", [](UndoRedoTest& t) { t.Add(IDM_ADD_NEXT_OBJECT, t.extraModel); }},
        {"DeleteObject", [](UndoRedoTest& t) { t.viewer.Command(IDM_DELETE_OBJECT); }},
        {"ExchangePreviousChain", [](UndoRedoTest& t) { t.viewer.Command(IDM_EXCHANGE_PREVIOUS_CHAIN); }},
        {"ExchangeNextChain", [](UndoRedoTest& t) { t.viewer.Command(IDM_EXCHANGE_NEXT_CHAIN); }},
        {"ExchangePreviousObject", [](UndoRedoTest& t) { t.viewer.Command(IDM_EXCHANGE_PREVIOUS_OBJECT); }},
        {"ExchangeNextObject", [](UndoRedoTest& t) { t.viewer.Command(IDM_EXCHANGE_NEXT_OBJECT); }},
        {"DropOfTwoModels",
         [](UndoRedoTest& t) {
             // Two models come in with one drop, and the single undo in the loop below must take
             // both out again.
             DropPaths({t.otherModel, t.extraModel});
         }},
        {"DropOfAFolder", [](UndoRedoTest& t) { DropPaths({t.droppedFolder}); }},
        // A chain of one object goes whole and comes back as a chain.
        {"DeleteTheLastObjectOfAChain", [](UndoRedoTest& t) { t.viewer.Command(IDM_DELETE_OBJECT); },
         [](UndoRedoTest& t) { t.Add(IDM_ADD_NEXT_CHAIN, t.extraModel); }},
    };
    for (const auto& command : commands)
    {
        SCOPED_TRACE(command.name);
        command.prepare(*this);
        viewer.Frames(2);
        TurnFrontObject(0.4f);
        // Kept from before the command, which may delete this object or bring another to the
        // front; the orientation is looked up by this ref after the undo.
        const int front = g_pCarousel->GetRef();
        const Snapshot before = Take();
        command.run(*this);
        viewer.Frames(2);
        const Snapshot after = Take();
        // A command that did nothing would make the undo check below meaningless. The assertion
        // ends the test, since the later commands build on this one.
        ASSERT_NE(before.shape, after.shape);
        ASSERT_TRUE(CanUndo());

        viewer.Command(IDM_UNDO);
        viewer.Frames(2);
        // The snapshot was taken after the preparation, so an undo that went too far, past the
        // command and into the chain added by the last row's `prepare`, would fail here.
        EXPECT_EQ(before, Take());
        EXPECT_TRUE(booktest::CellsAndContentAgree(documents.defaultBook()));
        // For the deletes this shows that the object returns with the orientation it had, not with
        // a fresh one.
        EXPECT_FLOAT_EQ(std::sin(0.4f), g_ObjectArcBalls[front].qOrient.y);
        // The ref read from the ring and the one the carousel gives must name the same object.
        EXPECT_EQ(before.frontRef, front);

        viewer.Command(IDM_REDO);
        viewer.Frames(2);
        EXPECT_EQ(after, Take());
        EXPECT_TRUE(booktest::CellsAndContentAgree(documents.defaultBook()));
        // The redone command has moved back to the done list, so nothing is left to redo.
        EXPECT_FALSE(CanRedo());
    }
    // A message box would mean that one of the steps was refused or reported trouble.
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(UndoRedoTest, ManyCommandsAreUndoneInTurnAndRedoneInOrderAcrossTurns)
{
    const auto steps = std::vector<std::function<void()>>{
        [&] { Add(IDM_ADD_NEXT_OBJECT, extraModel); },    [&] { viewer.Command(IDM_EXCHANGE_NEXT_OBJECT); },
        [&] { viewer.Command(IDM_DELETE_OBJECT); },       [&] { Add(IDM_ADD_PREVIOUS_CHAIN, otherModel); },
        [&] { viewer.Command(IDM_EXCHANGE_NEXT_CHAIN); }, [&] { viewer.Command(IDM_DELETE_OBJECT); },
    };
    // The entry at 0 is the book before any command and the entry at i the book after i commands,
    // so six steps give seven shapes.
    std::vector<booktest::BookShape> shapes{WithoutTurns(booktest::ShapeOf(g_pCarousel->m_pBook))};
    for (const auto& step : steps)
    {
        step();
        viewer.Frames(1);
        shapes.push_back(WithoutTurns(booktest::ShapeOf(g_pCarousel->m_pBook)));
        // A turn between commands is no command: the undo takes back the command before it.
        viewer.Key(VK_LEFT);
        viewer.Frames(11);
    }
    // The test is made before the decrement, so the body sees 5 down to 0 without the unsigned
    // index passing below zero. Undoing step i must give shapes[i], the book as it was before that
    // step: the first undo takes back the sixth command and leads to shapes[5].
    for (std::size_t i = steps.size(); i-- > 0;)
    {
        SCOPED_TRACE(i);
        viewer.Command(IDM_UNDO);
        // No frame runs between one undo and the next, so the book must be right as soon as the
        // command returns.
        EXPECT_EQ(shapes[i], WithoutTurns(booktest::ShapeOf(g_pCarousel->m_pBook)));
        EXPECT_EQ(shapes[i], WithoutTurns(booktest::StoredShape(documents.defaultBook())));
    }
    EXPECT_FALSE(CanUndo());
    // Taken whole, with the front object and the ref counter, because an undo with an empty
    // history must not even turn the ring.
    const booktest::BookShape first = booktest::ShapeOf(g_pCarousel->m_pBook);
    viewer.Command(IDM_UNDO);
    EXPECT_EQ(first, booktest::ShapeOf(g_pCarousel->m_pBook)) << "nothing more to undo";
    // Starts at 1, since the first redo leads from shapes[0] to shapes[1].
    for (std::size_t i = 1; i <= steps.size(); ++i)
    {
        SCOPED_TRACE(i);
        viewer.Command(IDM_REDO);
        EXPECT_EQ(shapes[i], WithoutTurns(booktest::StoredShape(documents.defaultBook())));
    }
    EXPECT_TRUE(booktest::CellsAndContentAgree(documents.defaultBook()));
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(UndoRedoTest, ANewCommandAfterAnUndoDropsWhatWasUndone)
{
    Add(IDM_ADD_NEXT_OBJECT, extraModel);
    viewer.Command(IDM_UNDO);
    ASSERT_TRUE(CanRedo());
    // The undone add is still waiting to be redone here; recording the exchange must drop it,
    // because its record describes a book without the exchange.
    viewer.Command(IDM_EXCHANGE_NEXT_OBJECT);
    EXPECT_FALSE(CanRedo());
    const booktest::BookShape exchanged = booktest::ShapeOf(g_pCarousel->m_pBook);
    // With nothing undone, the command must leave the book alone rather than bring the add back.
    viewer.Command(IDM_REDO);
    EXPECT_EQ(exchanged, booktest::ShapeOf(g_pCarousel->m_pBook));
    viewer.Command(IDM_UNDO);
    EXPECT_FALSE(CanUndo()) << "the exchange was the one command left to take back";
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(UndoRedoTest, OpeningAnotherBookForgetsTheHistoryAndSaveAsKeepsIt)
{
    // The delete is written to the default book's file before the copy is made, so both files
    // start without the object.
    viewer.Command(IDM_DELETE_OBJECT);
    const std::string copy = documents.programFolder() + "/copy.trvx";
    viewer.chooser.answers.push_back(platform::Utf8ToWide(copy));
    viewer.Command(IDM_SAVE_BOOK_AS);
    ASSERT_EQ(copy, g_pCarousel->m_strPath);
    ASSERT_TRUE(CanUndo());
    // The undo now works on the copy, which is the open book. The default book's file keeps the
    // deletion.
    viewer.Command(IDM_UNDO);
    EXPECT_EQ(booktest::StoredShape(copy), booktest::ShapeOf(g_pCarousel->m_pBook));
    // With 24 objects at the start, the default book's file is left at 23 and the copy is back at
    // 24.
    EXPECT_EQ(booktest::StoredShape(copy).total, booktest::StoredShape(documents.defaultBook()).total + 1);

    // The undone delete could still be redone at this point, so the CanRedo check below tests that
    // the undone list is emptied too.
    viewer.chooser.answers.push_back(platform::Utf8ToWide(documents.defaultBook()));
    viewer.Command(IDM_OPEN_BOOK);
    ASSERT_EQ(documents.defaultBook(), g_pCarousel->m_strPath);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(UndoRedoTest, UndoAndRedoWhilePausedWorkAsTheCommandsDo)
{
    // A delete hands out no new ref, so these shapes can be compared whole, ref counter included,
    // where an add would need the counter set aside.
    const booktest::BookShape start = booktest::ShapeOf(g_pCarousel->m_pBook);
    viewer.Key(VK_PAUSE);
    ASSERT_TRUE(DXUTIsTimePaused());
    viewer.Command(IDM_DELETE_OBJECT);
    const booktest::BookShape deleted = booktest::ShapeOf(g_pCarousel->m_pBook);
    ASSERT_NE(start, deleted);
    viewer.Command(IDM_UNDO);
    // The file is read without running a frame, so the undo must have been written even though
    // time stands still.
    EXPECT_EQ(start, booktest::StoredShape(documents.defaultBook()));
    viewer.Command(IDM_REDO);
    EXPECT_EQ(deleted, booktest::StoredShape(documents.defaultBook()));
    // Neither the commands nor their undo may end the pause.
    EXPECT_TRUE(DXUTIsTimePaused());
    viewer.Key(VK_PAUSE);
    EXPECT_EQ(0, viewer.Exit());
}

// The front model's load is held, so that the ring is still loading when the commands come.
class UndoWhileLoadingTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        // Set before the start, so that the session does not wait for the models and comes up with
        // the ring still loading.
        SetChainLoadWait(std::chrono::milliseconds(0));
        ASSERT_EQ(S_OK, viewer.Start());
        // Returns once the load of the front model has begun, so the test's commands are sure to
        // arrive while it is held.
        slow.WaitUntilStarted();
    }
    void TearDown() override
    {
        // The held load must be let go before the session ends, because the end waits for the
        // loads and would not return otherwise.
        slow.Release();
        EXPECT_EQ(0, viewer.Exit());
        // The wait is a setting outside the fixture and would carry over into later tests.
        SetChainLoadWait(std::nullopt);
    }

    booktest::DocumentsFixture documents;
    // Made before the session and ended after it, which waits for the loads.
    SlowModelLoad slow{"airplane.x"};
    ViewerSession viewer;
};

TEST_F(UndoWhileLoadingTest, AnUndoWhileTheChainLoadsWorksAsTheCommandsDo)
{
    const booktest::BookShape start = booktest::ShapeOf(g_pCarousel->m_pBook);
    viewer.Command(IDM_EXCHANGE_NEXT_OBJECT);
    ASSERT_NE(start, booktest::ShapeOf(g_pCarousel->m_pBook));
    // Makes sure that the exchange itself did not wait for the load; with no model pending, this
    // would merely repeat the undo on a loaded ring.
    ASSERT_GT(g_nPendingModels, 0);
    viewer.Command(IDM_UNDO);
    EXPECT_EQ(start, booktest::ShapeOf(g_pCarousel->m_pBook));
    EXPECT_EQ(start, booktest::StoredShape(documents.defaultBook()));
    EXPECT_GT(g_nPendingModels, 0) << "the ring loads on, as after any command";
    EXPECT_TRUE(viewer.boxes.empty());
}

// The book is opened through the failing disk, which must be in place before the session starts.
class UndoOnFailingDiskTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        extraModel = documents.programFolder() + "/Extra/new.x";
        WriteCubeModel(extraModel, {1.0f, 1.0f, 1.0f});
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }

    booktest::DocumentsFixture documents;
    std::string extraModel;
    // Its place before the viewer matters: it is built first and destroyed last, so it is there
    // for as long as the session has the book open.
    booktest::FaultVfs vfs;
    ViewerSession viewer;
};

TEST_F(UndoOnFailingDiskTest, AnUndoTheDiskRefusesIsToldAndLeavesBookFileAndHistoryAsTheyWere)
{
    // One command of each kind: a delete, an add and an exchange. Each round ends with its command
    // undone, so the next one does not build on it.
    for (const int command : {IDM_DELETE_OBJECT, IDM_ADD_NEXT_CHAIN, IDM_EXCHANGE_NEXT_OBJECT})
    {
        SCOPED_TRACE(command);
        viewer.boxes.clear();
        // The add takes this answer; the other two commands do not ask for a file, so it is
        // cleared afterwards.
        viewer.chooser.answers.push_back(platform::Utf8ToWide(extraModel));
        viewer.Command(command);
        viewer.chooser.answers.clear();
        ASSERT_TRUE(CanUndo());
        // The state after the command, which is what a refused undo must leave in memory and in
        // the file.
        const booktest::BookShape done = booktest::ShapeOf(g_pCarousel->m_pBook);
        const auto content = booktest::StoredContent(documents.defaultBook());
        const int current = g_nCurrent;

        // The disk fails just for the undo: the command before it has been written, and the checks
        // after it can read the file again.
        vfs.Arm(1, true);
        viewer.Command(IDM_UNDO);
        vfs.Disarm();
        ASSERT_EQ(1u, viewer.boxes.size());
        EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"as it was before the command"));
        EXPECT_EQ(done, booktest::ShapeOf(g_pCarousel->m_pBook));
        EXPECT_EQ(done, booktest::StoredShape(documents.defaultBook()));
        EXPECT_EQ(content, booktest::StoredContent(documents.defaultBook()));
        EXPECT_EQ(current, g_nCurrent);
        // The record has to stay on the done list; moving it before the disk accepted the change
        // would offer a redo of something never undone.
        EXPECT_TRUE(CanUndo());
        EXPECT_FALSE(CanRedo());

        // The record is whole: the undo goes through once the disk takes it.
        viewer.Command(IDM_UNDO);
        EXPECT_NE(done, booktest::StoredShape(documents.defaultBook()));
        EXPECT_TRUE(CanRedo());
        // Still the one box from the refused undo: the second attempt adds none.
        EXPECT_EQ(1u, viewer.boxes.size());
    }
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(UndoRedoTest, TheMenuNamesTheCommandAndGreysWhatCannotBeDoneAndTheKeysReachIt)
{
    // Looks the item up afresh at each call, so it shows the text and state the viewer has just
    // set. An id that is not in the menu gives a default item, so the check fails instead of
    // following a null pointer.
    const auto item = [](UINT id)
    {
        const platform::MenuResource* menu =
            platform::MenuResourceOf(LoadMenuW(nullptr, MAKEINTRESOURCEW(113)));
        const platform::MenuItem* found = nullptr;
        for (const platform::MenuPopup& popup : menu->popups)
            for (const platform::MenuItem& entry : popup.items)
                if (entry.id == id)
                    found = &entry;
        return found != nullptr ? *found : platform::MenuItem{};
    };
    // With nothing to undo, the item names no command. The tab separates the label from the key
    // shown beside it.
    EXPECT_EQ(u"&Undo\tCtrl+Z", item(IDM_UNDO).text);
    EXPECT_TRUE(item(IDM_UNDO).grayed);
    EXPECT_TRUE(item(IDM_REDO).grayed);

    viewer.Command(IDM_DELETE_OBJECT);
    EXPECT_EQ(u"&Undo Delete Object\tCtrl+Z", item(IDM_UNDO).text);
    EXPECT_FALSE(item(IDM_UNDO).grayed);
    EXPECT_TRUE(item(IDM_REDO).grayed);
    viewer.Command(IDM_UNDO);
    EXPECT_EQ(u"&Redo Delete Object\tCtrl+Shift+Z", item(IDM_REDO).text);
    // The delete was the one command in the history, so after its undo the two items have changed
    // places.
    EXPECT_TRUE(item(IDM_UNDO).grayed);
    EXPECT_FALSE(item(IDM_REDO).grayed);

    // The accelerator table is asked directly here, without key events; the next test sends real
    // presses through the loop.
    const struct
    {
        UINT key;
        bool shift;
        WORD command;
    } keys[] = {{'Z', false, IDM_UNDO}, {'Z', true, IDM_REDO}, {'Y', false, IDM_REDO}};
    for (const auto& key : keys)
        EXPECT_EQ(key.command,
                  platform::AcceleratorCommand(MainAccelerators(), key.key, key.shift, true, false));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(UndoRedoTest, CtrlZUndoesAndCtrlShiftZAndCtrlYRedo)
{
    const booktest::BookShape start = booktest::ShapeOf(g_pCarousel->m_pBook);
    PressKeys(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL);
    EXPECT_EQ(start, booktest::ShapeOf(g_pCarousel->m_pBook)) << "nothing to undo";
    viewer.Command(IDM_DELETE_OBJECT);
    const booktest::BookShape deleted = booktest::ShapeOf(g_pCarousel->m_pBook);
    const struct
    {
        const char* name;
        Uint16 mods;
        SDL_Keycode key;
        SDL_Scancode scancode;
        // Refers to `start` or `deleted` above, which outlive the table.
        const booktest::BookShape& shape;
    } presses[] = {
        {"Ctrl+Z", KMOD_LCTRL, SDLK_z, SDL_SCANCODE_Z, start},
        {"Ctrl+Shift+Z", KMOD_LCTRL | KMOD_LSHIFT, SDLK_z, SDL_SCANCODE_Z, deleted},
        {"Ctrl+Z again", KMOD_LCTRL, SDLK_z, SDL_SCANCODE_Z, start},
        {"Ctrl+Y", KMOD_LCTRL, SDLK_y, SDL_SCANCODE_Y, deleted},
    };
    // The presses depend on their order, each starting from the book the one before it left. The
    // second Ctrl+Z shows that a redone command can be undone again, and it gives Ctrl+Y something
    // to redo.
    for (const auto& press : presses)
    {
        SCOPED_TRACE(press.name);
        PressKeys(press.key, press.scancode, press.mods);
        EXPECT_EQ(press.shape, booktest::ShapeOf(g_pCarousel->m_pBook));
        EXPECT_EQ(press.shape, booktest::StoredShape(documents.defaultBook()));
    }
    EXPECT_EQ(0, viewer.Exit());
}
