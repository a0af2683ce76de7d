// Tests of start-up and shut-down: the first run builds the default book and leaves exactly the
// default grid in its file, a second run opens the book where the first left it, a default file
// that is refused is moved aside with its bytes and a fresh book built, a half-written one opens
// whole and one held by another program is left where it is, a read-only one opens for viewing,
// the first object list starts at the book's current object, fits its table and leaves the book
// where it was, and Escape during a load closes at once and writes the book.
#include "tests/support/slow_model_load.h"
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "app/app_startup.h"
#include "app/viveruzi_main.h"
#include "app/window_title.h"
#include "input/command_ids.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/program_data.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/framework/framework_errors.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

using namespace apptest;

namespace
{

// The first number of a row is its own index, and the second and third link it to its neighbours
// in both directions, so the rows form three closed rings: 0 to 7, 8 to 20 and 21 to 23, which is
// 8 + 13 + 3 = 24 rows. Row 7 leads on to 0 and row 0 leads back to 7. The fourth and fifth
// numbers join the rings through their first rows, 0 to 8 to 21 and back to 0; every other row
// names itself there. The last column holds each number from 0 to 23 once. The tests compare the
// whole grid, so a change to the default book's layout must be repeated here.
const booktest::StoredGrid kGoldenGrid = {
    {0, 0, 24, 1, 0, 25, 16, 16},
    {{0, 7, 1, 21, 8, 0},      {1, 0, 2, 1, 1, 1},       {2, 1, 3, 2, 2, 2},       {3, 2, 4, 3, 3, 3},
     {4, 3, 5, 4, 4, 4},       {5, 4, 6, 5, 5, 5},       {6, 5, 7, 6, 6, 6},       {7, 6, 0, 7, 7, 7},
     {8, 20, 9, 0, 21, 20},    {9, 8, 10, 9, 9, 8},      {10, 9, 11, 10, 10, 9},   {11, 10, 12, 11, 11, 10},
     {12, 11, 13, 12, 12, 11}, {13, 12, 14, 13, 13, 12}, {14, 13, 15, 14, 14, 13}, {15, 14, 16, 15, 15, 14},
     {16, 15, 17, 16, 16, 15}, {17, 16, 18, 17, 17, 16}, {18, 17, 19, 18, 18, 17}, {19, 18, 20, 19, 19, 18},
     {20, 19, 8, 20, 20, 19},  {21, 23, 22, 8, 0, 23},   {22, 21, 23, 22, 22, 21}, {23, 22, 21, 23, 23, 22}}};

// GoogleTest makes a new fixture object for each test, so no test sees the book or media another
// one left behind. A test that needs an existing default book must write it itself or run the
// viewer once.
class StartupTest : public ::testing::Test
{
protected:
    // The media must be there before a viewer starts; the test of the missing cube map deletes one
    // of these files again.
    void SetUp() override { WriteSampleMedia(documents.programFolder()); }

    // As a member this is built before SetUp asks it for the program folder, and it outlives every
    // session that a test body creates.
    booktest::DocumentsFixture documents;
};

} // namespace

// This test goes through wWinMain itself instead of ViewerSession::Start, so it covers the real
// entry point, its message loop and its exit status. The frame limit on the command line ends the
// loop, with no key or window message needed.
TEST_F(StartupTest, FirstRunBuildsTheDefaultBookAndExitLeavesExactlyTheDefaultGrid)
{
    // If a book were already there, the run would open it and the comparison at the end would
    // prove nothing about building one.
    ASSERT_FALSE(std::filesystem::exists(documents.defaultBook()));
    {
        ViewerSession run; // scripted boxes and choosers, and the clean-up afterwards
        platform::SetProgramCommandLine(u"-width:320 -height:240 -quitafterframe:3");
        // wWinMain takes a pointer to writable characters, so the command line is held in a local
        // string whose buffer can be passed on.
        std::u16string commandLine = platform::ProgramCommandLine();
        EXPECT_EQ(0, wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT));
        // The book object is gone once wWinMain returns, so the file read below is what the exit
        // left and not a state still held in memory.
        EXPECT_EQ(nullptr, g_pCarousel);
        EXPECT_EQ(8, g_nMeshes);
        EXPECT_TRUE(run.boxes.empty());
    }
    EXPECT_EQ(kGoldenGrid, booktest::ReadStoredGrid(documents.defaultBook()));
}

