// Tests of every menu command as the menu sends it (WM_COMMAND), with scripted file choosers:
// opening books (a book, each kind of file that does not open, a cancel), saving (and a save that
// fails), saving under another name (a new file, an existing one, one that fails), the four
// additions with their index rules and the object limit (told before any chooser), deletion down
// to the last object, the four exchanges, the About box, the ignored ids and Exit.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "app/about_box.h"
#include "app/window_routing.h"
#include "input/command_ids.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

using namespace apptest;

namespace
{

// Paths and names in these tests are UTF-8, while the viewer's requests, boxes and labels hold
// UTF-16, so expected values pass through here before they are compared.
std::u16string Wide(const std::string& text)
{
    return platform::Utf8ToWide(text);
}

// Reads the ring's own entry, not the book's cell, so a test can tell whether the ring followed a
// change of the book. The index is not checked: entry must be one of the g_nMeshes entries now on
// the ring.
std::u16string Name(int entry)
{
    return g_ObjectInfo[entry].strName;
}

// SetUp only lays out the files; each test calls Start() itself, because several must first write
// the default book or a second file that the viewer is to find. A test that has started the viewer
// ends it with Exit(), whose result it checks, and reads the files afterwards where it wants what
// the close wrote.
class MenuCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        // The added model lives in its own folder and is called new.x, a name the default book's
        // checks do not expect elsewhere, so finding it on the ring or in a row means that the add
        // put it there.
        extraModel = documents.programFolder() + "/Extra/new.x";
        WriteCubeModel(extraModel, {1.0f, 1.0f, 1.0f});
    }
    // Call it after the test's files are in place. The one frame after the start lets the first
    // view be drawn before a command or key arrives.
    void Start()
    {
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    // Queues the path before the command that opens the chooser, since the command runs the
    // chooser before it returns. A chooser that finds no answer left counts as cancelled, which
    // the tests of cancelling and of refused replacing rely on.
    void Answer(const std::string& path) { viewer.chooser.answers.push_back(Wide(path)); }

    // Members are destroyed in reverse order, so the session goes before the folder its files are
    // in. Keep documents above viewer.
    booktest::DocumentsFixture documents;
    std::string extraModel;
    ViewerSession viewer;
};

} // namespace

// Two things are checked at once: the book left behind is stored with its turn, and the chosen
// book comes up in the chain it was closed in.
TEST_F(MenuCommandTest, OpenWritesTheOpenBookAndShowsTheChosenOne)
{
    const std::string other = documents.programFolder() + "/other.trvx";
    {
        // The inner block closes this carousel and ends it before the viewer starts, so the file
        // is complete and no longer held when the viewer opens it. With chain B current the book
        // shows 13 objects, which cannot be mistaken for the 8 of chain A that the default book
        // starts with.
        booktest::WriteDefaultBook(other);
        CCarousel carousel;
        ASSERT_TRUE(carousel.Open(other));
        carousel.MoveDown(); // chain B becomes current
        ASSERT_TRUE(carousel.Close());
    }
    Start();
    // Moves the default book off its first object, from ref 0 to ref 1, so the stored current ref
    // checked at the end differs from the one the book began with.
    viewer.Key(VK_RIGHT);
    viewer.Frames(11);
    Answer(other);
    viewer.Command(IDM_OPEN_BOOK);

    ASSERT_EQ(1u, viewer.chooser.requests.size());
    const platform::FileChooserRequest& request = viewer.chooser.requests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(u"Please Select A .trvx File To Open", request.title);
    ASSERT_EQ(1u, request.filters.size());
    EXPECT_EQ(u"Tavrin Viveruzi Files (*.trvx)", request.filters[0].description);
    EXPECT_EQ(std::vector<std::u16string>{u"*.trvx"}, request.filters[0].patterns);
    EXPECT_EQ(Wide(documents.programFolder()), request.folder);
    EXPECT_TRUE(viewer.chooser.replaceQuestions.empty()) << "opening never asks to replace";

    EXPECT_EQ(other, g_pCarousel->m_strPath);
    EXPECT_EQ(13, g_nMeshes);
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(u"knot.x", viewer.StaticText(8));
    EXPECT_TRUE(viewer.boxes.empty());
    // The previous book was written when it was closed: its current object is the second one.
    EXPECT_EQ(1, StoredCurrentRef(documents.defaultBook()));
    EXPECT_EQ(0, viewer.Exit());
}

