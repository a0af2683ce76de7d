// This file contains what MessageBoxW shows, and the hook through which tests (and any host
// without a desktop) answer message boxes in place of the desktop's. The hook is process-wide;
// clearing it brings the desktop's boxes (GTK's, or SDL's where GTK cannot start) back. Nothing
// here fails.
#pragma once

#include "platform/core/win_types.h"

#include <functional>
#include <string>

namespace platform
{

// One message box as MessageBoxW was asked for it.
struct MessageBoxRequest
{
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0; // MB_* flags
};

// Answers a box with an ID* value (0: the box could not be shown).
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;

// Routes every later message box to `presenter`; an empty presenter restores the desktop's boxes.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace platform