// The position is carried from one session to the next by the file alone, since the first session
// is destroyed before the second begins. One step to the right from airplane.x leads to sphere0.x,
// so that name in the second session shows that the step was stored.
TEST_F(StartupTest, SecondRunOpensTheBookWhereTheFirstLeftIt)
{
    {
        ViewerSession first;
        ASSERT_EQ(S_OK, first.Start());
        first.Frames(1);
        EXPECT_EQ(u"airplane.x", first.StaticText(8));
        first.Key(VK_RIGHT);
        // The key only begins the turn; the frames let it run to its end before the exit.
        first.Frames(12);
        EXPECT_EQ(0, first.Exit());
    }
    ViewerSession second;
    ASSERT_EQ(S_OK, second.Start());
    second.Frames(1);
    // A rebuilt book would show its first object, the airplane, in front.
    EXPECT_EQ(u"sphere0.x", second.StaticText(8));
    EXPECT_EQ(8, g_nMeshes);
    // The index counts within the ring as loaded, which starts at the book's current object. It is
    // therefore 0 again although the book stands one step further than in the first run.
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(0, second.Exit());
}

TEST_F(StartupTest, EscapeDuringALoadClosesWithoutWaitingForTheLoadAndWritesTheBook)
{
    // With a wait of zero the frames go on while the model is still loading, which the pending
    // count of 1 after twelve frames confirms. The setting outlives the session, so it is put back
    // before the second one starts.
    SetChainLoadWait(std::chrono::milliseconds(0));
    {
        // Never released: only the program's stop can end this load.
        SlowModelLoad slow("sphereband.x");
        // The session is declared after the slow load and so is destroyed before it.
        ViewerSession first;
        ASSERT_EQ(S_OK, first.Start());
        // Without this wait Escape could come before the load had begun, and the test would pass
        // without ever stopping one.
        slow.WaitUntilStarted();
        first.Key(VK_RIGHT);
        first.Frames(12);
        EXPECT_EQ(1, g_nPendingModels);
        first.Key(VK_ESCAPE);
        // The window must be gone before Exit is called, so that the closing is the key's doing
        // and not that of the session's own shut-down.
        EXPECT_EQ(nullptr, first.Window()) << "Escape closed the window";
        EXPECT_EQ(0, first.Exit());
        EXPECT_TRUE(slow.WaitUntilEnded()) << "the load was stopped";
    }
    SetChainLoadWait(std::nullopt);
    ViewerSession second;
    ASSERT_EQ(S_OK, second.Start());
    second.Frames(1);
    EXPECT_EQ(u"sphere0.x", second.StaticText(8)) << "the close wrote where the ring had turned";
    EXPECT_EQ(0, second.Exit());
}

// Exactly one of bytes and sql is set in each case: bytes replaces the whole file, while sql
// alters a valid default book, so that the file remains a readable database with wrong contents.
struct RefusedDefaultCase
{
    // This also becomes the suffix of the test's name, so it must be unique among the cases and
    // hold only letters, digits and underscores.
    const char* name;
    const char* bytes; // the default file's bytes; null for a default book changed by `sql`
    const char* sql;
    const char16_t* told; // a piece of the one message shown
};