// One kind of file that cannot be opened. The name serves as the test's suffix and in the trace,
// so it must be unique and made of characters GoogleTest accepts in a test name.
struct FailedOpenCase
{
    const char* name;
    std::function<void(const std::string& path)> make; // makes the chosen file
    const char16_t* told;                              // a piece of the message
};

// GoogleTest finds this overload by argument type and prints the name for a failing parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const FailedOpenCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedOpen : public MenuCommandTest, public ::testing::WithParamInterface<FailedOpenCase>
{
};

// After the refused open, a turn, a save and a deletion are run in a row, because a ring and a
// book that had come apart would only show once a command uses both.
TEST_P(FailedOpen, KeepsTheOpenBookSoTurnSaveAndDeleteStillWork)
{
    const FailedOpenCase& c = GetParam();
    const std::string chosen = documents.programFolder() + "/chosen.trvx";
    c.make(chosen);
    // Taken before the viewer runs: the missing file must still be missing afterwards and the pipe
    // must still be there, so the later check compares with this value instead of expecting true.
    const bool exists = std::filesystem::exists(chosen);
    // Only a regular file is read. Opening the pipe for reading would wait for a writer that never
    // comes and hang the test itself, so the pipe and the missing file get an empty string that is
    // not compared later.
    const std::string before =
        exists && std::filesystem::is_regular_file(chosen) ? booktest::ReadBytes(chosen) : "";
    Start();
    // Comparing the pointer, and not only the path, shows that the same open book was kept rather
    // than closed and opened again.
    Book* book = g_pCarousel->m_pBook;
    Answer(chosen);
    viewer.Command(IDM_OPEN_BOOK);

    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_EQ(u"Tavrin 3D Viveruzi", viewer.boxes[0].caption);
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(Wide(chosen))) << "the message names the file";
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(c.told))
        << platform::WideToUtf8(viewer.boxes[0].text);
    EXPECT_EQ(book, g_pCarousel->m_pBook) << "the open book stays open";
    EXPECT_EQ(documents.defaultBook(), g_pCarousel->m_strPath);
    if (exists && std::filesystem::is_regular_file(chosen))
    {
        EXPECT_EQ(before, booktest::ReadBytes(chosen));
    }
    else
    {
        EXPECT_EQ(exists, std::filesystem::exists(chosen));
    }

    // The ring and the book still go together.
    viewer.Key(VK_RIGHT);
    viewer.Frames(11);
    EXPECT_EQ(u"sphere0.x", viewer.StaticText(8));
    EXPECT_EQ("sphere0.x", g_pCarousel->GetName());
    viewer.Command(IDM_SAVE_BOOK);
    EXPECT_EQ(1, StoredCurrentRef(documents.defaultBook())) << "Save wrote the open book where it is";
    viewer.Command(IDM_DELETE_OBJECT);
    // The default book has 24 objects in chains of 8, 13 and 3, so one deletion leaves 23. The
    // front was sphere0.x after the turn, and its right neighbour sphere.x takes its place.
    EXPECT_EQ(23, g_pCarousel->GetCount());
    EXPECT_EQ(u"sphere.x", viewer.StaticText(8)) << "Delete removed the object in front";
    // Still the single box from the failed open: the turn, the save and the deletion raised none.
    EXPECT_EQ(1u, viewer.boxes.size());
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_EQ(23u, booktest::ReadStoredGrid(documents.defaultBook()).rows.size());
}

// Each case makes its file through a lambda, so nothing is written until its own test runs. The
// last argument builds the test names from the case names, giving for example
// Kinds/FailedOpen.KeepsTheOpenBookSoTurnSaveAndDeleteStillWork/Pipe.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedOpen,
    ::testing::Values(FailedOpenCase{"Missing", [](const std::string&) {}, u"does not exist"},
                      // A pipe never delivers bytes here: reading it would stall the program.
                      FailedOpenCase{"Pipe",
                                     [](const std::string& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); },
                                     u"cannot be read"},
                      FailedOpenCase{"Text",
                                     [](const std::string& p) { booktest::WriteBytes(p, "just some notes"); },
                                     u"is not a Tavrin 3D Viveruzi book"},
                      FailedOpenCase{"Empty", [](const std::string& p) { booktest::WriteBytes(p, ""); },
                                     u"is not a Tavrin 3D Viveruzi book"},
                      FailedOpenCase{"Damaged",
                                     [](const std::string& p)
                                     {
                                         booktest::WriteDefaultBook(p);
                                         // Changes one side of a link only. The file stays a
                                         // readable database with the book's tables, so it is the
                                         // check of the links that must refuse it, not the check
                                         // of the file's kind.
                                         booktest::RunSql(p, "UPDATE tb_book SET left = 5 WHERE id = 3");
                                     },
                                     u"is damaged (the left and right links of a chain do not match)"}),
    [](const ::testing::TestParamInfo<FailedOpenCase>& param) { return std::string(param.param.name); });

