// Tests of the window's pictures in the whole viewer, with a scripted save chooser: Save Picture
// writes the client area without the menu bar as the frame shows it, offers a numbered name in the
// Pictures folder and adds ".png"; a write that is refused is told in a box; F12 numbers its
// pictures without replacing one, also while time is paused, after a resize and in full screen,
// and says where each went; the menu command, Ctrl+P, the menu's letter and F12 reach the commands
// through the loop as the desktop's keys do.
#include "tests/support/key_events.h"
#include "tests/support/slow_model_load.h"
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "input/command_ids.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/picture_note.h"

#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/framework_state.h"
#include "platform/graphics/image_decoder.h"
#include "platform/win32/client_area.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace apptest;

namespace
{

const D3DXVECTOR3 kFrontPlace(0.0f, 0.0f, -3.0f);

// A saved picture as R, G, B, A pixels (the decoder gives B, G, R, A).
struct SavedPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;

    Pixel At(int x, int y) const
    {
        const std::size_t at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {bgra[at + 2], bgra[at + 1], bgra[at], bgra[at + 3]};
    }
};

SavedPicture ReadPicture(const std::string& path)
{
    const std::string bytes = booktest::ReadBytes(path);
    platform::DecodedImage image;
    platform::Failure failure;
    SavedPicture picture;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!platform::DecodeImage({begin, bytes.size()}, &image, &failure))
    {
        ADD_FAILURE() << path << " is no picture: " << failure.reason;
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.bgra = std::move(image.bgra);
    return picture;
}

class PictureCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    void TearDown() override { EXPECT_EQ(0, viewer.Exit()); }
    void Answer(const std::string& path) { viewer.chooser.answers.push_back(platform::Utf8ToWide(path)); }
    std::string Pictures() const { return documents.programFolder() + "/Pictures"; }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

} // namespace

TEST_F(PictureCommandTest, SavePictureWritesTheClientAreaBelowTheMenuBarAsTheFrameShowsIt)
{
    ASSERT_GT(platform::MenuBarPixels(), 0) << "the window has no menu bar to leave out";
    const std::string chosen = documents.programFolder() + "/shot";
    Answer(chosen);
    viewer.Command(IDM_SAVE_PICTURE);

    ASSERT_EQ(1u, viewer.chooser.requests.size());
    const platform::FileChooserRequest& request = viewer.chooser.requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(u"Save Picture", request.title);
    ASSERT_FALSE(request.filters.empty());
    EXPECT_EQ(std::vector<std::u16string>{u"*.png"}, request.filters[0].patterns);
    EXPECT_EQ(u"tavrin 0001.png", request.fileName);
    EXPECT_TRUE(viewer.boxes.empty());

    const SavedPicture picture = ReadPicture(chosen + ".png");
    EXPECT_EQ(viewer.Width(), picture.width);
    EXPECT_EQ(viewer.Height(), picture.height);
    if (picture.width != viewer.Width() || picture.height != viewer.Height())
        return;
    // The session read the same frame before its text and panels were drawn over it.
    const auto front = viewer.Project(kFrontPlace);
    const Colour airplane = SampleColour("airplane.x");
    EXPECT_TRUE(ShowsColour(picture.At(front[0], front[1]), airplane.r, airplane.g, airplane.b));
    EXPECT_EQ(viewer.PixelAt(front[0], front[1]), picture.At(front[0], front[1]));
    // The top row is the scene's, not the menu bar's.
    const int right = picture.width - 1;
    EXPECT_TRUE(IsClearColour(picture.At(right, 0)));
    EXPECT_EQ(viewer.PixelAt(right, 0), picture.At(right, 0));
    EXPECT_EQ(u"Saved shot.png", CurrentPictureNote());
}

TEST_F(PictureCommandTest, SavePictureOverAnExistingFileReplacesItOnlyWhenTheUserAgrees)
{
    const std::string existing = documents.programFolder() + "/kept.png";
    booktest::WriteBytes(existing, "kept");
    viewer.chooser.allowReplace = false;
    Answer(existing);
    viewer.Command(IDM_SAVE_PICTURE);
    EXPECT_EQ(std::vector<std::u16string>{platform::Utf8ToWide(existing)}, viewer.chooser.replaceQuestions);
    EXPECT_EQ(2u, viewer.chooser.requests.size()) << "a refused replace asks again";
    EXPECT_EQ("kept", booktest::ReadBytes(existing));

    viewer.chooser.allowReplace = true;
    Answer(existing);
    viewer.Command(IDM_SAVE_PICTURE);
    EXPECT_EQ(viewer.Width(), ReadPicture(existing).width);
}