// GoogleTest finds this function through the argument's type and prints the short name in its
// reports instead of the raw bytes of the struct.
void PrintTo(const RefusedDefaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// StartupTest takes no parameter, so the parameter interface is added beside it; the cases then
// share its SetUp and its documents.
class RefusedDefaultBook : public StartupTest, public ::testing::WithParamInterface<RefusedDefaultCase>
{
};

TEST_P(RefusedDefaultBook, IsMovedAsideWithItsBytesAndAFreshBookIsBuiltAndToldOnce)
{
    const RefusedDefaultCase& c = GetParam();
    const std::string book = documents.defaultBook();
    if (c.bytes != nullptr)
        booktest::WriteBytes(book, c.bytes);
    else
    {
        booktest::WriteDefaultBook(book);
        booktest::RunSql(book, c.sql);
    }
    // The bytes are read after the damage is done, because the file moved aside must equal the
    // damaged book and not the default one.
    const std::string before = booktest::ReadBytes(book);
    // A name already taken by an earlier refusal is kept: the new one gets a number.
    booktest::WriteBytes(book + ".damaged", "an earlier one");

    // The first run meets the refused file and replaces it; the second opens the replacement, so
    // it must find nothing to report.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        ViewerSession viewer;
        // A refused default book is no failed start: the viewer comes up with the fresh book and
        // reports the refusal in a message box.
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
        ASSERT_NE(nullptr, g_pCarousel->m_pBook);
        EXPECT_EQ(8, g_nMeshes) << "a fresh default book";
        if (run == 0)
        {
            ASSERT_EQ(1u, viewer.boxes.size());
            EXPECT_NE(std::u16string::npos,
                      viewer.boxes[0].text.find(platform::Utf8ToWide(book + ".damaged.2")))
                << platform::WideToUtf8(viewer.boxes[0].text);
            EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(c.told))
                << platform::WideToUtf8(viewer.boxes[0].text);
        }
        else
        {
            EXPECT_TRUE(viewer.boxes.empty()) << "told once only";
        }
        EXPECT_EQ(0, viewer.Exit());
    }
    // With the plain name taken, the refused file must be under the numbered one, and the earlier
    // file must not have been overwritten.
    EXPECT_EQ(before, booktest::ReadBytes(book + ".damaged.2"));
    EXPECT_EQ("an earlier one", booktest::ReadBytes(book + ".damaged"));
    EXPECT_EQ(kGoldenGrid, booktest::ReadStoredGrid(book));
}

// Text is no database at all, while OtherProgramsDatabase is a valid one without the book's
// tables, and both must get the same answer. TitleOutOfRange points at cell 99 where the cells run
// from 0 to 23. TableMissing drops the table of cells while the title still counts 24.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedDefaultBook,
    ::testing::Values(RefusedDefaultCase{"Text", "not a book", nullptr, u"not a Tavrin 3D Viveruzi book"},
                      RefusedDefaultCase{"OtherProgramsDatabase", nullptr,
                                         "DROP TABLE tb_title; DROP TABLE tb_book; DROP TABLE tb_content; "
                                         "CREATE TABLE notes(x); INSERT INTO notes VALUES('mine')",
                                         u"not a Tavrin 3D Viveruzi book"},
                      RefusedDefaultCase{"TitleOutOfRange", nullptr, "UPDATE tb_title SET current = 99",
                                         u"its title names a cell that does not exist"},
                      RefusedDefaultCase{"TableMissing", nullptr, "DROP TABLE tb_book",
                                         u"its title counts another number of cells than it holds"}),
    [](const ::testing::TestParamInfo<RefusedDefaultCase>& param) { return std::string(param.param.name); });