TEST_F(MenuCommandTest, SaveThatFailsSaysWhyAndSaveAsElsewhereKeepsTheWork)
{
    Start();
    // Another program's trigger refuses every write of the grid.
    booktest::RunSql(
        documents.defaultBook(),
        "CREATE TRIGGER guard BEFORE DELETE ON tb_book BEGIN SELECT RAISE(FAIL, 'locked by guard'); END");
    // An exchange's own write changes rows in place, which the trigger lets through.
    viewer.Command(IDM_EXCHANGE_NEXT_OBJECT);
    // The trigger fires on DELETE, so this command fails because saving the whole grid removes
    // rows, unlike the exchange before it.
    viewer.Command(IDM_SAVE_BOOK);
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(Wide(documents.defaultBook())));
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"locked by guard"));
    EXPECT_EQ(24, g_pCarousel->GetCount());

    const std::string copy = documents.programFolder() + "/rescued.trvx";
    Answer(copy);
    viewer.Command(IDM_SAVE_BOOK_AS);
    // Save As carries the trigger along into the new file, so writing the grid there is refused
    // too. The checks below then want the half-made copy gone and both path and title still naming
    // the old book.
    ASSERT_EQ(2u, viewer.boxes.size()) << "the copy has the trigger too";
    EXPECT_NE(std::u16string::npos, viewer.boxes[1].text.find(Wide(copy)));
    EXPECT_EQ(documents.defaultBook(), g_pCarousel->m_strPath) << "a failed Save As stays on the old book";
    WCHAR title[512] = {};
    GetWindowTextW(viewer.Window(), title, 512);
    EXPECT_EQ(u"tavrin.trvx - Tavrin 3D Viveruzi", std::u16string(title)) << "and names it as before";
    EXPECT_FALSE(std::filesystem::exists(copy));
    // With the trigger dropped from the open book, the same Save As to the same name goes through,
    // and the box count staying at 2 shows that it did so without a message.
    booktest::RunSql(documents.defaultBook(), "DROP TRIGGER guard");
    Answer(copy);
    viewer.Command(IDM_SAVE_BOOK_AS);
    EXPECT_EQ(2u, viewer.boxes.size());
    EXPECT_EQ(copy, g_pCarousel->m_strPath);
    EXPECT_EQ(24u, booktest::ReadStoredGrid(copy).rows.size());
    EXPECT_EQ(0, viewer.Exit());
}