TEST_F(PictureCommandTest, ARefusedWriteIsToldWithItsReasonAndLeavesNoFile)
{
    struct Case
    {
        const char* name;
        std::string path;
        const char16_t* reason;
        bool needsPermissions;
    };
    // The chooser itself refuses a folder chosen as the file; a pipe of the picture's name passes it.
    const std::string pipe = documents.programFolder() + "/pipe.png";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
    const std::string locked = documents.programFolder() + "/Locked";
    std::filesystem::create_directories(locked);
    ASSERT_EQ(0, chmod(locked.c_str(), 0555));
    const Case cases[] = {
        {"a pipe in the way", pipe, u"it is not a regular file", false},
        {"a read-only folder", locked + "/picture.png", u"Permission denied", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Permissions do not bind the superuser.
        if (c.needsPermissions && geteuid() == 0)
            continue;
        viewer.boxes.clear();
        Answer(c.path);
        viewer.Command(IDM_SAVE_PICTURE);
        ASSERT_EQ(1u, viewer.boxes.size());
        EXPECT_EQ(u"Save Picture", viewer.boxes[0].caption);
        EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(c.reason))
            << platform::WideToUtf8(viewer.boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), viewer.boxes[0].type & 0xF0u);
        EXPECT_TRUE(CurrentPictureNote().empty());
    }
    chmod(locked.c_str(), 0755);
    EXPECT_FALSE(Exists(locked + "/picture.png"));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST_F(PictureCommandTest, F12TwiceGivesTheNextTwoFreeNumbersAndKeepsTheFileThatWasThere)
{
    std::filesystem::create_directories(Pictures());
    booktest::WriteBytes(Pictures() + "/tavrin 0001.png", "kept");
    viewer.Key(VK_F12);
    EXPECT_EQ(u"Saved Pictures/tavrin 0002.png", CurrentPictureNote());
    viewer.Key(VK_F12);
    EXPECT_EQ(u"Saved Pictures/tavrin 0003.png", CurrentPictureNote());

    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_TRUE(viewer.chooser.requests.empty()) << "F12 asks for no name";
    EXPECT_EQ("kept", booktest::ReadBytes(Pictures() + "/tavrin 0001.png"));
    EXPECT_EQ(viewer.Height(), ReadPicture(Pictures() + "/tavrin 0002.png").height);
    EXPECT_EQ(viewer.Height(), ReadPicture(Pictures() + "/tavrin 0003.png").height);
}

TEST_F(PictureCommandTest, F12HeldDownSavesOnePictureForItsPress)
{
    // The desktop repeats the key-down of a held key until its key-up.
    for (int repeat = 0; repeat < 3; ++repeat)
        SendMessageW(viewer.Window(), WM_KEYDOWN, VK_F12, repeat == 0 ? 1 : static_cast<LPARAM>(0x40000001u));
    SendMessageW(viewer.Window(), WM_KEYUP, VK_F12, static_cast<LPARAM>(0xC0000001u));
    EXPECT_TRUE(Exists(Pictures() + "/tavrin 0001.png"));
    EXPECT_FALSE(Exists(Pictures() + "/tavrin 0002.png"));
    viewer.Key(VK_F12);
    EXPECT_TRUE(Exists(Pictures() + "/tavrin 0002.png")) << "the next press saves again";
}

TEST_F(PictureCommandTest, F12MakesTheMissingPicturesFolderAndWorksWhileTimeIsPaused)
{
    ASSERT_FALSE(Exists(Pictures()));
    viewer.Key(VK_PAUSE);
    ASSERT_TRUE(DXUTIsTimePaused());
    viewer.Key(VK_F12);
    viewer.Key(VK_F12);
    EXPECT_TRUE(viewer.boxes.empty());
    const SavedPicture picture = ReadPicture(Pictures() + "/tavrin 0001.png");
    EXPECT_EQ(viewer.Width(), picture.width);
    // Nothing moves while time is paused; the note of the first picture is not in the second.
    EXPECT_EQ(booktest::ReadBytes(Pictures() + "/tavrin 0001.png"),
              booktest::ReadBytes(Pictures() + "/tavrin 0002.png"));
    viewer.Key(VK_PAUSE);
}

TEST_F(PictureCommandTest, F12ToldWhenThePicturesFolderCannotBeMade)
{
    booktest::WriteBytes(Pictures(), "a file where the folder goes");
    viewer.Key(VK_F12);
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_EQ(u"Save Picture", viewer.boxes[0].caption);
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"cannot be made"))
        << platform::WideToUtf8(viewer.boxes[0].text);
    EXPECT_EQ("a file where the folder goes", booktest::ReadBytes(Pictures()));
}

