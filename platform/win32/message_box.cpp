// This file contains MessageBoxW on GTK 3's message dialog, the toolkit of the file choosers: the
// desktop's anti-aliased font, no need for the core X fonts, the main window redrawn while it is
// open. SDL's message box is the fallback when GTK cannot start; when neither can show a box (no
// display), the text goes to the standard error stream so that no report is lost, and the answer
// is 0.
#include "platform/win32/message_box.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/gtk_session.h"
#include "platform/win32/modal_redraw.h"
#include "platform/win32/win_user.h"
#include "platform/win32/window_registry.h"

#include <SDL.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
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
    std::string label;
};

std::vector<ButtonSpec> ButtonsOfType(UINT type)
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

std::vector<ButtonSpec> ButtonsOf(const MessageBoxRequest& request)
{
    if (request.buttons.empty())
        return ButtonsOfType(request.type);
    std::vector<ButtonSpec> specs;
    for (const MessageBoxButton& button : request.buttons)
        specs.push_back({button.id, WideToUtf8(button.label)});
    return specs;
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
int EscapeAnswer(const MessageBoxRequest& request, const std::vector<ButtonSpec>& buttons)
{
    if (!request.buttons.empty())
        return request.escapeAnswer;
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

// The index of the MB_DEFBUTTON* button, the first one when the box has fewer.
std::size_t DefaultButton(UINT type, const std::vector<ButtonSpec>& buttons)
{
    const std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? index : 0;
}

GtkMessageType GtkTypeOf(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONWARNING:
        return GTK_MESSAGE_WARNING;
    case MB_ICONQUESTION:
        return GTK_MESSAGE_QUESTION;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// The box through GTK; none when GTK cannot start.
std::optional<int> ShowWithGtk(const MessageBoxRequest& request)
{
    if (!StartGtk())
        return std::nullopt;
    const std::vector<ButtonSpec> specs = ButtonsOf(request);
    const std::size_t defaultIndex = DefaultButton(request.type, specs);
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GtkTypeOf(request.type),
                                            GTK_BUTTONS_NONE, "%s", WideToUtf8(request.text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), WideToUtf8(request.caption).c_str());
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    // The ID* answers are positive, so they never meet GTK's own negative responses.
    for (const ButtonSpec& spec : specs)
        gtk_dialog_add_button(GTK_DIALOG(box), spec.label.c_str(), spec.id);
    gtk_dialog_set_default_response(GTK_DIALOG(box), specs[defaultIndex].id);
    const int answer = RunGtkDialog(box);
    return answer > 0 ? answer : EscapeAnswer(request, specs);
}

int ShowWithSdl(const MessageBoxRequest& request)
{
    const std::vector<ButtonSpec> specs = ButtonsOf(request);
    const std::size_t defaultIndex = DefaultButton(request.type, specs);
    const int escape = EscapeAnswer(request, specs);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < specs.size(); ++i)
    {
        Uint32 flags = 0;
        if (i == defaultIndex)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (specs[i].id == escape)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, specs[i].id, specs[i].label.c_str()});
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

int Show(const MessageBoxRequest& request)
{
    const ModalDialogScope modal;
    // The box takes the mouse, as the platform's modal windows do.
    if (GetCapture())
        ReleaseCapture();
    if (Presenter())
        return Presenter()(request);
    if (const std::optional<int> answer = ShowWithGtk(request))
        return *answer;
    return ShowWithSdl(request);
}

} // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    Presenter() = std::move(presenter);
}

int ShowMessageBoxWithButtons(HWND owner, const std::u16string& text, const std::u16string& caption,
                              UINT type, std::vector<MessageBoxButton> buttons, int escapeAnswer)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = caption;
    request.type = type;
    request.buttons = std::move(buttons);
    request.escapeAnswer = escapeAnswer;
    return Show(request);
}

} // namespace platform

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    platform::MessageBoxRequest request;
    request.owner = owner;
    request.text = text ? std::u16string(text) : std::u16string();
    // A box is never left without a caption: an empty one is named as a missing one is.
    request.caption = caption && *caption ? std::u16string(caption) : std::u16string(u"Error");
    request.type = type;
    return platform::Show(request);
}
