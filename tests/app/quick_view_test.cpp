// Tests of the quick view: model files and folders named on the command line open as an unsaved
// book (chains, their order, the title), the default book untouched; commands work on it, Save
// and Save As make it a book file, and closing it or opening another book after a change asks
// Save / Don't Save / Cancel, each answer to its end. Paths that cannot be opened are told.
#include "tests/support/desktop_fixture.h"

#include "input/command_ids.h"
#include "input/unsaved_changes.h"
#include "scene/chain_state.h"
#include "scene/view_panels.h"

#include "book/book_store.h"
#include "book/carousel.h"

#include "platform/win32/message_box.h"
#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

// The names of the ring's objects from the one in front onwards, in the order "next" reaches them.
std::vector<std::u16string> NamesFromFront()
{
    std::vector<std::u16string> names;
    // The index wraps past the last object: with three objects and number 2 in front, the order is
    // 2, 0, 1. An empty ring never reaches the modulo.
    for (int i = 0; i < g_nObjects; ++i)
        names.push_back(g_ObjectInfo[(g_nCurrent + i) % g_nObjects].strName);
    return names;
}

// The file names of each chain of the carousel's book, from the current chain onwards in the order
// Add to Next Chain places chains, each from its current object in "next" order; the carousel is
// back where it was afterwards.
std::vector<std::vector<std::string>> ChainsFromCurrent()
{
    std::vector<std::vector<std::string>> chains;
    // The reference of the starting object marks the end of the walk: the loop stops when MoveUp
    // arrives at it again.
    const int start = g_pCarousel->GetRef();
    do
    {
        std::vector<std::string>& chain = chains.emplace_back();
        // As many steps right as the chain has objects make a full circle, so MoveUp leaves from
        // the object the chain was entered at.
        for (int i = 0; i < g_pCarousel->GetChainCount(); ++i)
        {
            // Each move is followed by ReadContent before a name is taken, so that the name
            // belongs to the object just reached.
            g_pCarousel->ReadContent();
            chain.push_back(g_pCarousel->GetName());
            g_pCarousel->MoveRight();
        }
        // The limit of 10 chains in the condition below ends the walk even if the start is never
        // met again; a wrong ring then fails the comparison instead of hanging the test.
        g_pCarousel->MoveUp();
    } while (g_pCarousel->GetRef() != start && chains.size() < 10);
    // Reads the starting object again, as the last content read belongs to another position.
    g_pCarousel->ReadContent();
    return chains;
}