// A book that a writer dying mid-transaction left half-written opens whole, without a word, with
// what it held before that write: as the default book (never moved aside) and from the command line.
TEST_F(StartupTest, HalfWrittenBookOpensWholeAndIsNotMovedAside)
{
    const std::string other = documents.programFolder() + "/other.trvx";
    for (const bool fromCommandLine : {false, true})
    {
        SCOPED_TRACE(fromCommandLine);
        const std::string book = fromCommandLine ? other : documents.defaultBook();
        booktest::WriteDefaultBook(book);
        // The expected grid has to be read before the interrupted write is left behind, as it
        // stands for the state that opening must bring back.
        const booktest::StoredGrid before = booktest::ReadStoredGrid(book);
        booktest::LeaveInterruptedWrite(book);
        {
            ViewerSession viewer;
            // The path is quoted so that a space in it does not split the argument. The converted
            // string is a temporary, but it lives until the whole call has finished, so the
            // pointer stays valid while Start reads it.
            ASSERT_EQ(S_OK, viewer.Start(
                                fromCommandLine
                                    ? platform::Utf8ToWide("-width:640 -height:480 \"" + book + "\"").c_str()
                                    : u"-width:640 -height:480"));
            viewer.Frames(1);
            EXPECT_TRUE(viewer.boxes.empty());
            ASSERT_NE(nullptr, g_pCarousel->m_pBook);
            // The viewer must have opened this very file and not fallen back to another book,
            // which would also show eight meshes.
            EXPECT_EQ(book, g_pCarousel->m_strPath);
            EXPECT_EQ(8, g_nMeshes);
            EXPECT_EQ(0, viewer.Exit());
        }
        EXPECT_FALSE(std::filesystem::exists(book + ".damaged"));
        // SQLite removes the journal once it has rolled the file back, so its absence shows that
        // the recovery was completed and not merely put off.
        EXPECT_FALSE(std::filesystem::exists(book + "-journal"));
        EXPECT_EQ(before, booktest::ReadStoredGrid(book));
    }
}

TEST_F(StartupTest, DefaultBookHeldByAnotherProgramIsToldBusyAndLeftWhereItIs)
{
    const std::string book = documents.defaultBook();
    booktest::WriteDefaultBook(book);
    const std::string before = booktest::ReadBytes(book);
    {
        // The lock is held by a separate process, as another program would hold it. The viewer is
        // declared later and is destroyed first, so the lock covers its whole life, exit included.
        booktest::LockingProcess other(book);
        ASSERT_TRUE(other.locked());
        ViewerSession viewer;
        viewer.Start();
        ASSERT_EQ(1u, viewer.boxes.size());
        EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"in use by another program"))
            << platform::WideToUtf8(viewer.boxes[0].text);
        // A busy book may be perfectly sound, so the message must not call it damaged.
        EXPECT_EQ(std::u16string::npos, viewer.boxes[0].text.find(u"damaged"));
        viewer.Exit();
    }
    EXPECT_FALSE(std::filesystem::exists(book + ".damaged"));
    EXPECT_EQ(before, booktest::ReadBytes(book));
}

// A second start of the program on a book a first one writes (as the default book and from the
// command line): told once in the words below, the title says read-only, a change is refused in
// the same words, and its exit leaves the first window's work in the file.
TEST_F(StartupTest, SecondWindowOnABookViewsItIsToldOnceAndKeepsTheFirstWindowsWork)
{
    for (const bool fromCommandLine : {false, true})
    {
        SCOPED_TRACE(fromCommandLine);
        const std::string book =
            fromCommandLine ? documents.programFolder() + "/other.trvx" : documents.defaultBook();
        booktest::WriteDefaultBook(book);
        booktest::WindowProcess first(book);
        // The rest has meaning only if the other process really holds the book for writing;
        // otherwise the viewer would be the first window itself.
        ASSERT_EQ(booktest::WindowProcess::Opened::ForWriting, first.opened());
        {
            ViewerSession viewer;
            ASSERT_EQ(S_OK, viewer.Start(
                                fromCommandLine
                                    ? platform::Utf8ToWide("-width:640 -height:480 \"" + book + "\"").c_str()
                                    : u"-width:640 -height:480"));
            viewer.Frames(1);
            const std::u16string name = platform::Utf8ToWide(std::filesystem::path(book).filename().string());
            const std::u16string reason =
                u"\"" + name + u"\" is open in another window; changes here cannot be saved, use Save As.";
            ASSERT_EQ(1u, viewer.boxes.size());
            EXPECT_EQ(reason, viewer.boxes[0].text);
            EXPECT_EQ(name + u" [read-only] - Tavrin 3D Viveruzi", BookWindowTitle());
            viewer.Command(IDM_DELETE_OBJECT);
            // All 24 cells are still there, so the refusal came before the book in memory was
            // changed, not just before the file was written.
            EXPECT_EQ(24, g_pCarousel->GetCount());
            ASSERT_EQ(2u, viewer.boxes.size());
            EXPECT_EQ(u"That change was not made: " + reason, viewer.boxes[1].text);
            EXPECT_EQ(0, viewer.Exit());
            // The exit adds no third message: a viewer that may not write has nothing to report as
            // unsaved.
            EXPECT_EQ(2u, viewer.boxes.size());
        }
        // The first window adds its object only after the second has gone, and the file must then
        // hold 24 + 1 = 25 rows. This shows that the second window neither took over the book nor
        // disturbed the first one's hold on it.
        ASSERT_TRUE(first.AddObject(documents.programFolder() + "/Misc/ball.x"));
        ASSERT_TRUE(first.Close());
        EXPECT_EQ(25u, booktest::ReadStoredGrid(book).rows.size());
    }
}

