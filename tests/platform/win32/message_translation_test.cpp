// Tests of the translation of SDL's events into window messages: numbers and parameter packing of
// mouse, wheel, key and window messages, client coordinates below the menu bar, the capture and the
// menu bar's claim on the mouse, the files of a drop, and the packing helpers themselves.
#include "platform/win32/dropped_files.h"
#include "platform/win32/message_translation.h"
#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using platform::MessageTranslator;
using platform::TranslationContext;
using platform::WindowMessage;

// Translation matches events to the window by this id; the events built below carry it unless a
// case deliberately uses the next number.
constexpr Uint32 kWindowId = 7;
// An invented handle: the tests only compare it with the one in the messages.
HWND const kWindow = reinterpret_cast<HWND>(0x1000);

// With the client area starting at y 20, a pointer at (10, 50) in the window is (10, 30) in client
// coordinates. The screen position is that of the client area's corner, so the same point is (110,
// 250) on the screen, which is what wheel messages carry.
TranslationContext Context()
{
    TranslationContext context;
    context.window = kWindow;
    context.sdlWindowId = kWindowId;
    context.clientTop = 20;
    context.clientWidth = 800;
    context.clientHeight = 600;
    context.screenX = 100;
    context.screenY = 220;
    return context;
}

// The click count picks the message: 2 gives a double-click, while 1 and 3 give a plain press, so
// a fast series alternates as it does on Windows.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1)
{
    SDL_Event event{};
    event.button.type = type;
    event.button.windowID = kWindowId;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// The held buttons travel in the event as an SDL mask, so a move reports MK_LBUTTON even when the
// translator has seen no press.
SDL_Event Motion(int x, int y, Uint32 buttons)
{
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = kWindowId;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = buttons;
    return event;
}

SDL_Event Wheel(float notches, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event event{};
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = kWindowId;
    // The whole-number field loses fractions: 0.5 becomes 0 here, so the half notch can only be
    // seen through preciseY. One notch is 120 units, which makes it 60.
    event.wheel.y = static_cast<Sint32>(notches);
    event.wheel.preciseY = notches;
    event.wheel.direction = direction;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    return event;
}

// Scan code and symbol are given separately because they can disagree: the physical Q key on a
// layout where it types "a" must yield the virtual key 'A' with the scan code of Q, 0x10.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.key.type = type;
    event.key.windowID = kWindowId;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

// No size is filled in, so the 800 by 600 expected for a size change has to come from the
// context's client area.
SDL_Event Window(SDL_WindowEventID id)
{
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.windowID = kWindowId;
    event.window.event = static_cast<Uint8>(id);
    return event;
}

LPARAM KeyBits(UINT scanCode, WORD flags)
{
    // The low word is a repeat count of 1, the scan code starts at bit 16, and the KF_ flags are
    // defined for the high word. The extended right arrow, 0x4D, gives 0x014D0001. The flags are
    // widened before the shift because KF_UP ends up in bit 31.
    return 1 | static_cast<LPARAM>(scanCode << 16) | (static_cast<LPARAM>(flags) << 16);
}

struct PackingCase
{
    const char* what;
    // Held buttons, keys already down and wheel remainders come from earlier events. A left press
    // before a right one, for instance, adds MK_LBUTTON to the right press.
    std::vector<SDL_Event> events; // earlier events set up the translator's memory; the last one is checked
    std::vector<WindowMessage> expected;
    // Capture lifts the bounds check: a move at y 15 is 5 above the client area and arrives as -5,
    // whereas without capture a move over the menu bar gives no message.
    bool captured = false;
    // Stands for an open menu, so the loop below applies it to the keyboard as well as to the
    // mouse.
    bool menuWantsMouse = false;
};

// SDL's modifier state is global to the process and mouse messages read it, so it is cleared on
// both sides of each test; a Shift left set would add MK_SHIFT to the expected values.
class MessageTranslation : public ::testing::Test
{
protected:
    void SetUp() override { SDL_SetModState(KMOD_NONE); }
    void TearDown() override { SDL_SetModState(KMOD_NONE); }
};

TEST_F(MessageTranslation, EventsBecomeMessagesWithThePlatformsPacking)
{
    // The bounds are half-open: (799, 619) maps to the last client pixel (799, 599), while x 800
    // is already outside. The Alt cases depend on history: released alone, Alt gives WM_SYSKEYUP,
    // but after Alt+Enter it gives WM_KEYUP, because another key was used while it was down.
    const PackingCase cases[] = {
        {"left press below the menu bar",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50)},
         {{kWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 30)}}},
        {"left release",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 51)},
         {{kWindow, WM_LBUTTONUP, 0, MAKELPARAM(11, 31)}}},
        {"a finger's press, as SDL derives it",
         {[]
          {
              SDL_Event event = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50);
              // SDL marks mouse events it derives from touch with this id; they have to be
              // translated like those of a real mouse.
              event.button.which = SDL_TOUCH_MOUSEID;
              return event;
          }()},
         {{kWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 30)}}},
        {"second click of a series",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50, 2)},
         {{kWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 30)}}},
        {"third click is a press again",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50, 3)},
         {{kWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 30)}}},
        {"right press while left is held",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 50)},
         {{kWindow, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(10, 30)}}},
        {"right double-click",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 20, 2)},
         {{kWindow, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(0, 0)}}},
        {"middle press",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 25)},
         {{kWindow, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5)}}},
        {"second X button",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 5, 25)},
         {{kWindow, WM_XBUTTONDOWN, MK_XBUTTON2 | (WPARAM{XBUTTON2} << 16), MAKELPARAM(5, 5)}}},
        {"move with the left button held",
         {Motion(799, 619, SDL_BUTTON_LMASK)},
         {{kWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(799, 599)}}},
        {"move over the menu bar", {Motion(30, 10, 0)}, {}},
        {"move right of the client area", {Motion(800, 100, 0)}, {}},
        {"captured move over the menu bar",
         {Motion(30, 15, SDL_BUTTON_LMASK)},
         {{kWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, -5)}},
         true},
        {"captured release left of the window",
         {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -40, 100)},
         {{kWindow, WM_LBUTTONUP, 0, MAKELPARAM(-40, 80)}},
         true},
        {"press while a menu is open",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50)},
         {},
         false,
         true},
        {"wheel away from the user",
         {Wheel(1.f, 10, 50)},
         {{kWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(110, 250)}}},
        {"wheel towards the user with the left button held",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50), Wheel(-2.f, 10, 50)},
         {{kWindow, WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, -240), MAKELPARAM(110, 250)}}},
        {"flipped wheel",
         {Wheel(1.f, 10, 50, SDL_MOUSEWHEEL_FLIPPED)},
         {{kWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(110, 250)}}},
        {"a fine-grained wheel sends part of a notch",
         {Wheel(0.5f, 10, 50)},
         {{kWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), MAKELPARAM(110, 250)}}},
        {"what is below one unit waits for the next turn",
         {Wheel(0.004f, 10, 50), Wheel(0.005f, 10, 50)},
         {{kWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, 1), MAKELPARAM(110, 250)}}},
        {"wheel while a menu is open", {Wheel(1.f, 10, 50)}, {}, false, true},
        {"right arrow down",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT)},
         {{kWindow, WM_KEYDOWN, VK_RIGHT, KeyBits(0x4D, KF_EXTENDED)}}},
        {"right arrow auto-repeat",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT),
          Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 1)},
         {{kWindow, WM_KEYDOWN, VK_RIGHT, KeyBits(0x4D, KF_EXTENDED | KF_REPEAT)}}},
        {"right arrow up",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT), Key(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT)},
         {{kWindow, WM_KEYUP, VK_RIGHT, KeyBits(0x4D, KF_EXTENDED | KF_REPEAT | KF_UP)}}},
        {"letters follow the layout",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_a)},
         {{kWindow, WM_KEYDOWN, 'A', KeyBits(0x10, 0)}}},
        {"F1",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1)},
         {{kWindow, WM_KEYDOWN, VK_F1, KeyBits(0x3B, 0)}}},
        {"Alt alone",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)},
         {{kWindow, WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38, KF_ALTDOWN)}}},
        {"Enter with Alt",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
          Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)},
         {{kWindow, WM_SYSKEYDOWN, VK_RETURN, KeyBits(0x1C, KF_ALTDOWN)}}},
        {"Alt released after Enter",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
          Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
          Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE)},
         {{kWindow, WM_KEYUP, VK_MENU, KeyBits(0x38, KF_REPEAT | KF_UP)}}},
        {"Alt released alone",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
          Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT)},
         {{kWindow, WM_SYSKEYUP, VK_MENU, KeyBits(0x38, KF_REPEAT | KF_UP)}}},
        {"F10 is a system key",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10)},
         {{kWindow, WM_SYSKEYDOWN, VK_F10, KeyBits(0x44, 0)}}},
        {"right Ctrl",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL)},
         {{kWindow, WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D, KF_EXTENDED)}}},
        {"key of another window",
         {[]
          {
              SDL_Event event = Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
              event.key.windowID = kWindowId + 1;
              return event;
          }()},
         {}},
        {"key while a menu is open", {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {}, false, true},
        {"size change",
         {Window(SDL_WINDOWEVENT_SIZE_CHANGED)},
         {{kWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}}},
        {"minimised", {Window(SDL_WINDOWEVENT_MINIMIZED)}, {{kWindow, WM_SIZE, SIZE_MINIMIZED, 0}}},
        {"close box", {Window(SDL_WINDOWEVENT_CLOSE)}, {{kWindow, WM_CLOSE, 0, 0}}},
    };
    for (const PackingCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new translator for each case keeps held buttons and wheel remainders of one row from
        // leaking into the next.
        MessageTranslator translator;
        TranslationContext context = Context();
        context.captured = c.captured;
        context.menuWantsMouse = c.menuWantsMouse;
        context.menuHasKeyboard = c.menuWantsMouse;
        std::vector<WindowMessage> messages;
        for (const SDL_Event& event : c.events)
        {
            // Only the last event's messages are kept. For the tiny wheel turns, 0.004 notch is
            // 0.48 units and sends nothing; 0.005 more brings the sum to 1.08, so the second event
            // sends 1.
            messages.clear();
            translator.Translate(event, context, messages);
        }
        // This has to stop the test on a mismatch, since the loop below indexes both lists by the
        // same position.
        ASSERT_EQ(c.expected.size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            // The fields are compared one at a time so that a failure shows which part of the
            // packing is wrong.
            EXPECT_EQ(c.expected[i].window, messages[i].window);
            EXPECT_EQ(c.expected[i].message, messages[i].message);
            EXPECT_EQ(c.expected[i].wParam, messages[i].wParam);
            EXPECT_EQ(c.expected[i].lParam, messages[i].lParam);
        }
    }
}

