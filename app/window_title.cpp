// This file contains the window title. The book's file name is its path's last part, as a file
// manager shows it, so that windows of several books can be told apart on the desktop's task bar.
#include "app/window_title.h"

#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/win_user.h"

namespace
{

constexpr char16_t kProgramTitle[] = u"Tavrin 3D Viveruzi";

} // namespace

std::u16string BookWindowTitle()
{
    if (g_pCarousel && g_pCarousel->IsUnsaved())
        return platform::Utf8ToWide(g_pCarousel->UnsavedName()) + u" (not saved) - " + kProgramTitle;
    if (!g_pCarousel || !g_pCarousel->m_pBook || g_pCarousel->m_strPath.empty())
        return kProgramTitle;
    const std::string& path = g_pCarousel->m_strPath;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Beside the name, where it is seen before any change is tried.
    const char16_t* readOnly = g_pCarousel->m_bReadOnly ? u" [read-only]" : u"";
    return platform::Utf8ToWide(name) + readOnly + u" - " + kProgramTitle;
}

void UpdateWindowTitle()
{
    if (HWND window = DXUTGetHWND())
        SetWindowTextW(window, BookWindowTitle().c_str());
}
