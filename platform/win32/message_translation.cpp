// This file contains the translation of SDL's events into window messages with the platform's
// numbers and parameter packing. It keeps only the key, button and wheel memory of its
// MessageTranslator; the events themselves are read, never changed.
#include "platform/win32/message_translation.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/dropped_files.h"
#include "platform/win32/key_codes.h"
#include "platform/win32/win_messages.h"

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{

// A mouse position in client pixels. The coordinates stay meaningful when `inside` is false, even
// negative, because a window holding the capture still receives them.
struct ClientPoint
{
    int x = 0;
    int y = 0;
    bool inside = false;
};

ClientPoint ToClient(Sint32 x, Sint32 y, const TranslationContext& context)
{
    ClientPoint point;
    // Flooring, not truncating, keeps a point just left of the window outside: -0.5 becomes -1,
    // where a plain cast would give 0 and count as inside.
    point.x = static_cast<int>(std::floor(static_cast<float>(x) * context.pixelsPerPoint));
    point.y =
        static_cast<int>(std::floor(static_cast<float>(y) * context.pixelsPerPoint)) - context.clientTop;
    point.inside =
        point.x >= 0 && point.y >= 0 && point.x < context.clientWidth && point.y < context.clientHeight;
    return point;
}

// Coordinates travel as signed 16-bit values.
LPARAM PackPoint(int x, int y)
{
    // Clamping comes before the narrowing, so 40000 becomes 32767 instead of wrapping to -25536.
    const auto clamp16 = [](int value)
    { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); };
    return MAKELPARAM(clamp16(x), clamp16(y));
}

// A point outside the client area, or one the menu bar claims, reaches the window only while it
// holds the capture, as on the platform.
bool MouseReachesWindow(const ClientPoint& point, const TranslationContext& context)
{
    return context.captured || (point.inside && !context.menuWantsMouse);
}

Uint32 ButtonMask(Uint8 button)
{
    // SDL_BUTTON shifts by the number less one, so the range check keeps the shift between 0 and
    // 31; other numbers give an empty mask.
    return (button >= 1 && button <= 32) ? SDL_BUTTON(button) : 0u;
}

struct ButtonMessages
{
    UINT down;
    UINT up;
    UINT doubleClick;
    WORD xButton;
};

// On false `messages` is left as it was, and the caller sends nothing for that button.
bool MessagesOf(Uint8 button, ButtonMessages& messages)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        messages = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0};
        return true;
    case SDL_BUTTON_RIGHT:
        messages = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0};
        return true;
    case SDL_BUTTON_MIDDLE:
        messages = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0};
        return true;
    case SDL_BUTTON_X1:
        // Both X buttons share the same three messages; only the xButton value, sent in the high
        // word of wParam, tells them apart.
        messages = {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1};
        return true;
    case SDL_BUTTON_X2:
        messages = {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2};
        return true;
    default:
        return false;
    }
}

// Whole notches of `amount` (in notches) plus what earlier events left, in WHEEL_DELTA units.
int TakeWheelDelta(float amount, float& remainder)
{
    // The remainder is in wheel units, not notches. With 120 units to a notch, an amount of 0.0625
    // gives 7.5: 7 is returned and 0.5 kept, and the same amount again makes 8.
    const float total = amount * static_cast<float>(WHEEL_DELTA) + remainder;
    // Truncating toward zero gives the remainder the sign of the turn: -7.5 sends -7 and keeps
    // -0.5.
    const float whole = std::trunc(total);
    remainder = total - whole;
    return static_cast<int>(std::clamp(whole, -32768.f, 32767.f));
}

// Minimized is tested first, so it wins when a window carries both flags. A null window counts as
// restored.
WPARAM SizeKind(SDL_Window* window)
{
    const Uint32 flags = window ? SDL_GetWindowFlags(window) : 0u;
    if (flags & SDL_WINDOW_MINIMIZED)
        return SIZE_MINIMIZED;
    if (flags & SDL_WINDOW_MAXIMIZED)
        return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

} // namespace

// Mouse buttons come from the remembered mask, so callers update buttons_ before asking; Shift and
// Ctrl are read from SDL at the moment of translation.
WPARAM MessageTranslator::MouseKeyState() const
{
    WPARAM state = 0;
    if (buttons_ & SDL_BUTTON_LMASK)
        state |= MK_LBUTTON;
    if (buttons_ & SDL_BUTTON_RMASK)
        state |= MK_RBUTTON;
    if (buttons_ & SDL_BUTTON_MMASK)
        state |= MK_MBUTTON;
    if (buttons_ & SDL_BUTTON_X1MASK)
        state |= MK_XBUTTON1;
    if (buttons_ & SDL_BUTTON_X2MASK)
        state |= MK_XBUTTON2;
    const SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_SHIFT)
        state |= MK_SHIFT;
    if (mods & KMOD_CTRL)
        state |= MK_CONTROL;
    return state;
}