TEST_F(MessageTranslation, ShiftAndCtrlAreReportedInMouseKeyState)
{
    // A motion event carries no modifiers, so they must be read from SDL's global state. One left
    // and one right key are set to show that both sides map to the same flags.
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL));
    MessageTranslator translator;
    std::vector<WindowMessage> messages;
    translator.Translate(Motion(10, 30, 0), Context(), messages);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(MK_SHIFT | MK_CONTROL, messages[0].wParam);
}

TEST_F(MessageTranslation, HighDensityPointsBecomeRealPixels)
{
    TranslationContext context = Context();
    context.pixelsPerPoint = 2.f;
    // The client top is in pixels, so scaling comes before subtracting: y 70 becomes 140, less 40
    // is 100. Subtracting first would give 60.
    context.clientTop = 40;
    MessageTranslator translator;
    std::vector<WindowMessage> messages;
    translator.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 70), context, messages);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(200, GET_X_LPARAM(messages[0].lParam));
    EXPECT_EQ(100, GET_Y_LPARAM(messages[0].lParam));
}

SDL_Event Drop(Uint32 type, const char* file = nullptr, Uint32 windowId = kWindowId)
{
    SDL_Event event{};
    event.drop.type = type;
    event.drop.windowID = windowId;
    // The cast only satisfies SDL's non-const field. The names are string literals here, so
    // translating a drop must neither write to them nor free them.
    event.drop.file = const_cast<char*>(file);
    return event;
}

