// Tests of the program as a desktop citizen: the book named on the command line (a book, a file
// that is no book, the flags around it), the window title through Open, Save As and a failed open,
// a still window that rests until input arrives, which then draws at once, the keyboard's way
// through the menus with the accelerators of the file commands, and files, folders and books
// dropped on the window, with the book's limit of 100 objects.
#include "tests/support/desktop_fixture.h"

#include "input/command_ids.h"
#include "scene/chain_state.h"

#include "book/carousel.h"
#include "tests/support/book_test_support.h"
#include "tests/support/model_fixtures.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/framework_state.h"
#include "platform/win32/message_box.h"
#include "platform/win32/modal_redraw.h"
#include "platform/win32/win_user.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include <string>

using namespace apptest;

namespace
{

// Queues one key event for the framework's window and returns without turning the loop, so the
// caller decides when it is answered. Press builds on this and turns the loop itself; tests that
// must count the turns, or that expect the loop to end, call this directly. The framework's window
// has to exist, so a session must have been started first.
void PushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    SDL_Event event{};
    event.key.type = type;
    event.key.windowID = SDL_GetWindowID(platform::Framework().window->sdl);
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

// A key pressed and released through SDL, with `mod` held, and the loop turned to answer it.
void Press(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    // Both events are queued before the loop turns, so no turn starts with the press alone in the
    // queue and the key is not left held for the code that follows.
    PushKey(SDL_KEYDOWN, scancode, sym, mod);
    PushKey(SDL_KEYUP, scancode, sym, mod);
    // Each turn has to report that the program goes on. A key that ends the program would fail
    // here, which is why Ctrl+Q is pushed with PushKey instead.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
}

// Files dropped on the window as the desktop drops them, one drop, and the loop turned to take it.
void DropOnWindow(const std::vector<std::string>& paths)
{
    const Uint32 window = SDL_GetWindowID(platform::Framework().window->sdl);
    // SDL leaves the string of a drop event to its receiver, who frees it with SDL_free, so each
    // path is copied with SDL_strdup instead of pointing into the caller's vector. The begin and
    // complete events carry no file and pass null.
    auto push = [window](Uint32 type, const std::string* file)
    {
        SDL_Event event{};
        event.drop.type = type;
        event.drop.windowID = window;
        event.drop.file = file ? SDL_strdup(file->c_str()) : nullptr;
        SDL_PushEvent(&event);
    };
    // The begin and complete events bracket the files, which makes them one drop however many
    // there are. The tests rely on this when they expect a single box for everything that was
    // refused.
    push(SDL_DROPBEGIN, nullptr);
    for (const std::string& path : paths)
        push(SDL_DROPFILE, &path);
    push(SDL_DROPCOMPLETE, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
}

// The names of the ring's objects from the one in front onwards, in the order "next" reaches them.
std::vector<std::u16string> NamesFromFront()
{
    std::vector<std::u16string> names;
    // The walk goes down through the indices and wraps at zero: with 8 objects and object 0 in
    // front it reads 0, 7, 6 and so on to 1. Adding g_nObjects before the remainder keeps the
    // index from going negative. An empty ring skips the loop, so there is no division by zero.
    for (int i = 0; i < g_nObjects; ++i)
        names.push_back(g_ObjectInfo[(g_nCurrent - i + g_nObjects) % g_nObjects].strName);
    return names;
}

// Turns of the main loop until it first sleeps; the frames drawn meanwhile.
int FramesUntilRest()
{
    platform::FrameworkState& state = platform::Framework();
    // Both counters run for the whole session, so their values on entry are kept and only the
    // differences count. A loop that rests on its first turn without drawing gives 0.
    const long long frames = state.framesRendered;
    const long long rests = state.rests;
    // The limit of 200 turns keeps a scene that never settles from hanging the test; the check
    // after the loop then reports it.
    for (int i = 0; i < 200 && state.rests == rests; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_GT(state.rests, rests) << "the loop never rested";
    return static_cast<int>(state.framesRendered - frames);
}

// Adds nothing to DesktopFixture; it only gives the tests here a suite name of their own.
class DesktopTest : public DesktopFixture
{
};

} // namespace

// Runs a whole session for each command line: the book alone, after the flags, before them and
// between them. Each has to open the same book without showing a box.
TEST_F(DesktopTest, BookOnTheCommandLineOpensWhereverItStandsAmongTheFlags)
{
    // The quotes keep the path in one piece, since the book's file name has a space in it.
    const std::u16string book = u"\"" + Wide(otherBook) + u"\"";
    for (const std::u16string& commandLine :
         {book, u"-width:640 -height:480 " + book, book + u" -width:640 -height:480",
          u"-width:640 " + book + u" /height:480 -nostats"})
    {
        SCOPED_TRACE(platform::WideToUtf8(commandLine));
        // A session of its own for each command line, started and ended within the turn, so that
        // nothing carries over from one to the next. The fixture's own viewer is not started in
        // this test.
        ViewerSession run;
        ASSERT_EQ(S_OK, run.Start(commandLine.c_str()));
        run.Frames(1);
        EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
        // The book alone asks for no window size, so only the other three command lines have one
        // to check.
        if (commandLine != book)
        {
            EXPECT_EQ(640, run.Width());
            EXPECT_EQ(480, run.Height());
        }
        EXPECT_EQ(8, g_nMeshes);
        EXPECT_EQ(u"second book.trvx - Tavrin 3D Viveruzi", WindowTitle());
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_EQ(0, run.Exit());
        // Looked at after the exit, so that a default book written as late as the session's end
        // would be found too.
        EXPECT_FALSE(std::filesystem::exists(documents.defaultBook())) << "the default book was built";
    }
}

TEST_F(DesktopTest, FileOnTheCommandLineThatIsNoBookIsToldAndTheDefaultBookOpens)
{
    const std::string notes = documents.programFolder() + "/notes.txt";
    booktest::WriteBytes(notes, "just some notes");
    // Two ways of being no book: a file that exists but holds plain text, and a path with a book's
    // extension where there is no file.
    for (const std::string& file : {notes, documents.programFolder() + "/missing.trvx"})
    {
        SCOPED_TRACE(file);
        ViewerSession run;
        ASSERT_EQ(S_OK, run.Start(Wide("-width:640 -height:480 \"" + file + "\"").c_str()));
        run.Frames(1);
        // One box is expected, and it has to name the file. Only the file name is looked for, so
        // the test does not depend on how the box writes the folder.
        ASSERT_EQ(1u, run.boxes.size());
        EXPECT_NE(std::u16string::npos,
                  run.boxes[0].text.find(Wide(std::filesystem::path(file).filename().string())));
        EXPECT_EQ(documents.defaultBook(), g_pCarousel->m_strPath);
        EXPECT_EQ(8, g_nMeshes);
        EXPECT_EQ(u"tavrin.trvx - Tavrin 3D Viveruzi", WindowTitle());
        EXPECT_EQ(0, run.Exit());
    }
    // The refused file still has its bytes after both sessions: trying to open it as a book must
    // not write to it.
    EXPECT_EQ("just some notes", booktest::ReadBytes(notes));
}

TEST_F(DesktopTest, TitleNamesTheOpenBookThroughOpenSaveAsAndAFailedOpen)
{
    ASSERT_EQ(S_OK, viewer.Start());
    EXPECT_EQ(u"tavrin.trvx - Tavrin 3D Viveruzi", WindowTitle());

    // The chooser's answer is queued before the command, because the command asks for it while it
    // runs.
    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    EXPECT_EQ(u"second book.trvx - Tavrin 3D Viveruzi", WindowTitle());

    const std::string copy = documents.programFolder() + "/copy.trvx";
    viewer.chooser.answers.push_back(Wide(copy));
    viewer.Command(IDM_SAVE_BOOK_AS);
    EXPECT_EQ(u"copy.trvx - Tavrin 3D Viveruzi", WindowTitle());

    viewer.chooser.answers.push_back(Wide(documents.programFolder() + "/missing.trvx"));
    viewer.Command(IDM_OPEN_BOOK);
    // The expected title is worked out from what the failed open left behind: the book's file name
    // when the carousel still has a book, otherwise the program's name alone. The title has to
    // agree with that state in either case.
    const std::u16string expected =
        g_pCarousel->m_pBook ? Wide(std::filesystem::path(g_pCarousel->m_strPath).filename().string()) +
                                   u" - Tavrin 3D Viveruzi"
                             : u"Tavrin 3D Viveruzi";
    EXPECT_EQ(expected, WindowTitle());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, StillSceneDrawsNothingUntilAKeyWhichDrawsAtOnceAndTheTurnPlaysToItsEnd)
{
    ASSERT_EQ(S_OK, viewer.Start());
    platform::FrameworkState& state = platform::Framework();
    state.restingWaitLimit = 1;
    // Whatever start-up still draws has to be over before the frame count is taken as the
    // baseline.
    FramesUntilRest();
    const long long still = state.framesRendered;
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(still, state.framesRendered) << "a still scene drew frames";

    // PushKey and a single turn are used here because Press turns the loop three times, which
    // would hide a key that is drawn only on the second or third turn.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(still + 1, state.framesRendered) << "the key was not drawn at once";
    // Some turn is left after the first frame, so the key started an animation instead of jumping
    // to the next object. Half a second at 50 ms a frame makes 10 frames; one is already drawn, so
    // at least 9 must follow.
    EXPECT_NE(0.0f, g_fSpinLeft);
    // Half a second of turn at the session's 50 ms frames: the loop draws until it has ended.
    EXPECT_GE(FramesUntilRest(), 9);
    EXPECT_EQ(0.0f, g_fSpinLeft);
    EXPECT_EQ(1, g_nCurrent);
    // With the turn finished the scene must be still again: the next 20 turns may not add a frame.
    const long long turned = state.framesRendered;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(turned, state.framesRendered);
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, AcceleratorsRunTheFileCommands)
{
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;
    // No answer is queued for the chooser; the request it records is enough to show that the
    // accelerator reached Open and not Save.
    Press(SDL_SCANCODE_O, SDLK_o, KMOD_LCTRL);
    ASSERT_EQ(1u, viewer.chooser.requests.size());
    EXPECT_FALSE(viewer.chooser.requests[0].save);
    EXPECT_EQ(u"Please Select A .trvx File To Open", viewer.chooser.requests[0].title);

    // Ctrl+S writes the grid: the book's current object after a turn is in the file.
    const int currentBefore = StoredCurrentRef(documents.defaultBook());
    Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    // The turn is played to its end before the save, so that the book's current object has settled
    // when it is written.
    FramesUntilRest();
    Press(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL);
    // The count is still the one request Ctrl+O made, so Ctrl+S wrote to the open book's own file.
    EXPECT_EQ(1u, viewer.chooser.requests.size()) << "Save asked for a file";
    EXPECT_NE(currentBefore, StoredCurrentRef(documents.defaultBook()));

    // Shift alone separates Save As from Save: the same key now has to ask for a file, which makes
    // the second request.
    Press(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_LSHIFT);
    ASSERT_EQ(2u, viewer.chooser.requests.size());
    EXPECT_TRUE(viewer.chooser.requests[1].save);
    EXPECT_EQ(u"Please Select a .trvx File To Save", viewer.chooser.requests[1].title);

    // Without Ctrl the letters are ordinary keys.
    Press(SDL_SCANCODE_O, SDLK_o);
    EXPECT_EQ(2u, viewer.chooser.requests.size());

    // Press would fail on this key, because it expects the loop to go on after every turn. The key
    // is pushed by itself and the loop turned until it reports its end, ten times at most.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL);
    bool running = true;
    for (int i = 0; i < 10 && running; ++i)
        running = platform::RunLoopIteration();
    EXPECT_FALSE(running) << "Ctrl+Q did not end the loop";
    // The window is already gone when the loop ends, and this test does not call Exit as the
    // others do.
    EXPECT_FALSE(IsWindow(viewer.Window()));
}

TEST_F(DesktopTest, MenusOpenAndChooseFromTheKeyboard)
{
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;
    FramesUntilRest();
    // Alt+F, Enter: the first item, Open.
    Press(SDL_SCANCODE_F, SDLK_f, KMOD_LALT);
    Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_EQ(1u, viewer.chooser.requests.size());
    EXPECT_EQ(u"Please Select A .trvx File To Open", viewer.chooser.requests[0].title);
    FramesUntilRest();

    // F10, Right, Down to the fourth item: Add to Next Object, chosen with Enter.
    viewer.chooser.answers.push_back(Wide(documents.programFolder() + "/Misc/ball.x"));
    // The count is taken just before the menu is used, so the one object more that is expected
    // below can only come from the chosen model.
    const int objects = g_pCarousel->GetCount();
    Press(SDL_SCANCODE_F10, SDLK_F10);
    Press(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    for (int i = 0; i < 3; ++i)
        Press(SDL_SCANCODE_DOWN, SDLK_DOWN);
    // Right also turns the ring when no menu is open, as the still scene test shows. Object 0
    // still in front means that the menu took the key.
    EXPECT_EQ(0, g_nCurrent) << "the arrows reached the ring while the menu was open";
    Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_EQ(2u, viewer.chooser.requests.size());
    EXPECT_EQ(u"Please Select A X File To Open", viewer.chooser.requests[1].title);
    EXPECT_EQ(objects + 1, g_pCarousel->GetCount());

    // Escape closes an open menu and leaves the window open.
    Press(SDL_SCANCODE_F10, SDLK_F10);
    Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    EXPECT_TRUE(IsWindow(viewer.Window()));
    FramesUntilRest();
    EXPECT_EQ(0, viewer.Exit());
}

// Presses eight keys, each plain, with Shift and with Ctrl, 24 presses in all, and expects the
// book to have as many objects as before.
TEST_F(DesktopTest, NoSingleKeyDeletesAnObject)
{
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;
    const int objects = g_pCarousel->GetCount();
    const struct
    {
        SDL_Scancode scancode;
        SDL_Keycode sym;
    } keys[] = {{SDL_SCANCODE_DELETE, SDLK_DELETE},
                {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
                {SDL_SCANCODE_D, SDLK_d},
                {SDL_SCANCODE_X, SDLK_x},
                {SDL_SCANCODE_RETURN, SDLK_RETURN},
                {SDL_SCANCODE_SPACE, SDLK_SPACE},
                {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD},
                {SDL_SCANCODE_F8, SDLK_F8}};
    for (const auto& key : keys)
    {
        for (const Uint16 mod : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL})
            Press(key.scancode, key.sym, mod);
    }
    EXPECT_EQ(objects, g_pCarousel->GetCount());
    // No press may open a chooser either, so none of the combinations ran a command that asks for
    // a file.
    EXPECT_TRUE(viewer.chooser.requests.empty());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, DroppedModelsStandAfterTheFrontObjectInNameOrder)
{
    const std::string folder = documents.File("dropped");
    // The names are out of order and one extension is in capitals, so the test covers both the
    // sorting and the matching of extensions regardless of case.
    for (const char* name : {"c.x", "a.X", "b.x"})
        WriteCubeModel(folder + "/" + name, {0.0f, 1.0f, 0.0f});
    booktest::WriteBytes(folder + "/notes.txt", "not a model");
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;
    const int objects = g_pCarousel->GetCount();

    DropOnWindow({folder + "/c.x", folder + "/notes.txt", folder + "/a.X", folder + "/b.x"});
    // Four files are dropped and three are models; the text file must not count.
    EXPECT_EQ(objects + 3, g_pCarousel->GetCount());
    const std::vector<std::u16string> names = NamesFromFront();
    // The ring had 8 objects, and the 3 models join the chain in front: 8 + 3 = 11.
    ASSERT_EQ(11u, names.size());
    // The files were dropped as c, a, b. Had the order of the drop been kept, c.x would stand
    // right after the airplane.
    EXPECT_EQ((std::vector<std::u16string>{u"airplane.x", u"a.X", u"b.x", u"c.x"}),
              std::vector<std::u16string>(names.begin(), names.begin() + 4));
    EXPECT_EQ(u"airplane.x", viewer.StaticText(8)) << "the front object changed";
    // One box for the whole drop, naming just the file that was refused.
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"notes.txt: not model files"));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, DropsMadeWhileAModalWindowIsOpenAreDoneAfterItInTheirOrder)
{
    const std::string folder = documents.File("dropped");
    for (const char* name : {"first.x", "second.x"})
        WriteCubeModel(folder + "/" + name, {0.0f, 1.0f, 0.0f});
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;
    const int objects = g_pCarousel->GetCount();
    const Uint32 window = SDL_GetWindowID(platform::Framework().window->sdl);

    // The About box, chosen as the menu chooses it, is where two drops arrive one after the other
    // while it runs its own loop.
    int objectsWhileOpen = -1;
    // The presenter stands in for the box: the command stays inside it until it returns, which is
    // the time a modal window is open.
    platform::SetMessageBoxPresenter(
        [&](const platform::MessageBoxRequest&)
        {
            for (const char* name : {"first.x", "second.x"})
            {
                const std::string path = folder + "/" + name;
                // Each name gets a begin, a file and a complete event of its own. With one pair
                // around both files they would be a single drop, sorted by name, and the order of
                // the drops could not be seen.
                for (const Uint32 type :
                     {Uint32(SDL_DROPBEGIN), Uint32(SDL_DROPFILE), Uint32(SDL_DROPCOMPLETE)})
                {
                    SDL_Event event{};
                    event.drop.type = type;
                    event.drop.windowID = window;
                    event.drop.file = type == SDL_DROPFILE ? SDL_strdup(path.c_str()) : nullptr;
                    SDL_PushEvent(&event);
                }
                // Called once after each drop, so the first has been through a redraw before the
                // second is queued.
                platform::RedrawBehindModalDialog();
            }
            // Read before the box returns. The starting value of -1 matches no count, so the check
            // below also fails if the box was never shown.
            objectsWhileOpen = g_pCarousel->GetCount();
            return IDOK;
        });
    // The command is posted, not sent, so the box opens inside the loop's turns below, as it would
    // for a user.
    ASSERT_TRUE(PostMessageW(viewer.Window(), WM_COMMAND, IDM_ABOUT, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());

    EXPECT_EQ(objects, objectsWhileOpen) << "a drop was done while the box was open";
    EXPECT_EQ(objects + 2, g_pCarousel->GetCount());
    // Each drop lands right after the front object, so the later one stands nearer to it.
    const std::vector<std::u16string> names = NamesFromFront();
    ASSERT_LE(3u, names.size());
    // First.x went in behind the airplane, then second.x between the two. Done in the opposite
    // order, the drops would leave first.x nearer the front.
    EXPECT_EQ((std::vector<std::u16string>{u"airplane.x", u"second.x", u"first.x"}),
              std::vector<std::u16string>(names.begin(), names.begin() + 3));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, DroppedFolderBecomesTheNextChainWithItsModelsInNameOrder)
{
    const std::string folder = documents.File("Shapes");
    for (const char* name : {"zeta.x", "mu.x"})
        WriteCubeModel(folder + "/" + name, {0.0f, 0.0f, 1.0f});
    // A model one folder further down, which must not appear in the chain: only the models
    // directly in the dropped folder are taken.
    WriteCubeModel(folder + "/inner/deeper.x", {0.0f, 0.0f, 1.0f});
    booktest::WriteBytes(folder + "/readme.txt", "not a model");
    std::filesystem::create_directories(documents.File("Empty"));
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;

    // The empty folder comes first, to show that it is reported without stopping the one after it.
    DropOnWindow({documents.File("Empty"), folder});
    // The ring holds these two names and nothing else, so the new chain is already the current
    // one.
    EXPECT_EQ((std::vector<std::u16string>{u"mu.x", u"zeta.x"}), NamesFromFront());
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"Empty: folders without model files"));
    // The chain stands after the chain that was current: one step back returns to it.
    Press(SDL_SCANCODE_UP, SDLK_UP);
    EXPECT_EQ(u"airplane.x", viewer.StaticText(8));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, DroppedFolderTakesGltfAndObjModelsBesideXFiles)
{
    const std::string folder = documents.File("Mixed");
    // The glTF file carries its buffer inside itself as a data URI and needs no second file,
    // whereas the OBJ file names two.mtl, which has to lie beside it.
    test::WriteFile(folder + "/box.gltf", test::BoxGltf(test::DataUri(test::BoxBuffer())));
    test::WriteFile(folder + "/two.obj", test::TwoMaterialObj("two.mtl"));
    test::WriteFile(folder + "/two.mtl", test::TwoMaterialMtl());
    WriteCubeModel(folder + "/w.x", {0.0f, 0.0f, 1.0f});
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;

    DropOnWindow({folder});
    EXPECT_EQ((std::vector<std::u16string>{u"box.gltf", u"two.obj", u"w.x"}), NamesFromFront());
    // The material file is no model, yet it is passed over without a box: the folder does have
    // models to give.
    EXPECT_TRUE(viewer.boxes.empty());
    // Each is drawn as its model, with its own materials, not as the placeholder of a failed one.
    ASSERT_EQ(3, g_nMeshes);
    // The 2 belongs to two.obj, whose materials come from two.mtl. A model without its material
    // file read would not be expected to show them.
    const DWORD materials[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(materials[i], g_ChainMeshes[i].nMaterials) << i;
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, DroppedBookOpensAsFileOpenOpensIt)
{
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;
    const std::string model = documents.programFolder() + "/Misc/ball.x";
    // The model is named before the book, yet the book wins: it is opened, and the model is left
    // out and named in the box.
    DropOnWindow({model, otherBook});
    EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
    EXPECT_EQ(u"second book.trvx - Tavrin 3D Viveruzi", WindowTitle());
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"ball.x: a book was dropped"));

    // A dropped file that is no book is told as Open tells it, and the open book stays.
    const std::string notes = documents.programFolder() + "/notes.trvx";
    // The extension is a book's but the content is not, so the file goes the way of a book and is
    // refused when it is opened.
    booktest::WriteBytes(notes, "just some notes");
    DropOnWindow({notes});
    EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
    // The session keeps its boxes from the first drop on, so the new one is the second, at index
    // 1.
    ASSERT_EQ(2u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[1].text.find(u"notes.trvx"));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DesktopTest, DropsStopAtOneHundredObjectsAndNameWhatWasLeftOut)
{
    const std::string model = documents.programFolder() + "/Misc/ball.x";
    // With 98 objects in the book there is room for exactly two more, and four are dropped below.
    WriteBookOfSingleChains(documents.defaultBook(), model, 98);
    const std::string folder = documents.File("more");
    for (const char* name : {"d.x", "a.x", "c.x", "b.x"})
        WriteCubeModel(folder + "/" + name, {1.0f, 0.0f, 0.0f});
    ASSERT_EQ(S_OK, viewer.Start());
    platform::Framework().restingWaitLimit = 1;

    DropOnWindow({folder + "/d.x", folder + "/a.x", folder + "/c.x", folder + "/b.x"});
    // GetCount covers the objects of all the chains, whereas the ring shows only the chain in
    // front.
    EXPECT_EQ(100, g_pCarousel->GetCount());
    ASSERT_EQ(1u, viewer.boxes.size());
    // The models are sorted before the limit is applied: of d, a, c, b the first two by name, a
    // and b, are taken, and c and d are named as left out.
    EXPECT_NE(std::u16string::npos,
              viewer.boxes[0].text.find(u"c.x, d.x: the book holds at most 100 objects"))
        << platform::WideToUtf8(viewer.boxes[0].text);
    const std::vector<std::u16string> names = NamesFromFront();
    // Each chain of this book has one object, so the chain in front now has 1 + 2 = 3.
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ(u"a.x", names[1]);
    EXPECT_EQ(u"b.x", names[2]);

    // A full book takes no folder either.
    DropOnWindow({folder});
    EXPECT_EQ(100, g_pCarousel->GetCount());
    // With no room left all four models of the folder are refused, and the box lists them in name
    // order.
    ASSERT_EQ(2u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos,
              viewer.boxes[1].text.find(u"a.x, b.x, c.x, d.x: the book holds at most 100 objects"));
    EXPECT_EQ(0, viewer.Exit());
}
