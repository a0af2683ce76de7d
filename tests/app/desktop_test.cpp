// Tests of the program as a desktop citizen: the book named on the command line (a book, a file
// that is no book, the flags around it), the window title through Open, Save As and a failed open,
// and a still window that rests until input arrives, which then draws at once.
#include "viewer_media.h"
#include "viewer_session.h"

#include "app/app_globals.h"
#include "input/command_ids.h"
#include "scene/chain_state.h"

#include "book/carousel.h"
#include "book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/framework_state.h"
#include "platform/framework/win_user.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace apptest;

namespace
{

std::u16string Wide(const std::string& text)
{
    return platform::Utf8ToWide(text);
}

std::u16string WindowTitle()
{
    WCHAR title[512] = {};
    GetWindowTextW(DXUTGetHWND(), title, 512);
    return title;
}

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

// Turns of the main loop until it first sleeps; the frames drawn meanwhile.
int FramesUntilRest()
{
    platform::FrameworkState& state = platform::Framework();
    const long long frames = state.framesRendered;
    const long long rests = state.rests;
    for (int i = 0; i < 200 && state.rests == rests; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_GT(state.rests, rests) << "the loop never rested";
    return static_cast<int>(state.framesRendered - frames);
}

class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        otherBook = documents.programFolder() + "/Other Books/second book.trvx";
        std::filesystem::create_directories(std::filesystem::path(otherBook).parent_path());
        booktest::WriteDefaultBook(otherBook);
    }

    booktest::DocumentsFixture documents;
    std::string otherBook;
    ViewerSession viewer;
};

} // namespace

TEST_F(DesktopTest, BookOnTheCommandLineOpensWhereverItStandsAmongTheFlags)
{
    const std::u16string book = u"\"" + Wide(otherBook) + u"\"";
    for (const std::u16string& commandLine :
         {book, u"-width:640 -height:480 " + book, book + u" -width:640 -height:480",
          u"-width:640 " + book + u" /height:480 -nostats"})
    {
        SCOPED_TRACE(platform::WideToUtf8(commandLine));
        ViewerSession run;
        ASSERT_EQ(S_OK, run.Start(commandLine.c_str()));
        run.Frames(1);
        EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
        if (commandLine != book)
        {
            EXPECT_EQ(640, run.Width());
            EXPECT_EQ(480, run.Height());
        }
        EXPECT_EQ(8, g_nMeshes);
        EXPECT_EQ(u"second book.trvx - Tavrin 3D Viveruzi", WindowTitle());
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_EQ(0, run.Exit());
        EXPECT_FALSE(std::filesystem::exists(documents.defaultBook())) << "the default book was built";
    }
}

TEST_F(DesktopTest, FileOnTheCommandLineThatIsNoBookIsToldAndTheDefaultBookOpens)
{
    const std::string notes = documents.programFolder() + "/notes.txt";
    booktest::WriteBytes(notes, "just some notes");
    for (const std::string& file : {notes, documents.programFolder() + "/missing.trvx"})
    {
        SCOPED_TRACE(file);
        ViewerSession run;
        ASSERT_EQ(S_OK, run.Start(Wide("-width:640 -height:480 \"" + file + "\"").c_str()));
        run.Frames(1);
        ASSERT_EQ(1u, run.boxes.size());
        EXPECT_NE(std::u16string::npos,
                  run.boxes[0].text.find(Wide(std::filesystem::path(file).filename().string())));
        EXPECT_EQ(documents.defaultBook(), g_pCarousel->m_strPath);
        EXPECT_EQ(8, g_nMeshes);
        EXPECT_EQ(u"tavrin.trvx - Tavrin 3D Viveruzi", WindowTitle());
        EXPECT_EQ(0, run.Exit());
    }
    EXPECT_EQ("just some notes", booktest::ReadBytes(notes));
}

TEST_F(DesktopTest, TitleNamesTheOpenBookThroughOpenSaveAsAndAFailedOpen)
{
    ASSERT_EQ(S_OK, viewer.Start());
    EXPECT_EQ(u"tavrin.trvx - Tavrin 3D Viveruzi", WindowTitle());

    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    EXPECT_EQ(u"second book.trvx - Tavrin 3D Viveruzi", WindowTitle());

    const std::string copy = documents.programFolder() + "/copy.trvx";
    viewer.chooser.answers.push_back(Wide(copy));
    viewer.Command(IDM_SAVE_BOOK_AS);
    EXPECT_EQ(u"copy.trvx - Tavrin 3D Viveruzi", WindowTitle());

    viewer.chooser.answers.push_back(Wide(documents.programFolder() + "/missing.trvx"));
    viewer.Command(IDM_OPEN_BOOK);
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
    FramesUntilRest();
    const long long still = state.framesRendered;
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(still, state.framesRendered) << "a still scene drew frames";

    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(still + 1, state.framesRendered) << "the key was not drawn at once";
    EXPECT_NE(0.0f, g_fSpinLeft);
    // Half a second of turn at the session's 50 ms frames: the loop draws until it has ended.
    EXPECT_GE(FramesUntilRest(), 9);
    EXPECT_EQ(0.0f, g_fSpinLeft);
    EXPECT_EQ(1, g_nCurrent);
    const long long turned = state.framesRendered;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(platform::RunLoopIteration());
    EXPECT_EQ(turned, state.framesRendered);
    EXPECT_EQ(0, viewer.Exit());
}