// The files of every WM_DROPFILES among `messages`, each drop freed once read.
std::vector<std::vector<std::u16string>> DroppedFiles(const std::vector<WindowMessage>& messages)
{
    std::vector<std::vector<std::u16string>> drops;
    for (const WindowMessage& message : messages)
    {
        if (message.message != WM_DROPFILES)
            continue;
        // The message carries the drop's handle in wParam, and whoever receives the message has to
        // release it.
        const HDROP drop = reinterpret_cast<HDROP>(message.wParam);
        std::vector<std::u16string> files;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        for (UINT i = 0; i < DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0); ++i)
        {
            // Without a buffer the call returns the length without the terminator. The string is
            // made that long, and the second call is offered one more for the terminator, which
            // falls on the string's own.
            std::u16string file(DragQueryFileW(drop, i, nullptr, 0), u'\0');
            EXPECT_EQ(file.size(), DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size() + 1)));
            files.push_back(file);
        }
        // Finishing the drop invalidates the handle, so a list of messages can be read by this
        // function only once.
        DragFinish(drop);
        EXPECT_EQ(0u, DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0)) << "a finished drop still answers";
        drops.push_back(files);
    }
    return drops;
}

TEST_F(MessageTranslation, TheFilesOfOneDropArriveInOneMessageToAWindowThatAcceptsThem)
{
    MessageTranslator translator;
    TranslationContext context = Context();
    context.acceptsFiles = true;
    std::vector<WindowMessage> messages;
    // The first drop spans begin to complete and yields one message with two files, its text item
    // ignored. The file outside any begin and complete makes a message of its own. The other
    // window's file and the drop without files make none, which leaves two.
    for (const SDL_Event& event :
         {Drop(SDL_DROPBEGIN), Drop(SDL_DROPFILE, "/m/a.x"), Drop(SDL_DROPTEXT, "text"),
          Drop(SDL_DROPFILE, "/m/Grüne Dinge"), Drop(SDL_DROPCOMPLETE), Drop(SDL_DROPFILE, "/m/alone.trvx"),
          Drop(SDL_DROPFILE, "/m/other", kWindowId + 1), Drop(SDL_DROPBEGIN), Drop(SDL_DROPCOMPLETE)})
        translator.Translate(event, context, messages);
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(kWindow, messages[0].window);
    EXPECT_EQ(0, messages[0].lParam);
    const std::vector<std::vector<std::u16string>> expected = {{u"/m/a.x", u"/m/Grüne Dinge"},
                                                               {u"/m/alone.trvx"}};
    // The expected names also check the conversion of SDL's UTF-8 paths to UTF-16, through the
    // umlaut in the second one.
    EXPECT_EQ(expected, DroppedFiles(messages));

    // A window that does not accept files gets nothing.
    context.acceptsFiles = false;
    messages.clear();
    for (const SDL_Event& event : {Drop(SDL_DROPBEGIN), Drop(SDL_DROPFILE, "/m/a.x"), Drop(SDL_DROPCOMPLETE)})
        translator.Translate(event, context, messages);
    EXPECT_TRUE(messages.empty());
}