// No answer is queued in this test, so each chooser is cancelled. The requests are still recorded,
// which lets the same run check titles, filters and start folder.
TEST_F(MenuCommandTest, CancelledChoosersChangeNothing)
{
    Start();
    Book* book = g_pCarousel->m_pBook;
    struct Case
    {
        int id;
        const char16_t* title;
        std::vector<std::u16string> filters;
    };
    // Descriptions of both model filters. Patterns are compared for the first filter only, the one
    // that covers all four model kinds.
    const std::vector<std::u16string> models = {u"3D models (*.x; *.gltf; *.glb; *.obj)",
                                                u"Model X Files (*.x)"};
    const std::vector<std::u16string> modelPatterns = {u"*.x", u"*.gltf", u"*.glb", u"*.obj"};
    const std::vector<std::u16string> bookPatterns = {u"*.trvx"};
    const Case cases[] = {
        {IDM_OPEN_BOOK, u"Please Select A .trvx File To Open", {u"Tavrin Viveruzi Files (*.trvx)"}},
        {IDM_SAVE_BOOK_AS, u"Please Select a .trvx File To Save", {u"Tavrin Viveruzi Files (*.trvx)"}},
        {IDM_ADD_PREVIOUS_CHAIN, u"Please Select A X File To Open", models},
        {IDM_ADD_NEXT_OBJECT, u"Please Select A X File To Open", models},
    };
    for (const Case& c : cases)
    {
        // The high word (menu, accelerator or control notification) does not matter.
        SendMessageW(viewer.Window(), WM_COMMAND, MAKEWPARAM(c.id, 1), 0);
        ASSERT_FALSE(viewer.chooser.requests.empty());
        const platform::FileChooserRequest& request = viewer.chooser.requests.back();
        EXPECT_EQ(c.title, request.title);
        std::vector<std::u16string> descriptions;
        for (const auto& filter : request.filters)
            descriptions.push_back(filter.description);
        EXPECT_EQ(c.filters, descriptions);
        ASSERT_FALSE(request.filters.empty());
        // The filter list itself tells the two sorts of chooser apart: a case that expects the
        // model descriptions expects the model patterns, any other case the book's.
        EXPECT_EQ(c.filters == models ? modelPatterns : bookPatterns, request.filters[0].patterns);
        EXPECT_EQ(Wide(documents.programFolder()), request.folder);
    }
    // One request for each of the four cases, so no cancelled command asked a second time.
    EXPECT_EQ(4u, viewer.chooser.requests.size());
    EXPECT_EQ(book, g_pCarousel->m_pBook);
    EXPECT_EQ(documents.defaultBook(), g_pCarousel->m_strPath);
    EXPECT_EQ(24, g_pCarousel->GetCount());
    EXPECT_EQ(8, g_nMeshes);
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(MenuCommandTest, SaveWritesTheGridAndKeepsTheBookOpen)
{
    Start();
    viewer.Key(VK_RIGHT);
    viewer.Frames(11);
    viewer.Command(IDM_SAVE_BOOK);
    EXPECT_EQ(1, StoredCurrentRef(documents.defaultBook()));
    // Save must not leave the carousel without its book; the name read next comes from that still
    // open book.
    ASSERT_NE(nullptr, g_pCarousel->m_pBook);
    EXPECT_EQ("sphere0.x", g_pCarousel->GetName());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(MenuCommandTest, SaveAsToANameWithoutExtensionCopiesTheBookAsATrvxFileWithoutReloading)
{
    Start();
    viewer.Key(VK_RIGHT);
    viewer.Frames(11);
    Answer(documents.programFolder() + "/copy");
    viewer.Command(IDM_SAVE_BOOK_AS);
    const std::string copy = documents.programFolder() + "/copy.trvx";

    ASSERT_EQ(1u, viewer.chooser.requests.size());
    EXPECT_TRUE(viewer.chooser.requests[0].save);
    EXPECT_EQ(u"Please Select a .trvx File To Save", viewer.chooser.requests[0].title);
    EXPECT_TRUE(viewer.chooser.replaceQuestions.empty());
    EXPECT_TRUE(std::filesystem::exists(copy));
    // The typed name without extension must not appear beside the .trvx file, as it would if the
    // file were made first and renamed by copying.
    EXPECT_FALSE(std::filesystem::exists(documents.programFolder() + "/copy"));
    EXPECT_EQ(copy, g_pCarousel->m_strPath);
    EXPECT_EQ(1, g_nCurrent) << "the ring was not reloaded";
    EXPECT_EQ(u"sphere0.x", viewer.StaticText(8));
    EXPECT_EQ(1, StoredCurrentRef(copy));
    EXPECT_EQ(0, viewer.Exit());
}

// Here the typed name already ends in .trvx, so the chooser itself sees the clash and asks. The
// first round refuses, the second allows.
TEST_F(MenuCommandTest, SaveAsOverAnExistingFileAsksBeforeReplacingIt)
{
    const std::string existing = documents.programFolder() + "/existing.trvx";
    booktest::WriteBytes(existing, "keep me");
    Start();

    viewer.chooser.allowReplace = false;
    Answer(existing); // refused: the chooser asks again, and the second request is cancelled
    viewer.Command(IDM_SAVE_BOOK_AS);
    // Exactly one question: the refusal leads to a second request, which finds no answer left and
    // ends the command as a cancel.
    EXPECT_EQ(std::vector<std::u16string>{Wide(existing)}, viewer.chooser.replaceQuestions);
    EXPECT_EQ("keep me", booktest::ReadBytes(existing));
    EXPECT_EQ(documents.defaultBook(), g_pCarousel->m_strPath);

    viewer.chooser.allowReplace = true;
    Answer(existing);
    viewer.Command(IDM_SAVE_BOOK_AS);
    EXPECT_EQ(existing, g_pCarousel->m_strPath);
    EXPECT_EQ(booktest::ReadStoredGrid(documents.defaultBook()), booktest::ReadStoredGrid(existing));
    EXPECT_EQ(0, viewer.Exit());
}

// A clash can be noticed in two places. The chooser asks when the typed name itself exists; the
// viewer must ask when only the name with .trvx added exists, because the chooser never saw that
// name. Each case expects at most one of the two questions.
TEST_F(MenuCommandTest, SaveAsGivesEveryBookTheTrvxExtensionAndAsksOnceBeforeReplacing)
{
    struct Case
    {
        const char* typed;
        const char* saved; // the file the book is then open in; empty when it stays where it was
        bool savedExists;  // the saved name names a file before the command
        int answer;        // the answer to our own question, when it is asked
        bool chooserAsks;  // the chooser itself asked about the saved name
    };
    // "upper.TRVX" is kept as typed because the extension counts in either case, while
    // "my.collection" has another ending and gets .trvx added to it. The steps share one session,
    // so each one saves from the book the step before left open.
    const Case cases[] = {
        {"copy", "copy.trvx", false, 0, false},
        {"upper.TRVX", "upper.TRVX", false, 0, false},
        {"my.collection", "my.collection.trvx", false, 0, false},
        {"kept.trvx", "kept.trvx", true, 0, true},
        {"taken.collection", "taken.collection.trvx", true, IDYES, false},
        {"refused.collection", "", true, IDNO, false},
    };
    Start();
    for (const Case& step : cases)
    {
        SCOPED_TRACE(step.typed);
        // An empty saved name marks the refused step. Its first character is then zero, so the
        // path falls back to the file that was in the way, which must keep its bytes.
        const std::string saved =
            documents.programFolder() + "/" + (*step.saved ? step.saved : "refused.collection.trvx");
        if (step.savedExists)
            booktest::WriteBytes(saved, "keep me");
        std::vector<platform::MessageBoxRequest> questions;
        // Replaces the box presenter for this step, so questions land in the local list and get
        // the step's answer instead of going to viewer.boxes.
        platform::SetMessageBoxPresenter(
            [&](const platform::MessageBoxRequest& request)
            {
                questions.push_back(request);
                return step.answer;
            });
        viewer.chooser.replaceQuestions.clear();
        const std::string before = g_pCarousel->m_strPath;
        Answer(documents.programFolder() + "/" + step.typed); // a "No" asks again, which is cancelled
        viewer.Command(IDM_SAVE_BOOK_AS);

        EXPECT_EQ(step.chooserAsks ? 1u : 0u, viewer.chooser.replaceQuestions.size());
        // The answer doubles as the expectation: 0 means that no question of the viewer's own is
        // expected, while IDYES and IDNO are not zero and mean exactly one. For "taken.collection"
        // that gives one box and no chooser question.
        EXPECT_EQ(step.answer ? 1u : 0u, questions.size());
        for (const platform::MessageBoxRequest& question : questions)
        {
            EXPECT_EQ(u"Save As", question.caption);
            EXPECT_EQ(Wide(saved) + u" already exists.\nDo you want to replace it?", question.text);
        }
        // A file under the typed name is right only where typed and saved names agree, as for
        // "kept.trvx". For "copy" a file of that name would fail here. One side is made a
        // std::string so that the text is compared and not two pointers.
        EXPECT_FALSE(std::filesystem::exists(documents.programFolder() + "/" + step.typed) &&
                     std::string(step.typed) != step.saved)
            << "a name without the extension was written";
        if (*step.saved)
        {
            EXPECT_EQ(saved, g_pCarousel->m_strPath);
            // The path held before the command still names the earlier file, so equal grids show
            // that Save As copied the whole book and left the source as it was.
            EXPECT_EQ(booktest::ReadStoredGrid(before), booktest::ReadStoredGrid(saved));
        }
        else
        {
            EXPECT_EQ(before, g_pCarousel->m_strPath);
            EXPECT_EQ("keep me", booktest::ReadBytes(saved));
        }
    }
    EXPECT_EQ(0, viewer.Exit());
}

// Each case checks the ring, the book's slot and the stored row after one add, so a rule applied
// in only one of the three shows up.
TEST_F(MenuCommandTest, AddsPlaceTheNewObjectByTheIndexRules)
{
    struct Case
    {
        int id;
        int turnsLeftFirst; // from index 0, before the command
        int meshes;         // in the chain shown afterwards
        int current;        // g_nCurrent afterwards
        const char16_t* front;
        int newEntry; // where the new object stands on the ring
    };
    // Previous puts the object to the right of the front, next to its left. From index 0 of 8,
    // previous gives current 8 of 9, and the new object stands at (8 + 1) % 9 = 0. For next, one
    // turn left goes from 0 to 7; the new object takes 7 and ball.x moves on to 8. A new chain
    // holds the new object alone, hence 1 and 0.
    const Case cases[] = {
        {IDM_ADD_PREVIOUS_CHAIN, 0, 1, 0, u"new.x", 0},
        {IDM_ADD_NEXT_CHAIN, 0, 1, 0, u"new.x", 0},
        {IDM_ADD_PREVIOUS_OBJECT, 0, 9, 8, u"airplane.x", 0}, // index 0 wraps to the new last index
        {IDM_ADD_NEXT_OBJECT, 1, 9, 8, u"ball.x", 7},         // the last index moves one on
    };
    Start();
    for (const Case& step : cases)
    {
        SCOPED_TRACE(step.id);
        // Each case starts from chain A at index 0 of a default book of its own.
        const std::string book = documents.File("case" + std::to_string(step.id) + ".trvx");
        booktest::WriteDefaultBook(book);
        Answer(book);
        viewer.Command(IDM_OPEN_BOOK);
        for (int i = 0; i < step.turnsLeftFirst; ++i)
        {
            viewer.Key(VK_LEFT);
            viewer.Frames(11);
        }
        Answer(extraModel);
        viewer.Command(step.id);
        viewer.Frames(1);
        EXPECT_EQ(25, g_pCarousel->GetCount());
        EXPECT_EQ(step.meshes, g_nMeshes);
        EXPECT_EQ(step.current, g_nCurrent);
        // The ring's index and the book's slot are kept separately and must agree, or the next
        // command would act on another object than the one in front.
        EXPECT_EQ(step.current, BookGetSlot(g_pCarousel->m_pBook));
        EXPECT_EQ(step.front, viewer.StaticText(8));
        EXPECT_EQ(u"new.x", Name(step.newEntry));
        // Read while the book is still open, so the row must already be written by the add. The
        // default book has 24 objects, and the new one is stored under ref 25.
        const auto rows = booktest::QueryRows(book, "SELECT name, path FROM tb_content WHERE ref = 25");
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ("new.x", rows[0][0]);
        EXPECT_EQ(extraModel, rows[0][1]);
    }
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(MenuCommandTest, AddStopsAtOneHundredObjects)
{
    // One below the limit of 100, so the first add is the last that fits and the second meets a
    // full book. The chain in front holds a single object, which the add makes two.
    WriteBookOfSingleChains(documents.defaultBook(), extraModel, 99);
    Start();
    Answer(extraModel);
    viewer.Command(IDM_ADD_NEXT_OBJECT);
    EXPECT_EQ(100, g_pCarousel->GetCount());
    EXPECT_EQ(2, g_nMeshes);

    // A full book says so before any model is chosen for it.
    ASSERT_TRUE(viewer.boxes.empty());
    viewer.Command(IDM_ADD_PREVIOUS_CHAIN);
    // The single request is the one from the first add; the refused command added none.
    EXPECT_EQ(1u, viewer.chooser.requests.size()) << "no chooser for a full book";
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(Wide(documents.defaultBook())));
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"holds 100 objects, the most a book can hold"))
        << platform::WideToUtf8(viewer.boxes[0].text);
    EXPECT_EQ(100, g_pCarousel->GetCount());
    EXPECT_EQ(2, g_nMeshes);
    EXPECT_EQ(0, viewer.Exit());
}