// Starts the viewer on model files and folders written for each test. A test queues button labels
// in `answers` and file paths in viewer.chooser.answers before the command that will ask for them,
// then looks at the boxes recorded in viewer.boxes, the carousel and the files on disk.
class QuickViewTest : public DesktopFixture
{
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        models = documents.File("Models");
        for (const char* name : {"teapot.x", "arrow.x", "knot.x"})
            WriteCubeModel(models + "/" + name, {1.0f, 0.0f, 0.0f});
        shapes = documents.File("Shapes");
        // Written in an order that is not the name order, so that beta, mu, zeta in the tests can
        // only come from sorting.
        for (const char* name : {"zeta.x", "beta.x", "mu.x"})
            WriteCubeModel(shapes + "/" + name, {0.0f, 0.0f, 1.0f});
        // Lets the tests see that a folder's other files are passed over, and that naming such a
        // file directly is reported.
        booktest::WriteBytes(shapes + "/readme.txt", "not a model");
        // Boxes with buttons of their own are answered by label from `answers`, the others with OK.
        platform::SetMessageBoxPresenter(
            [this](const platform::MessageBoxRequest& request)
            {
                // Recorded before it is answered, so that a test can also count the boxes that got
                // no proper answer.
                viewer.boxes.push_back(request);
                if (request.buttons.empty())
                    return IDOK;
                // ADD_FAILURE marks the test as failed without leaving the function, which has to
                // return a button id to the program waiting for it.
                if (answers.empty())
                {
                    ADD_FAILURE() << "a question nobody answers: " << platform::WideToUtf8(request.text);
                    return 0;
                }
                const std::u16string label = answers.front();
                answers.pop_front();
                // Answers are given by label and turned into the id of the button that carries it,
                // so the tests depend on the wording the user sees and not on id values.
                for (const platform::MessageBoxButton& button : request.buttons)
                {
                    if (button.label == label)
                        return button.id;
                }
                ADD_FAILURE() << "no button " << platform::WideToUtf8(label);
                return 0;
            });
    }

    // Starts the program on `files` (quoted), 640 by 480.
    HRESULT StartOn(const std::vector<std::string>& files)
    {
        std::u16string line = u"-width:640 -height:480";
        // The quotes keep a path with spaces together as one argument.
        for (const std::string& file : files)
            line += u" \"" + Wide(file) + u"\"";
        return viewer.Start(line.c_str());
    }

    // The questions asked so far (boxes with buttons of their own).
    std::vector<platform::MessageBoxRequest> Questions() const
    {
        // Plain notices, such as the one about paths that could not be opened, have no buttons of
        // their own and are left out here.
        std::vector<platform::MessageBoxRequest> questions;
        for (const platform::MessageBoxRequest& box : viewer.boxes)
        {
            if (!box.buttons.empty())
                questions.push_back(box);
        }
        return questions;
    }

    // Deletes the object in front: a change worth asking about.
    void ChangeTheBook()
    {
        // Needs an object in front. An ASSERT that fails here leaves only this helper, not the
        // test that called it.
        const int count = g_pCarousel->GetCount();
        viewer.Command(IDM_DELETE_OBJECT);
        ASSERT_EQ(count - 1, g_pCarousel->GetCount());
        ASSERT_TRUE(g_pCarousel->HasUnsavedChanges());
    }

    std::string models; // teapot.x, arrow.x, knot.x
    std::string shapes; // beta.x, mu.x, zeta.x and readme.txt
    // Labels of the buttons to press, one used up per question from the front.
    std::deque<std::u16string> answers;
};

TEST_F(QuickViewTest, FilesFormOneChainInTheirOrderAndEachFolderAChainInNameOrder)
{
    // The folder stands between the files, yet the three files must end up in one chain and the
    // folder's models in the next.
    ASSERT_EQ(S_OK, StartOn({models + "/teapot.x", shapes, models + "/arrow.x", models + "/knot.x"}));
    viewer.Frames(1);
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_TRUE(g_pCarousel->IsUnsaved());
    EXPECT_EQ("", g_pCarousel->m_strPath);
    EXPECT_EQ(u"teapot.x (not saved) - Tavrin 3D Viveruzi", WindowTitle());
    EXPECT_EQ((std::vector<std::u16string>{u"teapot.x", u"arrow.x", u"knot.x"}), NamesFromFront());
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"teapot.x", "arrow.x", "knot.x"},
                                                     {"beta.x", "mu.x", "zeta.x"}}),
              ChainsFromCurrent());
    // Three and not six: the ring holds the models of the current chain only, while the book holds
    // both chains.
    EXPECT_EQ(3, g_nMeshes);
    // The models are no book of the user's: the default book was neither built nor opened.
    EXPECT_FALSE(std::filesystem::exists(documents.defaultBook()));
    EXPECT_EQ(0, viewer.Exit());
    // Looked at after the exit, because the close is the moment a question would come.
    EXPECT_TRUE(Questions().empty()) << "a look at a few models asked at the close";
    EXPECT_FALSE(std::filesystem::exists(documents.defaultBook()));
}

TEST_F(QuickViewTest, AFolderAloneOpensItsModelsAndLeavesAnExistingDefaultBookAsItWas)
{
    booktest::WriteDefaultBook(documents.defaultBook());
    // The whole file is compared byte for byte after the exit, so even a changed reading position
    // stored in it would fail the test.
    const std::string before = booktest::ReadBytes(documents.defaultBook());
    ASSERT_EQ(S_OK, StartOn({shapes}));
    viewer.Frames(1);
    EXPECT_EQ(u"beta.x (not saved) - Tavrin 3D Viveruzi", WindowTitle());
    EXPECT_EQ((std::vector<std::u16string>{u"beta.x", u"mu.x", u"zeta.x"}), NamesFromFront());
    viewer.Key(VK_RIGHT);
    viewer.Frames(40);
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_EQ(before, booktest::ReadBytes(documents.defaultBook()));
}