// A journal that SQLite does not play back (its first byte is zero) still belongs to the book's
// name: the damaged book stays with it, and the user is told why it did not open.
TEST_F(StartupTest, DamagedDefaultBookWithAJournalBesideItIsNotMovedAside)
{
    const std::string book = documents.defaultBook();
    booktest::WriteDefaultBook(book);
    booktest::RunSql(book, "UPDATE tb_title SET current = 99");
    // The journal is put there after RunSql, because SQLite uses the same file name for the
    // transaction of that UPDATE. The string is built from a count and a character, since a
    // literal would end at its first zero.
    booktest::WriteBytes(book + "-journal", std::string(4, '\0'));
    const std::string before = booktest::ReadBytes(book);
    {
        ViewerSession viewer;
        viewer.Start();
        ASSERT_EQ(1u, viewer.boxes.size());
        EXPECT_NE(std::u16string::npos,
                  viewer.boxes[0].text.find(u"its title names a cell that does not exist"))
            << platform::WideToUtf8(viewer.boxes[0].text);
        viewer.Exit();
    }
    EXPECT_FALSE(std::filesystem::exists(book + ".damaged"));
    EXPECT_EQ(before, booktest::ReadBytes(book));
    EXPECT_EQ(std::string(4, '\0'), booktest::ReadBytes(book + "-journal"));
}

TEST_F(StartupTest, EmptyDefaultFileIsBuiltIntoWithoutAWord)
{
    // SQLite takes a file of no bytes for an empty database, so this is neither a missing book nor
    // a damaged one, and the viewer can build into it without moving it aside.
    booktest::WriteBytes(documents.defaultBook(), "");
    {
        ViewerSession viewer;
        ASSERT_EQ(S_OK, viewer.Start());
        EXPECT_TRUE(viewer.boxes.empty());
        EXPECT_EQ(0, viewer.Exit());
    }
    EXPECT_EQ(kGoldenGrid, booktest::ReadStoredGrid(documents.defaultBook()));
}

