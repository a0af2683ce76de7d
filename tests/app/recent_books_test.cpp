// Tests of the Recent Books on the desktop's list of recent files, kept by GTK in the test
// process's own data folder: opening and saving put a book first, the list is the desktop's file,
// a choice opens the book, and the submenu shows the last eight that still exist. GTK reads the
// desktop's settings for the list from the display, so these run on a virtual X display.
#include "tests/support/desktop_fixture.h"

#include "app/main_menu.h"
#include "input/command_ids.h"

#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

// The texts of File > Recent Books as the menu shows them now.
std::vector<std::u16string> RecentBooksShown()
{
    const platform::MenuResource* menu = platform::MenuResourceOf(LoadMenuW(nullptr, MAKEINTRESOURCEW(113)));
    std::vector<std::u16string> texts;
    if (!menu)
        return texts;
    for (const platform::MenuItem& item : menu->popups.at(0).items)
    {
        if (item.text != u"Recent &Books")
            continue;
        for (std::size_t i = 0; i < item.submenu.size(); ++i)
        {
            EXPECT_EQ(static_cast<UINT>(IDM_RECENT_BOOK_FIRST + static_cast<int>(i)), item.submenu[i].id);
            texts.push_back(item.submenu[i].text);
        }
    }
    return texts;
}

class RecentBooksTest : public DesktopFixture
{
};

} // namespace

TEST_F(RecentBooksTest, OpenedAndSavedBooksAreTheRecentBooksOnTheDesktopsList)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY"))
        << "GTK needs a display for the desktop's settings of the list";
    ASSERT_EQ(S_OK, viewer.Start());
    const std::string copy = documents.programFolder() + "/copy & more.trvx";
    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    viewer.chooser.answers.push_back(Wide(copy));
    viewer.Command(IDM_SAVE_BOOK_AS);
    std::vector<std::u16string> shown = RecentBooksShown();
    ASSERT_LE(2u, shown.size());
    EXPECT_EQ(u"&1 copy && more.trvx", shown[0]);
    EXPECT_EQ(u"&2 second book.trvx", shown[1]);

    // The list is the desktop's file, with the book's type and the program that opens it.
    const std::string list = booktest::ReadBytes(TestDataHome() + "/recently-used.xbel");
    EXPECT_NE(std::string::npos, list.find("copy%20&amp;%20more.trvx")) << list;
    EXPECT_NE(std::string::npos, list.find("application/x-tavrin-viveruzi-book"));
    EXPECT_NE(std::string::npos, list.find("viveruzi %f"));

    // Choosing one opens it as Open does, and it moves to the top.
    viewer.Command(IDM_RECENT_BOOK_FIRST + 1);
    EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
    EXPECT_EQ(u"second book.trvx - Tavrin 3D Viveruzi", WindowTitle());
    shown = RecentBooksShown();
    EXPECT_EQ(u"&1 second book.trvx", shown.at(0));
    EXPECT_EQ(u"&2 copy && more.trvx", shown.at(1));

    // Saving puts the book first too.
    viewer.chooser.answers.push_back(Wide(copy));
    viewer.Command(IDM_OPEN_BOOK);
    viewer.Command(IDM_OPEN_BOOK); // cancelled
    viewer.Command(IDM_SAVE_BOOK);
    EXPECT_EQ(u"&1 copy && more.trvx", RecentBooksShown().at(0));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(RecentBooksTest, RecentBooksShowTheLastEightThatStillExist)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY"))
        << "GTK needs a display for the desktop's settings of the list";
    std::vector<std::string> books;
    for (int i = 1; i <= 10; ++i)
    {
        books.push_back(documents.File("book" + std::to_string(i) + ".trvx"));
        booktest::WriteDefaultBook(books.back());
    }
    ASSERT_EQ(S_OK, viewer.Start());
    for (const std::string& book : books)
    {
        viewer.chooser.answers.push_back(Wide(book));
        viewer.Command(IDM_OPEN_BOOK);
    }
    std::filesystem::remove(books[8]);
    RegisterMainMenu();
    const std::vector<std::u16string> expected = {u"&1 book10.trvx", u"&2 book8.trvx", u"&3 book7.trvx",
                                                  u"&4 book6.trvx",  u"&5 book5.trvx", u"&6 book4.trvx",
                                                  u"&7 book3.trvx",  u"&8 book2.trvx"};
    EXPECT_EQ(expected, RecentBooksShown());
    EXPECT_EQ(0, viewer.Exit());
}