TEST_F(QuickViewTest, CommandsWorkOnTheUnsavedBookAndUndoTakesThemBack)
{
    ASSERT_EQ(S_OK, StartOn({models + "/teapot.x", models + "/arrow.x"}));
    // Queued before the command, which asks for the file while it runs.
    viewer.chooser.answers.push_back(Wide(models + "/knot.x"));
    viewer.Command(IDM_ADD_NEXT_CHAIN);
    EXPECT_EQ(3, g_pCarousel->GetCount());
    EXPECT_EQ(u"knot.x", viewer.StaticText(IDC_MESHNAME));
    viewer.Command(IDM_EXCHANGE_PREVIOUS_CHAIN);
    // The first Undo takes back the exchange and the second the added chain, which brings the
    // count from 3 to 2 and leaves a single chain.
    viewer.Command(IDM_UNDO);
    viewer.Command(IDM_UNDO);
    EXPECT_EQ(2, g_pCarousel->GetCount());
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"teapot.x", "arrow.x"}}), ChainsFromCurrent());
    // Taking everything back still leaves the book marked as changed, so the close will ask and
    // needs the answer queued below.
    EXPECT_TRUE(g_pCarousel->HasUnsavedChanges());
    EXPECT_TRUE(viewer.boxes.empty());
    answers.push_back(kUnsavedDontSaveLabel);
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(QuickViewTest, SaveAsMakesItABookOnDiskThatTheCloseWritesWithoutAsking)
{
    ASSERT_EQ(S_OK, StartOn({models + "/teapot.x", shapes}));
    // teapot.x and the folder's three models make four objects; deleting the one in front leaves
    // the three counted in the saved file at the end.
    ChangeTheBook();
    const std::string saved = documents.File("kept.trvx");
    viewer.chooser.answers.push_back(Wide(saved));
    viewer.Command(IDM_SAVE_BOOK_AS);
    EXPECT_FALSE(g_pCarousel->IsUnsaved());
    EXPECT_EQ(saved, g_pCarousel->m_strPath);
    EXPECT_EQ(u"kept.trvx - Tavrin 3D Viveruzi", WindowTitle());
    EXPECT_FALSE(g_pCarousel->m_bReadOnly);
    // Moves to another chain after the save, so that the close has a new position to deal with; it
    // must do so without a question.
    viewer.Key(VK_DOWN);
    viewer.Frames(40);
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_TRUE(Questions().empty());
    // The opened book belongs to the test, which gives it back with BookDiscard after reading the
    // count.
    Book* book = BookOpen(saved.c_str());
    ASSERT_NE(nullptr, book);
    EXPECT_EQ(3, book->total);
    BookDiscard(book);
}

TEST_F(QuickViewTest, SaveOfTheUnsavedBookAsksForAFileAsSaveAsDoes)
{
    ASSERT_EQ(S_OK, StartOn({models + "/teapot.x"}));
    // No path is queued, so the chooser counts as cancelled: one request is recorded and the book
    // stays unsaved.
    viewer.Command(IDM_SAVE_BOOK);
    ASSERT_EQ(1u, viewer.chooser.requests.size()) << "Save asked for no file";
    EXPECT_TRUE(g_pCarousel->IsUnsaved()) << "a cancelled Save kept the book unsaved";
    const std::string saved = documents.File("teapot.trvx");
    viewer.chooser.answers.push_back(Wide(saved));
    viewer.Command(IDM_SAVE_BOOK);
    EXPECT_EQ(saved, g_pCarousel->m_strPath);
    EXPECT_EQ(u"teapot.trvx - Tavrin 3D Viveruzi", WindowTitle());
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_EQ(0, viewer.Exit());
    // Reads the file back from disk after the exit; the entry is 1 for this book of one model.
    EXPECT_EQ(1, booktest::ReadStoredGrid(saved).title.at(2));
}