// A drop in progress is left alone: dropping_ and dropped_ keep their values, so losing the focus
// halfway does not lose files already gathered.
void MessageTranslator::Reset()
{
    keysDown_.fill(false);
    altAlone_ = false;
    buttons_ = 0;
    wheelRemainder_ = 0.f;
    horizontalWheelRemainder_ = 0.f;
}

void MessageTranslator::TranslateKey(const SDL_KeyboardEvent& key, const TranslationContext& context,
                                     std::vector<WindowMessage>& out)
{
    const bool down = key.type == SDL_KEYDOWN;
    const VirtualKey vk = VirtualKeyFromSdl(key.keysym);
    const auto scancode = static_cast<std::size_t>(key.keysym.scancode);
    // The old state must be read before the next statement overwrites it. The bounds check guards
    // the array against a scancode beyond its end.
    const bool wasDown = scancode < keysDown_.size() && keysDown_[scancode];
    if (scancode < keysDown_.size())
        keysDown_[scancode] = down;
    // The key's state is already recorded here, so a key without a virtual key code is tracked but
    // sends nothing.
    if (vk.code == 0)
        return;

    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // With Ctrl held, Alt acts as part of AltGr and the keys stay ordinary keys.
    bool system = (alt && !ctrl) || vk.code == VK_F10;
    // Alt pressed and released alone ends in WM_SYSKEYUP. With another key pressed in between,
    // altAlone_ is cleared and the release of Alt is a WM_KEYUP.
    if (vk.code == VK_MENU)
    {
        // Auto-repeat of a held Alt must not set the flag again, or it would undo the clearing by
        // another key.
        if (down && !wasDown)
            altAlone_ = true;
        // Alt released after another key was pressed with it ends as an ordinary key-up.
        system = down || altAlone_;
        if (!down)
            altAlone_ = false;
    }
    else if (down)
        altAlone_ = false;

    // The low word is a repeat count of 1 and the scan code fills bits 16 to 23: scan code 0x1E
    // gives 0x001E0001.
    LPARAM lParam = 1 | static_cast<LPARAM>((vk.scanCode & 0xFFu) << 16);
    if (vk.extended)
        lParam |= LPARAM{KF_EXTENDED} << 16;
    if (alt && system)
        lParam |= LPARAM{KF_ALTDOWN} << 16;
    // This bit says the key was down before the message, so a release always has it. key.repeat
    // covers a held key whose memory was cleared by Reset or by an open menu.
    if (!down || wasDown || key.repeat)
        lParam |= LPARAM{KF_REPEAT} << 16;
    // Releasing an ordinary key with scan code 0x1E thus ends with 0xC01E0001 in the low 32 bits.
    if (!down)
        lParam |= LPARAM{KF_UP} << 16;

    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back({context.window, message, static_cast<WPARAM>(vk.code), lParam});
}

void MessageTranslator::TranslateButton(const SDL_MouseButtonEvent& button, const TranslationContext& context,
                                        std::vector<WindowMessage>& out)
{
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // The mask is updated before any early return, so a press on the menu bar or outside the
    // client area still shows in the key state of later messages.
    if (down)
        buttons_ |= ButtonMask(button.button);
    else
        buttons_ &= ~ButtonMask(button.button);

    ButtonMessages messages{};
    if (!MessagesOf(button.button, messages))
        return;
    const ClientPoint point = ToClient(button.x, button.y, context);
    if (!MouseReachesWindow(point, context))
        return;
    // Every second click of a series is the double-click; a third click is a new press.
    const UINT message =
        !down ? messages.up : (button.clicks % 2 == 0 ? messages.doubleClick : messages.down);
    // Since the mask is already updated, a left press carries MK_LBUTTON and its release does not.
    const WPARAM wParam = MouseKeyState() | (static_cast<WPARAM>(messages.xButton) << 16);
    out.push_back({context.window, message, wParam, PackPoint(point.x, point.y)});
}

