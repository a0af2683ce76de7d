// This file contains the Recent Books. The submenu's commands stand for the books it showed when it
// was last made, so a choice opens the book the user saw even if the desktop's list changed since.
#include "app/recent_books.h"

#include "input/command_ids.h"
#include "input/file_commands.h"
#include "input/recent_book_list.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/recent_files.h"

#include <filesystem>

namespace
{

// The books behind the submenu's commands, in the order shown.
std::vector<std::string>& ShownBooks()
{
    static std::vector<std::string> books;
    return books;
}

// A file name as a menu text: '&' doubled, so that it shows as itself.
std::u16string MenuTextOf(const std::string& name)
{
    std::u16string text;
    for (const char16_t c : platform::Utf8ToWide(name))
    {
        if (c == u'&')
            text.push_back(u'&');
        text.push_back(c);
    }
    return text;
}

} // namespace

platform::MenuItem RecentBooksMenuItem()
{
    std::vector<std::string>& shown = ShownBooks();
    shown = platform::RecentFiles(RecentBookKind(), kRecentBooksShown);
    platform::MenuItem item;
    item.text = u"Recent &Books";
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        platform::MenuItem book;
        // The number is the item's letter: 1 to 8.
        book.text = u"&" + platform::Utf8ToWide(std::to_string(i + 1)) + u" " +
                    MenuTextOf(std::filesystem::path(shown[i]).filename().string());
        book.id = static_cast<UINT>(IDM_RECENT_BOOK_FIRST + static_cast<int>(i));
        item.submenu.push_back(book);
    }
    return item;
}

bool OpenRecentBookCommand(int id)
{
    const std::vector<std::string>& shown = ShownBooks();
    const int index = id - IDM_RECENT_BOOK_FIRST;
    if (index < 0 || index >= static_cast<int>(shown.size()))
        return false;
    // Copied: opening remakes the submenu and its list.
    const std::string path = shown[static_cast<std::size_t>(index)];
    return OpenBookFile(path);
}
