// Tests of the Recent Books on the desktop's list of recent files, kept by GTK in the test
// process's own data folder: opening and saving put a book first, the list is the desktop's file,
// a choice opens the book, the submenu shows the last eight that still exist, each with its folder
// (home as "~", long folders shortened), and a book that does not open is taken off the list. GTK
// reads the desktop's settings for the list from the display, so these run on a virtual X display.
#include "tests/support/desktop_fixture.h"

#include "app/main_menu.h"
#include "app/recent_books.h"
#include "input/recent_book_list.h"
#include "input/command_ids.h"

#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/recent_files.h"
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

// The documents folder lies in the test's home folder, as a user's does, so items read "~/...".
class RecentBooksTest : public DesktopFixture
{
protected:
    booktest::ScopedEnvironment home{"HOME",
                                     std::filesystem::path(documents.documents()).parent_path().string()};
};

constexpr char16_t kDash[] = u" \u2014 ";

// Whether a book whose file name holds `name` is on the desktop's list file.
bool Listed(const std::string& name)
{
    return booktest::ReadBytes(TestDataHome() + "/recently-used.xbel").find(name) != std::string::npos;
}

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
    const std::u16string folder = u"~/Documents/Harwend/Tavrin 3D Viveruzi";
    EXPECT_EQ(u"&1 copy && more.trvx" + (kDash + folder), shown[0]);
    EXPECT_EQ(u"&2 second book.trvx" + (kDash + folder) + u"/Other Books", shown[1]);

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
    EXPECT_EQ(u"&1 second book.trvx" + (kDash + folder) + u"/Other Books", shown.at(0));
    EXPECT_EQ(u"&2 copy && more.trvx" + (kDash + folder), shown.at(1));

    // Saving puts the book first too.
    viewer.chooser.answers.push_back(Wide(copy));
    viewer.Command(IDM_OPEN_BOOK);
    viewer.Command(IDM_OPEN_BOOK); // cancelled
    viewer.Command(IDM_SAVE_BOOK);
    EXPECT_EQ(u"&1 copy && more.trvx" + (kDash + folder), RecentBooksShown().at(0));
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
    std::vector<std::u16string> expected;
    for (const char16_t* item : {u"&1 book10", u"&2 book8", u"&3 book7", u"&4 book6", u"&5 book5",
                                 u"&6 book4", u"&7 book3", u"&8 book2"})
        expected.push_back(item + (u".trvx" + (kDash + std::u16string(u"~"))));
    EXPECT_EQ(expected, RecentBooksShown());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(RecentBooksTest, ABookThatDoesNotOpenIsTakenOffTheList)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY"))
        << "GTK needs a display for the desktop's settings of the list";
    // A chooser or a file manager puts files on the desktop's list that never opened here.
    const std::string broken = documents.programFolder() + "/broken.trvx";
    booktest::WriteBytes(broken, "not a book");
    ASSERT_TRUE(platform::AddRecentFile(broken, RecentBookKind()));
    ASSERT_EQ(S_OK, viewer.Start());
    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    ASSERT_EQ(2u, RecentBooksShown().size());
    EXPECT_EQ(u"&2 broken.trvx", RecentBooksShown().at(1).substr(0, 14));

    viewer.Command(IDM_RECENT_BOOK_FIRST + 1);
    ASSERT_EQ(1u, viewer.boxes.size()) << "the failed open is told";
    EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
    const std::vector<std::u16string> shown = RecentBooksShown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(u"&1 second book.trvx", shown[0].substr(0, 19));
    EXPECT_EQ(std::string::npos,
              booktest::ReadBytes(TestDataHome() + "/recently-used.xbel").find("broken.trvx"));

    // A book that opened once and was damaged since goes too.
    const std::string third = documents.programFolder() + "/third.trvx";
    booktest::WriteDefaultBook(third);
    viewer.chooser.answers.push_back(Wide(third));
    viewer.Command(IDM_OPEN_BOOK);
    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    ASSERT_EQ(2u, RecentBooksShown().size());
    booktest::WriteBytes(third, "damaged now");
    viewer.Command(IDM_RECENT_BOOK_FIRST + 1);
    EXPECT_EQ(2u, viewer.boxes.size());
    ASSERT_EQ(1u, RecentBooksShown().size());
    EXPECT_EQ(u"&1 second book.trvx", RecentBooksShown()[0].substr(0, 19));

    // A book another program holds locked is whole: it stays, to be opened once it is let go.
    std::filesystem::remove(third);
    booktest::WriteDefaultBook(third);
    viewer.chooser.answers.push_back(Wide(third));
    viewer.Command(IDM_OPEN_BOOK);
    viewer.chooser.answers.push_back(Wide(otherBook));
    viewer.Command(IDM_OPEN_BOOK);
    {
        booktest::LockingProcess holder(third);
        ASSERT_TRUE(holder.locked());
        viewer.Command(IDM_RECENT_BOOK_FIRST + 1);
        EXPECT_EQ(3u, viewer.boxes.size()) << "the busy book is told";
        EXPECT_EQ(otherBook, g_pCarousel->m_strPath);
        EXPECT_EQ(2u, RecentBooksShown().size());
    }
    viewer.Command(IDM_RECENT_BOOK_FIRST + 1);
    EXPECT_EQ(third, g_pCarousel->m_strPath);
    EXPECT_EQ(0, viewer.Exit());
}

