// Tests of the Windows-style user calls: posting and sending to live and destroyed windows, the
// default processing, mouse capture and its WM_CAPTURECHANGED notices, message boxes through the
// presenter hook, the Ctrl key state, screen metrics, the module's path and the program's icon.
#include "platform/win32/message_box.h"
#include "platform/win32/program_icon.h"
#include "platform/win32/win_user.h"
#include "platform/win32/window_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Drives the Win32-style calls through two registered windows that share one recording procedure.
// A message sent to a window runs that procedure at once and lands in g_received, while a posted
// one waits in the platform's queue until TakeAll drains it, so the tests can tell the two routes
// apart. The record, the queue, the capture, the presenter and SDL's modifier state all outlive a
// single test, so SetUp and TearDown reset them around each WindowCalls test. The SystemCalls
// tests need no window and use no fixture.
struct Received
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Both windows write here, so an index gives the order of arrival across them, and the window
// field tells who received the message.
std::vector<Received> g_received;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before any processing: the default processing can call this procedure again, and
    // the nested message must come after the one that caused it, as WM_DESTROY does after
    // WM_CLOSE.
    g_received.push_back({window, message, wParam, lParam});
    // Answers with a value derived from wParam, so a test can see that SendMessageW hands back the
    // procedure's own result.
    if (message == WM_USER)
        return static_cast<LRESULT>(wParam * 2);
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_received.clear();
        first_.procedure = RecordingProcedure;
        second_.procedure = RecordingProcedure;
        // The procedures are set before registration, so neither window is known to the platform
        // without one.
        platform::RegisterWindow(&first_);
        platform::RegisterWindow(&second_);
    }
    void TearDown() override
    {
        platform::ClearMessageState();
        // The windows are members of the fixture and die with it, so the registry must let go of
        // their addresses here. A test may already have destroyed first_ by then.
        platform::UnregisterWindow(&first_);
        platform::UnregisterWindow(&second_);
        // The tests' presenters hold a reference to a local vector; left installed, one would
        // write to a dead object at the next message box.
        platform::SetMessageBoxPresenter({});
        SDL_SetModState(KMOD_NONE);
    }

    // Removes what it returns, so a second call yields only messages posted since the first.
    std::vector<platform::WindowMessage> TakeAll()
    {
        std::vector<platform::WindowMessage> messages;
        platform::WindowMessage message;
        while (platform::TakePostedMessage(message))
            messages.push_back(message);
        return messages;
    }

    PlatformWindow first_;
    PlatformWindow second_;
};

TEST_F(WindowCalls, PostedMessagesQueueInOrderAndSentOnesRunAtOnce)
{
    // 40034 fits in the low 16-bit word, so the packed parameter carries it whole.
    EXPECT_TRUE(PostMessageW(&first_, WM_COMMAND, MAKEWPARAM(40034, 0), 0));
    PostQuitMessage(3);
    // Neither posting nor PostQuitMessage may run the procedure; both only queue.
    EXPECT_TRUE(g_received.empty());
    // The procedure doubles 21 to 42, and it runs although two older messages are still queued.
    EXPECT_EQ(42, SendMessageW(&first_, WM_USER, 21, 0));
    ASSERT_EQ(1u, g_received.size());

    const auto queued = TakeAll();
    ASSERT_EQ(2u, queued.size());
    EXPECT_EQ(WM_COMMAND, queued[0].message);
    EXPECT_EQ(&first_, queued[0].window);
    EXPECT_EQ(MAKEWPARAM(40034, 0), queued[0].wParam);
    EXPECT_EQ(WM_QUIT, queued[1].message);
    // The quit message belongs to no window and carries the exit code, 3, in wParam.
    EXPECT_EQ(nullptr, queued[1].window);
    EXPECT_EQ(3u, queued[1].wParam);
}

