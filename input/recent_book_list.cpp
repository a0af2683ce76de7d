// This file contains the books' entries on the desktop's recent list. The menu that shows them
// belongs to the shell, which the commands here must not reach, so a change is handed to it
// through the handler it set.
#include "input/recent_book_list.h"

namespace
{

void (*g_pfnRecentBooksChanged)() = nullptr;

} // namespace

const platform::RecentFileKind& RecentBookKind()
{
    static const platform::RecentFileKind kind{"application/x-tavrin-viveruzi-book", ".trvx", "viveruzi",
                                               "viveruzi %f"};
    return kind;
}

void SetRecentBooksChangedHandler(void (*handler)())
{
    g_pfnRecentBooksChanged = handler;
}

void RememberRecentBook(const std::string& path)
{
    if (platform::AddRecentFile(path, RecentBookKind()) && g_pfnRecentBooksChanged != nullptr)
        g_pfnRecentBooksChanged();
}

void ForgetRecentBook(const std::string& path, BookFileKind kind)
{
    if (kind == BookFileKind::Busy || kind == BookFileKind::Interrupted)
        return;
    if (platform::RemoveRecentFile(path) && g_pfnRecentBooksChanged != nullptr)
        g_pfnRecentBooksChanged();
}
