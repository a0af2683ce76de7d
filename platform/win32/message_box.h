// This file contains what MessageBoxW shows, a box with buttons the caller names (for a choice no
// MB_* type offers), and the hook through which tests (and any host without a desktop) answer
// message boxes in place of the desktop's. The hook is process-wide; clearing it brings the
// desktop's boxes (GTK's, or SDL's where GTK cannot start) back. Nothing here fails.
#pragma once

#include "platform/core/win_types.h"

#include <functional>
#include <string>
#include <vector>

namespace platform
{

// A button that the caller names, for a choice no MB_* type offers: its answer and its label.
struct MessageBoxButton
{
    int id = 0; // a positive answer
    std::u16string label;
};

// One message box as MessageBoxW (or ShowMessageBoxWithButtons) was asked for it.
struct MessageBoxRequest
{
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;                         // MB_* flags
    std::vector<MessageBoxButton> buttons; // when given, in place of the MB_* type's buttons
    int escapeAnswer = 0;                  // with `buttons`: what Escape and the close box answer
};

// Answers a box with an ID* value (0: the box could not be shown).
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;

// Routes every later message box to `presenter`; an empty presenter restores the desktop's boxes.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
// Shows a modal box as MessageBoxW does (the icon and MB_DEFBUTTON* of `type`), with `buttons` in
// their order; Escape and the close box answer `escapeAnswer`. The chosen button's id, or 0 when
// no box can be shown (caption and text then go to the standard error stream).
int ShowMessageBoxWithButtons(HWND owner, const std::u16string& text, const std::u16string& caption,
                              UINT type, std::vector<MessageBoxButton> buttons, int escapeAnswer);

} // namespace platform