TEST_F(PictureCommandTest, CtrlPTheMenuLetterAndF12ReachThePicturesThroughTheLoop)
{
    PushKeyTap(SDLK_p, SDL_SCANCODE_P, KMOD_LCTRL);
    SDL_SetModState(KMOD_LCTRL);
    ASSERT_TRUE(platform::RunLoopIteration());
    SDL_SetModState(KMOD_NONE);
    ASSERT_TRUE(platform::RunLoopIteration());
    ASSERT_EQ(1u, viewer.chooser.requests.size()) << "Ctrl+P did not open the chooser";
    EXPECT_EQ(u"Save Picture", viewer.chooser.requests[0].title);

    // P in the open File menu: Print 3D Model shares the letter but is grayed, so Save Picture has it.
    PushKeyTap(SDLK_f, SDL_SCANCODE_F, KMOD_LALT);
    for (int turn = 0; turn < 3; ++turn)
        ASSERT_TRUE(platform::RunLoopIteration());
    PushKeyTap(SDLK_p, SDL_SCANCODE_P, KMOD_NONE);
    for (int turn = 0; turn < 3; ++turn)
        ASSERT_TRUE(platform::RunLoopIteration());
    ASSERT_EQ(2u, viewer.chooser.requests.size()) << "P in the File menu did not choose Save Picture";

    PushKeyTap(SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE);
    ASSERT_TRUE(platform::RunLoopIteration());
    ASSERT_TRUE(platform::RunLoopIteration());
    EXPECT_TRUE(Exists(Pictures() + "/tavrin 0001.png"));
}

TEST_F(PictureCommandTest, APictureAfterAResizeAndInFullScreenIsTheClientAreaOfThatMoment)
{
    SDL_Window* window = platform::Framework().window->sdl;
    SDL_SetWindowSize(window, 520, 400 + platform::MenuBarPixels());
    for (int turn = 0; turn < 3; ++turn)
        ASSERT_TRUE(platform::RunLoopIteration());
    ASSERT_EQ(520u, DXUTGetD3D9BackBufferSurfaceDesc()->Width);
    ASSERT_EQ(400u, DXUTGetD3D9BackBufferSurfaceDesc()->Height);
    viewer.Key(VK_F12);
    const SavedPicture resized = ReadPicture(Pictures() + "/tavrin 0001.png");
    EXPECT_EQ(520, resized.width);
    EXPECT_EQ(400, resized.height);

    ASSERT_EQ(S_OK, DXUTToggleFullScreen());
    viewer.Frames(1);
    ASSERT_EQ(0, platform::MenuBarPixels()) << "the menu is detached in full screen";
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    viewer.Key(VK_F12);
    const SavedPicture fullScreen = ReadPicture(Pictures() + "/tavrin 0002.png");
    // The whole screen is the back buffer's, with no strip above it.
    EXPECT_EQ(static_cast<int>(backBuffer->Width), drawableWidth);
    EXPECT_EQ(static_cast<int>(backBuffer->Height), drawableHeight);
    EXPECT_EQ(drawableWidth, fullScreen.width);
    EXPECT_EQ(drawableHeight, fullScreen.height);
    ASSERT_EQ(S_OK, DXUTToggleFullScreen());
}

class PictureWhileLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        // The ring is shown at once, every model arriving in the frames after.
        SetChainLoadWait(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        slow.Release();
        EXPECT_EQ(0, viewer.Exit());
        SetChainLoadWait(std::nullopt);
    }

    booktest::DocumentsFixture documents;
    // Made before the session and ended after it, which waits for the loads.
    SlowModelLoad slow{"airplane.x"};
    ViewerSession viewer;
};

TEST_F(PictureWhileLoadingTest, F12SavesThePictureWhileAModelIsStillOnItsWay)
{
    ASSERT_EQ(S_OK, viewer.Start());
    slow.WaitUntilStarted();
    // Frames enough for the other small models, so that a load that never ends fails the test.
    for (int frame = 0; frame < 20000 && g_nPendingModels > 1; ++frame)
        viewer.Frames(1);
    ASSERT_EQ(1, g_nPendingModels);

    viewer.Key(VK_F12);
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_EQ(viewer.Height(), ReadPicture(documents.programFolder() + "/Pictures/tavrin 0001.png").height);
    EXPECT_EQ(1, g_nPendingModels) << "the picture waited for the load";
}
