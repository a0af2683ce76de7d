// This file contains the texts and boxes of book_messages.h. Paths are shown whole, as the user
// typed or chose them, so two books of the same name in different folders can be told apart; the
// reason a book takes no change names the file as the window's title does, which sits beside it.
#include "input/book_messages.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/win_user.h"

#include <filesystem>

namespace
{

constexpr WCHAR kProgramTitle[] = u"Tavrin 3D Viveruzi";

// Every box of this file goes through here, so they share the owner window, the title and a single
// OK button; only the icon varies. The result is dropped because OK leaves nothing to choose.
void Show(const std::u16string& text, UINT icon)
{
    MessageBoxW(DXUTGetHWND(), text.c_str(), kProgramTitle, MB_OK | icon);
}

// Takes UTF-8 and gives UTF-16; quotation marks inside the path are not escaped, as the result is
// only displayed.
std::u16string Quoted(const std::string& path)
{
    return u"\"" + platform::Utf8ToWide(path) + u"\"";
}

} // namespace

// The sentence's closing full stop is added here, so `report.reason` should come without one. A
// reason of "bad header" for a damaged book ends the text with "it is damaged (bad header)."
std::u16string BookOpenFailureText(const std::string& path, const BookFileReport& report)
{
    const std::u16string file = Quoted(path);
    switch (report.kind)
    {
    case BookFileKind::Missing:
        return u"The book " + file + u" cannot be opened: the file does not exist.";
    case BookFileKind::Unreadable:
        return u"The book " + file + u" cannot be opened: the file cannot be read.";
    // Both kinds say "The file", not "The book", since nothing in the content shows it to be one.
    case BookFileKind::Empty:
    case BookFileKind::NotABook:
        return u"The file " + file + u" cannot be opened: it is not a Tavrin 3D Viveruzi book.";
    case BookFileKind::Damaged:
        return u"The book " + file + u" cannot be opened: it is damaged (" +
               platform::Utf8ToWide(report.reason) + u").";
    case BookFileKind::Busy:
    case BookFileKind::Interrupted:
        return u"The book " + file + u" cannot be opened: " + platform::Utf8ToWide(report.reason) + u".";
    // With no default label, a kind that has no case of its own also ends in the empty text below.
    case BookFileKind::Book:
        break;
    }
    return {};
}

// Meant for a failed open only: for BookFileKind::Book the text is empty, yet the box would still
// be shown.
void TellBookNotOpened(const std::string& path, const BookFileReport& report)
{
    Show(BookOpenFailureText(path, report), MB_ICONWARNING);
}

void TellBookNotSaved(const std::string& path, const std::string& reason)
{
    Show(u"The book " + Quoted(path) + u" could not be saved: " + platform::Utf8ToWide(reason) +
             u".\nIt stays open; use Save As to keep your changes in another file.",
         MB_ICONERROR);
}

std::u16string BookReadOnlyReasonText(const std::string& path, bool openElsewhere)
{
    // Only the last path component is kept: "cars/old.trvx" is named as "old.trvx".
    const std::u16string file = Quoted(std::filesystem::path(path).filename().string());
    return file + (openElsewhere ? u" is open in another window" : u" is read-only") +
           u"; changes here cannot be saved, use Save As.";
}

void TellBookReadOnly(const std::string& path, bool openElsewhere)
{
    // The read-only case has its own longer text with the whole path; only the other case uses the
    // shared wording.
    if (openElsewhere)
    {
        Show(BookReadOnlyReasonText(path, true), MB_ICONINFORMATION);
        return;
    }
    Show(u"The book " + Quoted(path) +
             u" is read-only: you can look through it, but changes cannot be saved there.\nUse Save As to "
             u"make a copy you can change.",
         MB_ICONINFORMATION);
}

std::u16string BookChangeRefusedText(const std::string& path, bool openElsewhere)
{
    // The reason begins with the quoted file name, so it can follow the colon unchanged.
    return u"That change was not made: " + BookReadOnlyReasonText(path, openElsewhere);
}

void TellBookChangeRefused(const std::string& path, bool openElsewhere)
{
    Show(BookChangeRefusedText(path, openElsewhere), MB_ICONINFORMATION);
}

void TellDefaultBookMovedAside(const std::string& reason, const std::string& movedTo)
{
    Show(u"The default book could not be opened (" + platform::Utf8ToWide(reason) + u").\nIt was moved to " +
             Quoted(movedTo) + u" and a new default book was made.",
         MB_ICONWARNING);
}