TEST(DroppedFiles, QueriesCutToTheBufferAndBadHandlesAnswerNothing)
{
    const HDROP drop = platform::MakeDrop({u"/a/long name.x"});
    WCHAR buffer[6] = {};
    EXPECT_EQ(14u, DragQueryFileW(drop, 0, nullptr, 0));
    // As with prompts, the size includes the terminator: 6 leaves room for 5 of the 14 characters.
    // An index past the last file answers 0.
    EXPECT_EQ(5u, DragQueryFileW(drop, 0, buffer, 6));
    EXPECT_EQ(std::u16string(u"/a/lo"), std::u16string(buffer));
    EXPECT_EQ(0u, DragQueryFileW(drop, 1, buffer, 6));
    DragFinish(drop);
    // Finishing a drop twice has to be harmless, and the finished handle must answer like a null
    // one, with 0 files.
    DragFinish(drop);
    EXPECT_EQ(0u, DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0));
    EXPECT_EQ(0u, DragQueryFileW(nullptr, 0xFFFFFFFFu, nullptr, 0));
}

TEST(MessagePacking, HelpersReadSignedCoordinatesAndWheelDeltas)
{
    // Each coordinate is a signed 16-bit half: -5 is stored as 0xFFFB and must be widened with its
    // sign, or a captured move above the client area would read as 65531.
    EXPECT_EQ(-5, GET_Y_LPARAM(MAKELPARAM(10, -5)));
    EXPECT_EQ(10, GET_X_LPARAM(MAKELPARAM(10, -5)));
    EXPECT_EQ(-32768, GET_X_LPARAM(MAKELPARAM(-32768, 0)));
    EXPECT_EQ(-120, GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(MK_CONTROL, -120)));
    EXPECT_EQ(MK_CONTROL, GET_KEYSTATE_WPARAM(MAKEWPARAM(MK_CONTROL, -120)));
    // A delta sign-extended through the upper bits reads the same as a packed one.
    const WPARAM signExtended = static_cast<WPARAM>(static_cast<std::intptr_t>(-120) << 16);
    // The delta is taken from bits 16 to 31 alone, so the ones that the sign extension leaves
    // above them do not matter.
    EXPECT_EQ(-120, GET_WHEEL_DELTA_WPARAM(signExtended));
    EXPECT_EQ(0x1234u, LOWORD(0xABCD1234u));
    EXPECT_EQ(0xABCDu, HIWORD(0xABCD1234u));
    // Command ids are unsigned: 40029 is above 32767 and would turn into -25507 if the low word
    // were read as signed.
    EXPECT_EQ(40029u, LOWORD(MAKEWPARAM(40029, 1)));
}

} // namespace