TEST_F(WindowCalls, DestroyedAndUnknownWindowsReceiveNothing)
{
    // Queued while the window is still alive, so that its destruction has something to discard.
    PostMessageW(&first_, WM_USER, 1, 0);
    EXPECT_EQ(0, SendMessageW(&first_, WM_CLOSE, 0, 0)); // the default processing destroys it
    ASSERT_EQ(2u, g_received.size());
    EXPECT_EQ(WM_CLOSE, g_received[0].message);
    EXPECT_EQ(WM_DESTROY, g_received[1].message);
    EXPECT_FALSE(IsWindow(&first_));
    EXPECT_TRUE(IsWindow(&second_));
    // From here on the pointer still refers to a live C++ object, but the window is gone: posting
    // and destroying report failure and sending yields 0 without running the procedure.
    EXPECT_FALSE(PostMessageW(&first_, WM_USER, 2, 0));
    EXPECT_EQ(0, SendMessageW(&first_, WM_USER, 2, 0));
    EXPECT_FALSE(DestroyWindow(&first_));
    EXPECT_TRUE(TakeAll().empty()) << "a message queued for the destroyed window survived";

    // Has a working procedure but was never registered, which shows that registration, not the
    // pointer or the procedure, decides who receives messages.
    PlatformWindow unknown;
    unknown.procedure = RecordingProcedure;
    EXPECT_FALSE(PostMessageW(&unknown, WM_USER, 3, 0));
    EXPECT_EQ(0, SendMessageW(&unknown, WM_USER, 3, 0));
    // Still the WM_CLOSE and WM_DESTROY from above: none of the refused calls reached the
    // procedure.
    EXPECT_EQ(2u, g_received.size());
}

TEST_F(WindowCalls, CaptureChangesAreAnnouncedToTheWindowLosingIt)
{
    // SetCapture returns the previous holder. With none there is nobody to notify, so the record
    // stays empty.
    EXPECT_EQ(nullptr, SetCapture(&first_));
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(&first_, GetCapture());

    EXPECT_EQ(&first_, SetCapture(&first_)); // taken again: the holder hears of itself
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(WM_CAPTURECHANGED, g_received[0].message);
    EXPECT_EQ(reinterpret_cast<LPARAM>(&first_), g_received[0].lParam);

    EXPECT_EQ(&first_, SetCapture(&second_));
    ASSERT_EQ(2u, g_received.size());
    EXPECT_EQ(&first_, g_received[1].window);
    // The notice goes to the window losing the capture, and its lParam names the one gaining it.
    EXPECT_EQ(reinterpret_cast<LPARAM>(&second_), g_received[1].lParam);

    EXPECT_TRUE(ReleaseCapture());
    ASSERT_EQ(3u, g_received.size());
    EXPECT_EQ(&second_, g_received[2].window);
    EXPECT_EQ(WM_CAPTURECHANGED, g_received[2].message);
    // Nobody gains the capture on a release, so lParam is 0.
    EXPECT_EQ(0, g_received[2].lParam);
    EXPECT_EQ(nullptr, GetCapture());
    // Releasing with no holder still succeeds, but sends no further notice.
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(3u, g_received.size());
}

TEST_F(WindowCalls, MessageBoxReachesThePresenterAndTakesTheCapture)
{
    std::vector<platform::MessageBoxRequest> shown;
    platform::SetMessageBoxPresenter(
        [&shown](const platform::MessageBoxRequest& request)
        {
            shown.push_back(request);
            // An answer other than the usual OK, so the check below proves that the presenter's
            // return value comes back from MessageBoxW.
            return IDNO;
        });
    // Gives the message box a capture to take away, which the notice recorded below confirms.
    SetCapture(&first_);
    EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"Replace it?", u"Caption", MB_YESNO | MB_ICONQUESTION));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(std::u16string(u"Replace it?"), shown[0].text);
    EXPECT_EQ(std::u16string(u"Caption"), shown[0].caption);
    EXPECT_EQ(MB_YESNO | MB_ICONQUESTION, shown[0].type);
    EXPECT_EQ(nullptr, GetCapture());
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(WM_CAPTURECHANGED, g_received[0].message);
}

TEST_F(WindowCalls, AMessageBoxWithoutACaptionIsGivenOne)
{
    std::vector<platform::MessageBoxRequest> shown;
    platform::SetMessageBoxPresenter(
        [&shown](const platform::MessageBoxRequest& request)
        {
            shown.push_back(request);
            return IDOK;
        });
    // A null caption and an empty one must be treated alike. The cast gives both list elements the
    // same pointer type.
    for (const char16_t* missing : {static_cast<const char16_t*>(nullptr), u""})
    {
        shown.clear();
        MessageBoxW(nullptr, u"Text", missing, MB_OK);
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(std::u16string(u"Error"), shown[0].caption);
    }
}