TEST_F(StartupTest, ReadOnlyDefaultBookOpensForViewingToldOnceAndIsNeverWritten)
{
    booktest::WriteDefaultBook(documents.defaultBook());
    // The call replaces the whole permission set, so the write permission that the new file had is
    // gone.
    std::filesystem::permissions(documents.defaultBook(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string before = booktest::ReadBytes(documents.defaultBook());
    {
        ViewerSession viewer;
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
        ASSERT_EQ(1u, viewer.boxes.size());
        EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"read-only"));
        EXPECT_TRUE(g_pCarousel->m_bReadOnly);
        EXPECT_EQ(8, g_nMeshes);
        // Turning the ring is allowed while viewing, but the new position must not reach the file;
        // the comparison of bytes at the end of the test would show it.
        viewer.Key(VK_RIGHT);
        viewer.Frames(11);
        EXPECT_EQ(u"tavrin.trvx [read-only] - Tavrin 3D Viveruzi", BookWindowTitle());
        viewer.Command(IDM_DELETE_OBJECT);
        EXPECT_EQ(24, g_pCarousel->GetCount()) << "a book open for viewing is not changed";
        ASSERT_EQ(2u, viewer.boxes.size()) << "the refused delete says why";
        EXPECT_EQ(u"That change was not made: \"tavrin.trvx\" is read-only; changes here cannot be saved, "
                  u"use Save As.",
                  viewer.boxes[1].text);
        // The messages are counted in order: the first came at opening, the second from the
        // refused delete, and this save brings the third. The count then stays at three, so Save
        // As succeeds without a word.
        viewer.Command(IDM_SAVE_BOOK);
        ASSERT_EQ(3u, viewer.boxes.size());
        EXPECT_NE(std::u16string::npos, viewer.boxes[2].text.find(u"read-only"));

        const std::string copy = documents.programFolder() + "/mine.trvx";
        // The chooser is scripted, so its answer must be queued before the command that opens it.
        viewer.chooser.answers.push_back(platform::Utf8ToWide(copy));
        viewer.Command(IDM_SAVE_BOOK_AS);
        EXPECT_EQ(3u, viewer.boxes.size());
        EXPECT_EQ(u"mine.trvx - Tavrin 3D Viveruzi", BookWindowTitle());
        // Save As moves the session over to the copy, which can be written. The delete that was
        // refused before now leaves 24 - 1 = 23 cells, and the exit stores them in the copy.
        EXPECT_FALSE(g_pCarousel->m_bReadOnly);
        viewer.Command(IDM_DELETE_OBJECT);
        EXPECT_EQ(23, g_pCarousel->GetCount()) << "the copy takes changes";
        EXPECT_EQ(0, viewer.Exit());
        EXPECT_EQ(23u, booktest::ReadStoredGrid(copy).rows.size());
    }
    EXPECT_EQ(before, booktest::ReadBytes(documents.defaultBook()));
}

TEST_F(StartupTest, PreparationListsTheChainFromTheCurrentObjectAndLeavesTheBookOnIt)
{
    // A count of 1 is a chain whose only cell is its own neighbour; 105 is more than the 100
    // entries the object table holds.
    for (const int count : {1, 105})
    {
        SCOPED_TRACE(count);
        // The book of the previous count must go first, since BookCreateFile is to make a new one
        // here.
        std::filesystem::remove(documents.defaultBook());
        {
            ASSERT_EQ(1, BookCreateFile(documents.defaultBook().c_str()));
            CCarousel carousel;
            ASSERT_TRUE(carousel.Open(documents.defaultBook()));
            for (int i = 1; i < count; ++i)
            {
                const std::string model = "/models/obj" + std::to_string(i) + ".x";
                ASSERT_TRUE(carousel.AddContent(model));
                // The cell takes the number in nref before AdvanceRef moves it on, so each new
                // cell gets a number of its own. The inserted cell becomes the current one, so the
                // next is placed to its right and the last, obj104.x, ends up current.
                carousel.InsertRight(carousel.m_pBook->nref);
                carousel.AdvanceRef();
            }
            ASSERT_TRUE(carousel.Close());
        }
        const std::u16string current = count == 1 ? u"airplane.x" : u"obj104.x";
        // PrepareApplication is called directly here, so this session is never started and serves
        // only for its clean-up.
        ViewerSession cleanUp;
        PrepareApplication();
        ASSERT_NE(nullptr, g_pCarousel->m_pBook);
        EXPECT_EQ(std::min(count, 100), g_nObjects);
        EXPECT_EQ(current, std::u16string(g_ObjectInfo[0].strName));
        if (count > 1)
        {
            // The ring closes, so the object to the right of obj104.x is the airplane, followed by
            // obj1.x and so on: entry n holds obj(n-1), and entry 99 holds obj98.x. The five
            // models from obj99.x to obj103.x do not fit and are left out.
            EXPECT_EQ(u"airplane.x", std::u16string(g_ObjectInfo[1].strName));
            EXPECT_EQ(u"/models/obj98.x", std::u16string(g_ObjectInfo[99].strPath));
        }
        EXPECT_EQ(platform::WideToUtf8(current), g_pCarousel->GetName()) << "the book moved";
        EXPECT_EQ(0, BookGetSlot(g_pCarousel->m_pBook));
        StopViewer();
    }
}

