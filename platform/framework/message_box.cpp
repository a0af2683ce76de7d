// This file contains MessageBoxW on SDL's message box: modal to its owner window, with caption,
// text, icon and the platform's button sets. When SDL cannot show a box (no display), the text goes
// to the standard error stream so that no report is lost, and the answer is 0.
#include "platform/framework/message_box.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/win_user.h"
#include "platform/framework/window_registry.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace platform
{
namespace
{

MessageBoxPresenter& Presenter()
{
    static MessageBoxPresenter presenter;
    return presenter;
}

struct ButtonSpec
{
    int id;
    const char* label;
};

std::vector<ButtonSpec> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}};
    default:
        return {{IDOK, "OK"}};
    }
}

Uint32 IconFlag(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

// The answer of Escape and the close box: Cancel where the box has it, else its only button
// (boxes without either, such as Yes/No, answer No, which is the harmless choice).
int EscapeAnswer(const std::vector<ButtonSpec>& buttons)
{
    for (const ButtonSpec& button : buttons)
    {
        if (button.id == IDCANCEL)
            return IDCANCEL;
    }
    for (const ButtonSpec& button : buttons)
    {
        if (button.id == IDNO)
            return IDNO;
    }
    return buttons.size() == 1 ? buttons.front().id : buttons.back().id;
}

int ShowWithSdl(const MessageBoxRequest& request)
{
    const std::vector<ButtonSpec> specs = ButtonsOf(request.type);
    const std::size_t defaultIndex =
        ((request.type & MB_DEFMASK) >> 8) < specs.size() ? ((request.type & MB_DEFMASK) >> 8) : 0;
    const int escape = EscapeAnswer(specs);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < specs.size(); ++i)
    {
        Uint32 flags = 0;
        if (i == defaultIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (specs[i].id == escape)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, specs[i].id, specs[i].label});
    }
    const std::string text = WideToUtf8(request.text);
    const std::string caption = WideToUtf8(request.caption);
    SDL_Window* owner = IsLiveWindow(request.owner) ? request.owner->sdl : nullptr;
    const SDL_MessageBoxData data{IconFlag(request.type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  owner,
                                  caption.c_str(),
                                  text.c_str(),
                                  static_cast<int>(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    int answer = -1;
    if (SDL_ShowMessageBox(&data, &answer) != 0)
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return 0;
    }
    return answer < 0 ? escape : answer;
}

} // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    Presenter() = std::move(presenter);
}

} // namespace platform

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // The box takes the mouse, as the platform's modal windows do.
    if (GetCapture())
        ReleaseCapture();
    platform::MessageBoxRequest request;
    request.owner = owner;
    request.text = text ? std::u16string(text) : std::u16string();
    request.caption = caption ? std::u16string(caption) : std::u16string(u"Error");
    request.type = type;
    if (platform::Presenter())
        return platform::Presenter()(request);
    return platform::ShowWithSdl(request);
}