void MessageTranslator::TranslateWheel(const SDL_MouseWheelEvent& wheel, const TranslationContext& context,
                                       std::vector<WindowMessage>& out)
{
    const ClientPoint point = ToClient(wheel.mouseX, wheel.mouseY, context);
    // Unlike clicks, wheel turns are not tested against the client area; only an open menu without
    // capture holds them back.
    if (context.menuWantsMouse && !context.captured)
        return;
    // SDL negates the amounts of a flipped wheel, so they are turned back here.
    const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
    // The wheel messages carry the cursor in screen coordinates, unlike the other mouse messages.
    const LPARAM where = PackPoint(context.screenX + point.x, context.screenY + point.y);
    if (wheel.preciseY != 0.f)
    {
        const int delta = TakeWheelDelta(wheel.preciseY * flip, wheelRemainder_);
        // A turn too small for one unit sends nothing, but its fraction waits in the remainder for
        // the next event.
        if (delta != 0)
            out.push_back({context.window, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeyState(), delta), where});
    }
    if (wheel.preciseX != 0.f)
    {
        const int delta = TakeWheelDelta(wheel.preciseX * flip, horizontalWheelRemainder_);
        if (delta != 0)
            out.push_back({context.window, WM_MOUSEHWHEEL, MAKEWPARAM(MouseKeyState(), delta), where});
    }
}

// SDL brackets the files of one drop with a begin and a complete event; a file that arrives
// outside them is a drop of its own.
void MessageTranslator::TranslateDrop(const SDL_DropEvent& drop, const TranslationContext& context,
                                      std::vector<WindowMessage>& out)
{
    // Window id 0 marks a drop tied to no window, which is accepted here.
    if (drop.windowID != 0 && drop.windowID != context.sdlWindowId)
        return;
    if (drop.type == SDL_DROPBEGIN)
    {
        dropping_ = true;
        // Discards names left from a drop whose complete event never came.
        dropped_.clear();
        return;
    }
    if (drop.type == SDL_DROPFILE && drop.file)
        dropped_.push_back(Utf8ToWide(drop.file));
    // Files inside the brackets wait for the complete event, so begin, two files and complete give
    // one message with two names. A file without a begin falls through and is sent at once.
    if ((drop.type == SDL_DROPFILE && dropping_) || drop.type == SDL_DROPTEXT)
        return;
    dropping_ = false;
    std::vector<std::u16string> files = std::move(dropped_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    dropped_.clear();
    // The check follows the cleanup, so a refused drop leaves no names for the next one.
    if (files.empty() || !context.acceptsFiles)
        return;
    out.push_back({context.window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(std::move(files))), 0});
}

void MessageTranslator::Translate(const SDL_Event& event, const TranslationContext& context,
                                  std::vector<WindowMessage>& out)
{
    switch (event.type)
    {
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        TranslateDrop(event.drop, context, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.windowID != 0 && event.key.windowID != context.sdlWindowId)
            break;
        if (context.menuHasKeyboard)
        {
            // The menu takes the keys, but a key released after the menu closes still comes up.
            const auto scancode = static_cast<std::size_t>(event.key.keysym.scancode);
            // A press swallowed by the menu leaves no down mark, so the next press reaching
            // TranslateKey is not taken for a repeat on its account.
            if (event.type == SDL_KEYDOWN && scancode < keysDown_.size())
                keysDown_[scancode] = false;
            break;
        }
        TranslateKey(event.key, context, out);
        break;
    case SDL_MOUSEMOTION:
    {
        if (event.motion.windowID != context.sdlWindowId)
            break;
        // Motion events carry the full button state, so this replaces the mask and corrects it if
        // a press or release went unseen.
        buttons_ = event.motion.state;
        const ClientPoint point = ToClient(event.motion.x, event.motion.y, context);
        if (MouseReachesWindow(point, context))
            out.push_back({context.window, WM_MOUSEMOVE, MouseKeyState(), PackPoint(point.x, point.y)});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == context.sdlWindowId)
            TranslateButton(event.button, context, out);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.windowID == context.sdlWindowId)
            TranslateWheel(event.wheel, context, out);
        break;
    case SDL_WINDOWEVENT:
    {
        if (event.window.windowID != context.sdlWindowId)
            break;
        // The size comes from the context, in pixels and without the menu bar, not from the
        // event's own data.
        const LPARAM size = MAKELPARAM(context.clientWidth, context.clientHeight);
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // The kind is read from the window's current flags rather than from the event, so all
            // three cases share this code.
            out.push_back(
                {context.window, WM_SIZE, SizeKind(SDL_GetWindowFromID(context.sdlWindowId)), size});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.push_back({context.window, WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back({context.window, WM_CLOSE, 0, 0});
            break;
        // Keys and buttons released while another window has the focus may never be reported here;
        // without the reset they would stay marked as down.
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Reset();
            break;
        default:
            break;
        }
        break;
    }
    // Quitting arrives as an ordinary close request, so the window procedure handles it like the
    // close box.
    case SDL_QUIT:
        out.push_back({context.window, WM_CLOSE, 0, 0});
        break;
    default:
        break;
    }
}

} // namespace platform