TEST_F(StartupTest, BookThatCannotBeWrittenAtExitIsToldAndEndsWithTheProgramsOwnStatus)
{
    // Each case makes the write at exit fail in its own way and names the words of SQLite's reason
    // that the user must be shown.
    const struct
    {
        const char* name;
        std::function<void(const std::string& book)> block;
        const char16_t* reason;
    } cases[] = {
        // A folder in the way of SQLite's journal stands for a folder in which nothing new can be made.
        {"NoJournal", [](const std::string& book) { std::filesystem::create_directories(book + "-journal"); },
         u"disk I/O error"},
        {"Trigger",
         [](const std::string& book)
         {
             booktest::RunSql(
                 book,
                 "CREATE TRIGGER guard BEFORE INSERT ON tb_title BEGIN SELECT RAISE(FAIL, 'kept'); END");
         },
         u"kept"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A previous case may have left a folder under the journal's name, so it is removed with
        // remove_all before a new book is written beside it.
        std::filesystem::remove_all(documents.defaultBook() + "-journal");
        std::filesystem::remove(documents.defaultBook());
        booktest::WriteDefaultBook(documents.defaultBook());
        const booktest::StoredGrid before = booktest::ReadStoredGrid(documents.defaultBook());
        ViewerSession viewer;
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Key(VK_DOWN);
        // The obstacle is set up only after the start and the move, so the book opens normally and
        // it is the exit that meets the failure.
        c.block(documents.defaultBook());
        EXPECT_EQ(kExitBookNotWritten, viewer.Exit());
        ASSERT_EQ(1u, viewer.boxes.size());
        EXPECT_NE(std::u16string::npos,
                  viewer.boxes[0].text.find(platform::Utf8ToWide(documents.defaultBook())));
        EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(c.reason))
            << platform::WideToUtf8(viewer.boxes[0].text);
        // The obstacle is cleared before the file is read again, so that a folder under the
        // journal's name cannot upset the reading.
        std::filesystem::remove_all(documents.defaultBook() + "-journal");
        EXPECT_EQ(before, booktest::ReadStoredGrid(documents.defaultBook()))
            << "the file keeps its last grid";
    }
}

TEST_F(StartupTest, MissingCubeMapWithNoCopyToRestoreIsNamedWithThePlacesLookedIn)
{
    // Beside this test there is no sample collection to restore from.
    ASSERT_FALSE(platform::FindProgramData("Lobby/lobbycube.dds"));
    const std::string cube = documents.programFolder() + "/Lobby/lobbycube.dds";
    std::filesystem::remove(cube);
    ViewerSession viewer;
    EXPECT_EQ(DXUTERR_MEDIANOTFOUND, viewer.Start());
    ASSERT_FALSE(viewer.boxes.empty());
    const std::u16string& told = viewer.boxes[0].text;
    EXPECT_NE(std::u16string::npos, told.find(platform::Utf8ToWide(cube))) << platform::WideToUtf8(told);
    // Every place that was searched must be named, so the list is taken from the program itself
    // and the test holds whatever folders it contains.
    for (const std::filesystem::path& place : platform::ProgramDataPlaces())
        EXPECT_NE(std::u16string::npos, told.find(platform::Utf8ToWide(place.string()))) << place;
    EXPECT_EQ(4, viewer.Exit()) << "required media not found";
    // The failed start must not leave an empty or partial cube map behind, which a later start
    // would take for the real one.
    EXPECT_FALSE(std::filesystem::exists(cube));
}