// Reading the list starts GTK, which the first picture does not need: the book of the command line
// goes on the list when the second frame begins, and the submenu shows the list from then on.
TEST_F(RecentBooksTest, TheBookOfTheCommandLineGoesOnTheListOnceTheFirstPictureIsUp)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY"))
        << "GTK needs a display for the desktop's settings of the list";
    const std::string book = documents.File("goes on.trvx");
    booktest::WriteDefaultBook(book);
    ASSERT_EQ(S_OK, viewer.Start(Wide("-width:640 -height:480 \"" + book + "\"").c_str()));
    viewer.Frames(1);
    EXPECT_FALSE(Listed("goes%20on.trvx"));
    EXPECT_TRUE(RecentBooksShown().empty());
    viewer.Frames(1);
    EXPECT_TRUE(Listed("goes%20on.trvx"));
    ASSERT_FALSE(RecentBooksShown().empty());
    EXPECT_EQ(u"&1 goes on.trvx" + (kDash + std::u16string(u"~")), RecentBooksShown()[0]);
    EXPECT_EQ(0, viewer.Exit());
}

// A run that ends at its first frame (-quitafterframe:1, or closed at once) still lists its book.
TEST_F(RecentBooksTest, ARunEndingAtItsFirstFrameStillPutsItsBookOnTheList)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY"))
        << "GTK needs a display for the desktop's settings of the list";
    const std::string book = documents.File("ends at once.trvx");
    booktest::WriteDefaultBook(book);
    ASSERT_EQ(S_OK, viewer.Start(Wide("-width:640 -height:480 \"" + book + "\"").c_str()));
    viewer.Frames(1);
    EXPECT_FALSE(Listed("ends%20at%20once.trvx"));
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_TRUE(Listed("ends%20at%20once.trvx"));
}

TEST(RecentBookText, NamesTheBookAndItsFolderWithHomeAsTildeAndLongFoldersShortened)
{
    const std::string deep = "/home/u/Collections/Aircraft/Gliders/Vintage/Restored/Scans/Of/Old/Models";
    const std::string longName = "/data/" + std::string(60, 'x');
    const struct
    {
        const char* home;
        std::string path;
        std::u16string text;
    } cases[] = {
        {"/home/u", "/home/u/Documents/Harwend/Tavrin 3D Viveruzi/tavrin.trvx",
         u"tavrin.trvx \u2014 ~/Documents/Harwend/Tavrin 3D Viveruzi"},
        {"/home/u/", "/home/u/b.trvx", u"b.trvx \u2014 ~"},
        {"/home/u", "/home/user2/b.trvx", u"b.trvx \u2014 /home/user2"},
        {"/", "/srv/books/b.trvx", u"b.trvx \u2014 /srv/books"},
        {"/home/u", "/srv/A&B/b.trvx", u"b.trvx \u2014 /srv/A&&B"},
        {"/home/u", deep + "/b.trvx",
         u"b.trvx \u2014 ~/\u2026/Aircraft/Gliders/Vintage/Restored/Scans/Of/Old/Models"},
        {"/home/u", longName + "/b.trvx", u"b.trvx \u2014 \u2026" + std::u16string(59, u'x')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        booktest::ScopedEnvironment home("HOME", std::string(c.home));
        const std::u16string text = RecentBookText(c.path);
        EXPECT_EQ(c.text, text) << platform::WideToUtf8(text);
        EXPECT_LE(text.size() - text.find(u'\u2014') - 2, kRecentFolderShown + 1) << "a folder fits the menu";
    }
}

TEST_F(RecentBooksTest, ModelsOpenedTogetherAreNoRecentBookUntilSaveAsMakesThemOne)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY"))
        << "GTK needs a display for the desktop's settings of the list";
    const std::string model = documents.File("Models/teapot.x");
    WriteCubeModel(model, {1.0f, 0.0f, 0.0f});
    ASSERT_EQ(S_OK, viewer.Start(Wide("-width:640 -height:480 \"" + model + "\"").c_str()));
    viewer.Frames(2);
    // The first picture's held work, which puts a command line's book on the list, is done.
    RegisterMainMenu();
    EXPECT_TRUE(RecentBooksShown().empty());
    EXPECT_FALSE(Listed("teapot"));
    EXPECT_FALSE(Listed("tavrin.trvx"));

    const std::string saved = documents.File("teapot book.trvx");
    viewer.chooser.answers.push_back(Wide(saved));
    viewer.Command(IDM_SAVE_BOOK_AS);
    EXPECT_EQ(u"&1 teapot book.trvx" + (kDash + std::u16string(u"~")), RecentBooksShown().at(0));
    EXPECT_EQ(0, viewer.Exit());
}
