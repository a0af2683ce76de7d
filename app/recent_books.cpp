// This file contains the Recent Books. The submenu's commands stand for the books it showed when it
// was last made, so a choice opens the book the user saw even if the desktop's list changed since.
#include "app/recent_books.h"

#include "app/after_first_picture.h"

#include "input/command_ids.h"
#include "input/file_commands.h"
#include "input/recent_book_list.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/recent_files.h"

#include <algorithm>
#include <cstdlib>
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

// The user's home folder as "~", so that the folders of most books read short.
std::string WithHomeAsTilde(const std::string& folder)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr)
        return folder;
    std::string prefix = home;
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    if (prefix.empty() || prefix == "/")
        return folder;
    if (folder == prefix)
        return "~";
    if (folder.compare(0, prefix.size() + 1, prefix + "/") == 0)
        return "~" + folder.substr(prefix.size());
    return folder;
}

// The last `count` units of `text` after an ellipsis, never starting inside a character.
std::u16string EndOf(const std::u16string& text, std::size_t count)
{
    std::u16string end = text.substr(text.size() - std::min(count, text.size()));
    if (!end.empty() && end.front() >= 0xDC00 && end.front() <= 0xDFFF)
        end.erase(0, 1);
    return u"\u2026" + end;
}

// A folder too long for the menu keeps its first element and as many of its last ones as fit,
// which tell books of one name apart best; where even that is too long, its end is kept.
std::u16string Shortened(const std::u16string& folder)
{
    if (folder.size() <= kRecentFolderShown)
        return folder;
    const std::size_t firstEnd = folder.find(u'/', 1);
    const std::u16string head =
        firstEnd == std::u16string::npos ? folder : folder.substr(0, firstEnd) + u"/\u2026";
    std::size_t tailStart = folder.size();
    if (head.size() < kRecentFolderShown)
    {
        for (std::size_t slash = folder.rfind(u'/'); slash != std::u16string::npos && slash > firstEnd;
             slash = folder.rfind(u'/', slash - 1))
        {
            if (head.size() + (folder.size() - slash) > kRecentFolderShown)
                break;
            tailStart = slash;
        }
    }
    if (tailStart == folder.size())
        return EndOf(folder, kRecentFolderShown - 1);
    return head + folder.substr(tailStart);
}

} // namespace

std::u16string RecentBookText(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::u16string folder = platform::Utf8ToWide(WithHomeAsTilde(file.parent_path().string()));
    return MenuTextOf(file.filename().string()) + u" — " +
           MenuTextOf(platform::WideToUtf8(Shortened(folder)));
}

platform::MenuItem RecentBooksMenuItem()
{
    std::vector<std::string>& shown = ShownBooks();
    // Read once the first picture is up: the first reading starts GTK.
    if (IsHoldingForFirstPicture())
        shown.clear();
    else
        shown = platform::RecentFiles(RecentBookKind(), kRecentBooksShown);
    platform::MenuItem item;
    item.text = u"Recent &Books";
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        platform::MenuItem book;
        // The number is the item's letter: 1 to 8.
        book.text = u"&" + platform::Utf8ToWide(std::to_string(i + 1)) + u" " + RecentBookText(shown[i]);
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