TEST_F(QuickViewTest, TheCloseAfterAChangeAsksAndEachAnswerEndsAsItSays)
{
    struct Case
    {
        const char16_t* answer;
        bool saved;
    };
    // Each answer gets a session of its own from start to exit, since both end with the window
    // closed.
    for (const Case& c : {Case{kUnsavedDontSaveLabel, false}, Case{kUnsavedSaveLabel, true}})
    {
        SCOPED_TRACE(platform::WideToUtf8(c.answer));
        // Has its own chooser and list of boxes. The fixture's viewer is not started in this test,
        // so the answers for files go to run.chooser.
        ViewerSession run;
        // The fixture's presenter answers for the session it names; this run is another.
        platform::SetMessageBoxPresenter(
            [this, &run](const platform::MessageBoxRequest& request)
            {
                run.boxes.push_back(request);
                // A notice gets OK. A question with no label queued gets 0 and no failure here;
                // the count of boxes and the checks after the exit have to show it.
                if (request.buttons.empty() || answers.empty())
                    return request.buttons.empty() ? IDOK : 0;
                const std::u16string label = answers.front();
                answers.pop_front();
                for (const platform::MessageBoxButton& button : request.buttons)
                {
                    if (button.label == label)
                        return button.id;
                }
                return 0;
            });
        std::u16string line = u"-width:640 -height:480 \"" + Wide(models + "/teapot.x") + u"\" \"" +
                              Wide(models + "/arrow.x") + u"\"";
        ASSERT_EQ(S_OK, run.Start(line.c_str()));
        // Deletes teapot.x and leaves arrow.x. The title keeps the name teapot.x, as the text of
        // the question below shows.
        run.Command(IDM_DELETE_OBJECT);
        ASSERT_TRUE(g_pCarousel->HasUnsavedChanges());

        // Escape closes the window as Exit does; Cancel keeps the window and the book.
        answers = {kUnsavedCancelLabel};
        run.Key(VK_ESCAPE);
        EXPECT_TRUE(IsWindow(run.Window()));
        EXPECT_TRUE(g_pCarousel->HasUnsavedChanges());

        const std::string saved = documents.File("closed.trvx");
        // Makes sure that the file's existence after the exit tells of this turn alone; remove
        // does nothing when there is no such file.
        std::filesystem::remove(saved);
        // Used only when the answer is Save, because an unsaved book has no path yet and must ask
        // for one.
        run.chooser.answers.push_back(Wide(saved));
        answers = {c.answer};
        EXPECT_EQ(0, run.Exit());
        // One question from Escape and one from the exit. Any further box, such as an error on
        // saving, would break the count.
        ASSERT_EQ(2u, run.boxes.size());
        for (const platform::MessageBoxRequest& box : run.boxes)
        {
            EXPECT_EQ(u"Tavrin 3D Viveruzi", box.caption);
            EXPECT_NE(std::u16string::npos, box.text.find(u"Save changes to \"teapot.x (not saved)\"?"));
            std::vector<std::u16string> labels;
            for (const platform::MessageBoxButton& button : box.buttons)
                labels.push_back(button.label);
            // The order of the buttons is checked too, not only that the three are there.
            EXPECT_EQ(
                (std::vector<std::u16string>{kUnsavedDontSaveLabel, kUnsavedCancelLabel, kUnsavedSaveLabel}),
                labels);
        }
        EXPECT_EQ(c.saved, std::filesystem::exists(saved));
        if (c.saved)
        {
            EXPECT_EQ(1, booktest::ReadStoredGrid(saved).title.at(2));
        }
        // Neither answer may fall back on writing the default book.
        EXPECT_FALSE(std::filesystem::exists(documents.defaultBook()));
    }
}