TEST_F(WindowCalls, CtrlKeyStateIsReadAtTheMomentOfTheCall)
{
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(0, GetKeyState(static_cast<int>(VK_CONTROL)));
    SDL_SetModState(KMOD_LCTRL);
    // A held key sets the top bit of the 16-bit state, which makes it negative. Left Ctrl counts
    // for the general Ctrl key and its own code, but not for right Ctrl.
    EXPECT_LT(GetKeyState(static_cast<int>(VK_CONTROL)), 0);
    EXPECT_LT(GetKeyState(static_cast<int>(VK_LCONTROL)), 0);
    EXPECT_EQ(0, GetKeyState(static_cast<int>(VK_RCONTROL)));
    EXPECT_EQ(0, GetKeyState(static_cast<int>(VK_SHIFT)));
    SDL_SetModState(KMOD_CAPS);
    // Caps Lock that is switched on but not held sets only the lowest bit, the toggle, hence
    // exactly 1.
    EXPECT_EQ(1, GetKeyState(static_cast<int>(VK_CAPITAL)));
    // A code beyond the 256 virtual keys reads as not pressed.
    EXPECT_EQ(0, GetKeyState(0x1FF));
}

TEST(SystemCalls, ScreenMetricsAreThePrimaryDisplaysSize)
{
    // SDL's own answer is the expected value; the subsystem is then shut again so that the calls
    // below have to manage without it.
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
    SDL_DisplayMode mode{};
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &mode));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Asked without SDL running, too.
    EXPECT_EQ(mode.w, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(mode.h, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(0, GetSystemMetrics(12345));
}

TEST(SystemCalls, ModulePathIsTheExecutablesAndIsCutToTheBuffer)
{
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::u16string full(path, length);
    EXPECT_EQ(u'/', full.front());
    // Depends on the name of the test executable: renaming that target means changing this text.
    EXPECT_NE(std::u16string::npos, full.find(u"win32_window_calls_test"));
    EXPECT_EQ(length, GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH));

    WCHAR small[6];
    // Filled with a marker so that a write beyond the stated size shows in the last element.
    std::fill(std::begin(small), std::end(small), u'#');
    // A path that does not fit returns the buffer size, 5, and leaves four characters and a
    // terminator.
    EXPECT_EQ(5u, GetModuleFileNameW(nullptr, small, 5));
    EXPECT_EQ(full.substr(0, 4), std::u16string(small, 4));
    EXPECT_EQ(0, small[4]);
    EXPECT_EQ(u'#', small[5]) << "wrote past the buffer";
    EXPECT_EQ(0u, GetModuleFileNameW(nullptr, small, 0));
    EXPECT_EQ(nullptr, GetModuleHandleW(u"other.dll"));
}

TEST(SystemCalls, IconOneIsTheProgramsOwnPicture)
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    const HICON icon = LoadIconW(module, MAKEINTRESOURCEW(1));
    ASSERT_NE(nullptr, icon);
    // Loading twice gives the same handle, so callers may compare handles.
    EXPECT_EQ(icon, LoadIconW(module, MAKEINTRESOURCEW(1)));
    EXPECT_EQ(nullptr, LoadIconW(module, MAKEINTRESOURCEW(2)));
    EXPECT_EQ(nullptr, LoadIconW(module, u"named"));
    // The address of a local serves as a module handle that cannot be the program's own.
    EXPECT_EQ(nullptr, LoadIconW(reinterpret_cast<HINSTANCE>(&module), MAKEINTRESOURCEW(1)));

    SDL_Surface* picture = platform::IconSurface(icon);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(32, picture->w);
    EXPECT_EQ(32, picture->h);
    // Steps by pitch from row to row, since rows may be padded, and reads the fourth byte of each
    // four-byte pixel as its alpha.
    const auto alphaAt = [picture](int x, int y)
    { return static_cast<const Uint8*>(picture->pixels)[y * picture->pitch + x * 4 + 3]; };
    EXPECT_EQ(255, alphaAt(16, 16)); // the disc
    EXPECT_EQ(0, alphaAt(0, 0));     // the corners stay clear
    EXPECT_EQ(nullptr, platform::IconSurface(reinterpret_cast<HICON>(&module)));
}

} // namespace