// The front chain holds only new.x, so deleting it removes the whole chain and the other chain's
// airplane.x comes to the front. The second delete meets the book's last object and must change
// nothing.
TEST_F(MenuCommandTest, DeleteRemovesTheFrontObjectButKeepsTheLastOne)
{
    WriteBookOfSingleChains(documents.defaultBook(), extraModel, 2);
    Start();
    EXPECT_EQ(u"new.x", viewer.StaticText(8));
    viewer.Command(IDM_DELETE_OBJECT);
    EXPECT_EQ(1, g_pCarousel->GetCount());
    EXPECT_EQ(1, g_nMeshes);
    EXPECT_EQ(u"airplane.x", viewer.StaticText(8));
    viewer.Command(IDM_DELETE_OBJECT);
    EXPECT_EQ(1, g_pCarousel->GetCount());
    EXPECT_EQ(1, g_nMeshes);
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(MenuCommandTest, ExchangesSwapTheFrontObjectOrChainWithItsNeighbour)
{
    struct Case
    {
        int id;
        int meshes;
        const char16_t* front;
        const char16_t* rightOfFront;
    };
    // Chain A starts with airplane.x in front, sphere0.x on its right and ball.x on its left.
    // After the exchange with the right neighbour airplane.x stands right of the front; after the
    // one with the left neighbour sphere0.x is still there. The chain exchanges are told apart by
    // length, 13 against 3.
    const Case cases[] = {
        {IDM_EXCHANGE_PREVIOUS_OBJECT, 8, u"sphere0.x", u"airplane.x"}, // with the right neighbour
        {IDM_EXCHANGE_NEXT_OBJECT, 8, u"ball.x", u"sphere0.x"},         // with the left neighbour
        {IDM_EXCHANGE_PREVIOUS_CHAIN, 13, u"knot.x", u"car2.x"},        // with the chain behind down
        {IDM_EXCHANGE_NEXT_CHAIN, 3, u"cytovirus.x", u"car2.x"},        // with the chain behind up
    };
    Start();
    for (const Case& step : cases)
    {
        SCOPED_TRACE(step.id);
        const std::string book = documents.File("case" + std::to_string(step.id) + ".trvx");
        booktest::WriteDefaultBook(book);
        Answer(book);
        viewer.Command(IDM_OPEN_BOOK);
        viewer.Command(step.id);
        EXPECT_EQ(step.meshes, g_nMeshes);
        EXPECT_EQ(step.front, viewer.StaticText(8));
        // The modulo closes the ring: right of the last entry stands entry 0.
        EXPECT_EQ(step.rightOfFront, Name((g_nCurrent + 1) % g_nMeshes));
    }
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(MenuCommandTest, AboutShowsTheHelpTextAndOtherIdsDoNothing)
{
    Start();
    // Some ids have menu names and some are bare numbers; none may open a box or a chooser. They
    // run before About so that both lists can be checked while still empty.
    for (int id : {IDM_PRINT_MODEL, IDM_SHARE_BOOK, IDM_SCAN_MODEL, 40050, 40100})
        viewer.Command(id);
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_TRUE(viewer.chooser.requests.empty());

    viewer.Command(IDM_ABOUT);
    ASSERT_EQ(1u, viewer.boxes.size());
    const std::u16string text = viewer.boxes[0].text;
    EXPECT_EQ(kAboutText, text);
    EXPECT_EQ(0u, text.find(u"Tavrin 3D Viveruzi Help. Version 1.0.0.\n"));
    EXPECT_EQ(26, std::count(text.begin(), text.end(), u'\n')) << "26 lines, each ended by a line feed";
    EXPECT_EQ(u'\n', text.back());
    EXPECT_EQ(u"Tavrin 3D Viveruzi", viewer.boxes[0].caption);
    EXPECT_EQ(MB_OK, viewer.boxes[0].type);
    EXPECT_EQ(nullptr, viewer.boxes[0].owner);
    EXPECT_EQ(0, viewer.Exit());
}

// One turn left from the first object wraps to the last of the 8, so ref 7 must be stored once the
// viewer has exited.
TEST_F(MenuCommandTest, ExitClosesTheWindowAndWritesTheBook)
{
    Start();
    viewer.Key(VK_LEFT);
    viewer.Frames(11);
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_EQ(nullptr, g_pCarousel);
    EXPECT_EQ(7, StoredCurrentRef(documents.defaultBook()));

    // Messages after shut-down reach the dialogs only.
    bool noFurtherProcessing = true;
    EXPECT_EQ(0, OnWindowMessage(nullptr, WM_COMMAND, IDM_ABOUT, 0, &noFurtherProcessing, nullptr));
    EXPECT_FALSE(noFurtherProcessing);
    // A press of the left button would normally start a drag. After shut-down it must not create
    // the arc ball, and the About command before it must not have shown a box.
    OnWindowMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10), &noFurtherProcessing, nullptr);
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_EQ(nullptr, g_pDragArcBall);
}