TEST_F(QuickViewTest, OpenOfAnotherBookAfterAChangeAsksFirstAndCancelKeepsTheUnsavedBook)
{
    ASSERT_EQ(S_OK, StartOn({models + "/teapot.x", models + "/arrow.x"}));
    ChangeTheBook();
    answers = {kUnsavedCancelLabel};
    // The path is queued for both attempts. Both entries name the same book, so the second attempt
    // works whether or not the cancelled one used up the first.
    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    EXPECT_TRUE(g_pCarousel->IsUnsaved());
    EXPECT_EQ(u"teapot.x (not saved) - Tavrin 3D Viveruzi", WindowTitle());

    answers = {kUnsavedDontSaveLabel};
    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
    EXPECT_EQ(u"second book.trvx - Tavrin 3D Viveruzi", WindowTitle());
    // One question for each attempt to open. The exit adds none, as the book now open has not been
    // changed.
    EXPECT_EQ(2u, Questions().size());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(QuickViewTest, PathsThatCannotBeOpenedAreToldAndTheOthersOpen)
{
    std::filesystem::create_directories(documents.File("Empty"));
    const std::string missing = models + "/missing.x";
    // One model that opens among four paths that do not, each refused for a different reason.
    ASSERT_EQ(S_OK, StartOn({models + "/teapot.x", missing, documents.File("Empty"), otherBook,
                             shapes + "/readme.txt"}));
    EXPECT_TRUE(g_pCarousel->IsUnsaved());
    EXPECT_EQ(1, g_pCarousel->GetCount());
    // All refusals are gathered in a single box rather than shown one by one.
    ASSERT_EQ(1u, viewer.boxes.size());
    const std::u16string& text = viewer.boxes[0].text;
    EXPECT_NE(std::u16string::npos, text.find(u"Not everything named on the command line was opened"));
    // Each refusal is searched for on its own, so the order of the lines in the box is left open.
    for (const std::u16string& line :
         {u"\"" + Wide(missing) + u"\": the file does not exist.",
          u"\"" + Wide(documents.File("Empty")) + u"\": the folder holds no model files.",
          u"\"" + Wide(otherBook) + u"\": a book opens by itself, not among models.",
          u"\"" + Wide(shapes + "/readme.txt") +
              u"\": it is not a model file (.x, .gltf, .glb or .obj) nor a folder."})
        EXPECT_NE(std::u16string::npos, text.find(line)) << platform::WideToUtf8(line);
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(QuickViewTest, PathsGivenFromTheStartingFolderAreKeptFromTheRoot)
{
    // The current folder belongs to the whole process, so it is put back before the result of the
    // start is asserted; a failed start would otherwise leave later tests in the wrong folder.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(documents.File(""));
    const HRESULT hr = StartOn({"Models/../Models/teapot.x", "Shapes"});
    std::filesystem::current_path(started);
    ASSERT_EQ(S_OK, hr);
    // lexically_normal resolves the dots by text alone, so Models/../Models/teapot.x must have
    // been stored as the full path ending in Models/teapot.x.
    EXPECT_EQ(std::filesystem::path(models + "/teapot.x").lexically_normal().string(),
              g_pCarousel->GetPath());
    // Goes to the folder's chain, whose current object is beta.x, the first by name. MoveDown
    // below undoes the step.
    g_pCarousel->MoveUp();
    g_pCarousel->ReadContent();
    EXPECT_EQ(std::filesystem::path(shapes + "/beta.x").lexically_normal().string(), g_pCarousel->GetPath());
    g_pCarousel->MoveDown();
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(QuickViewTest, ABookNamedFirstOpensAndTheModelsAfterItAreTold)
{
    // The first path decides: with a book in front, the model and the folder after it are not
    // opened but reported, each with its own line.
    ASSERT_EQ(S_OK, StartOn({otherBook, models + "/teapot.x", shapes}));
    EXPECT_FALSE(g_pCarousel->IsUnsaved());
    EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
    ASSERT_EQ(1u, viewer.boxes.size());
    for (const std::string& path : {models + "/teapot.x", shapes})
        EXPECT_NE(std::u16string::npos,
                  viewer.boxes[0].text.find(u"\"" + Wide(path) +
                                            u"\": a book was named first, and a book opens by itself."))
            << path;
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(QuickViewTest, NothingThatOpensIsToldAndTheDefaultBookOpens)
{
    std::filesystem::create_directories(documents.File("Empty"));
    // An empty folder and a missing file leave nothing to show, so the start still succeeds, with
    // one box and the default book in place of an unsaved one.
    ASSERT_EQ(S_OK, StartOn({documents.File("Empty"), models + "/missing.glb"}));
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos,
              viewer.boxes[0].text.find(u"Nothing named on the command line could be opened"));
    EXPECT_FALSE(g_pCarousel->IsUnsaved());
    EXPECT_EQ(documents.defaultBook(), g_pCarousel->m_strPath);
    EXPECT_EQ(u"tavrin.trvx - Tavrin 3D Viveruzi", WindowTitle());
    EXPECT_EQ(0, viewer.Exit());
}

} // namespace
