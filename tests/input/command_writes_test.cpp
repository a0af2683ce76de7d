// Tests of the edit commands as the menu, the keys and a drop run them in the whole viewer: each
// one is in the book's file as soon as it returns, long before the book closes, and one whose write
// the file refuses is told with the store's words, leaves the book, the ring and the file as they
// were, while a turn the file refuses still turns.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "input/command_ids.h"
#include "input/drop_commands.h"
#include "scene/chain_state.h"

#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <string>

using namespace apptest;

namespace
{
class CommandWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        extraModel = documents.programFolder() + "/Extra/new.x";
        WriteCubeModel(extraModel, {1.0f, 1.0f, 1.0f});
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    void Answer(const std::string& path) { viewer.chooser.answers.push_back(platform::Utf8ToWide(path)); }
    bool Told(std::size_t box, const std::u16string& words) const
    {
        return box < viewer.boxes.size() && viewer.boxes[box].text.find(words) != std::u16string::npos;
    }

    booktest::DocumentsFixture documents;
    std::string extraModel;
    ViewerSession viewer;
};

// A command as the user gives it: a menu command (with the model chooser answered for an add) or a
// key.
struct UserCommand
{
    const char* name;
    int menuId; // 0 for a key
    UINT key;
};

const UserCommand kUserCommands[] = {
    {"AddPreviousChain", IDM_ADD_PREVIOUS_CHAIN, 0},
    {"AddNextChain", IDM_ADD_NEXT_CHAIN, 0},
    {"AddPreviousObject", IDM_ADD_PREVIOUS_OBJECT, 0},
    {"AddNextObject", IDM_ADD_NEXT_OBJECT, 0},
    {"Delete", IDM_DELETE_OBJECT, 0},
    {"ExchangePreviousChain", IDM_EXCHANGE_PREVIOUS_CHAIN, 0},
    {"ExchangeNextChain", IDM_EXCHANGE_NEXT_CHAIN, 0},
    {"ExchangePreviousObject", IDM_EXCHANGE_PREVIOUS_OBJECT, 0},
    {"ExchangeNextObject", IDM_EXCHANGE_NEXT_OBJECT, 0},
    {"Turn", 0, VK_RIGHT},
    {"ChainStep", 0, VK_UP},
};
} // namespace

TEST_F(CommandWritesTest, EveryCommandIsInTheFileWhenItReturns)
{
    const std::string book = documents.defaultBook();
    for (const UserCommand& command : kUserCommands)
    {
        SCOPED_TRACE(command.name);
        const booktest::BookShape before = booktest::ShapeOf(g_pCarousel->m_pBook);
        if (command.menuId != 0)
        {
            Answer(extraModel);
            viewer.Command(command.menuId);
            viewer.chooser.answers.clear();
        }
        else
            viewer.Key(command.key);
        viewer.Frames(11);
        EXPECT_NE(booktest::ShapeOf(g_pCarousel->m_pBook), before);
        EXPECT_EQ(booktest::StoredShape(book), booktest::ShapeOf(g_pCarousel->m_pBook));
        EXPECT_TRUE(booktest::CellsAndContentAgree(book));
    }
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(CommandWritesTest, ACommandTheFileRefusesIsToldAndLeavesBookRingAndFileAsTheyWere)
{
    const std::string book = documents.defaultBook();
    // Another program's trigger refuses every change of a grid row.
    booktest::RunSql(book, "CREATE TRIGGER guard BEFORE UPDATE ON tb_book BEGIN SELECT RAISE(FAIL, "
                           "'locked by guard'); END");
    const booktest::BookShape before = booktest::ShapeOf(g_pCarousel->m_pBook);
    const auto content = booktest::StoredContent(book);
    const std::u16string front = viewer.StaticText(8);
    const int current = g_nCurrent;
    std::size_t told = 0;
    for (const UserCommand& command : kUserCommands)
    {
        if (command.menuId == 0)
            continue;
        SCOPED_TRACE(command.name);
        Answer(extraModel);
        viewer.Command(command.menuId);
        viewer.chooser.answers.clear();
        viewer.Frames(1);
        ASSERT_EQ(++told, viewer.boxes.size()) << "each refused command is told once";
        EXPECT_TRUE(Told(told - 1, platform::Utf8ToWide(book)));
        EXPECT_TRUE(Told(told - 1, u"locked by guard"));
        EXPECT_TRUE(Told(told - 1, u"as it was before the command"));
        EXPECT_EQ(booktest::ShapeOf(g_pCarousel->m_pBook), before);
        EXPECT_EQ(front, viewer.StaticText(8));
        EXPECT_EQ(current, g_nCurrent);
        EXPECT_EQ(booktest::StoredShape(book), before);
        EXPECT_EQ(booktest::StoredContent(book), content);
    }

    // A drop names what it could not add, with the same words.
    DropPaths({extraModel});
    ASSERT_EQ(told + 1, viewer.boxes.size());
    EXPECT_TRUE(Told(told, u"new.x: could not be written into the book (locked by guard)"));
    EXPECT_EQ(booktest::ShapeOf(g_pCarousel->m_pBook), before);

    // A turn is navigation: it turns, unwritten, without a word, and the close tries it again.
    viewer.Key(VK_RIGHT);
    viewer.Frames(11);
    EXPECT_EQ(told + 1, viewer.boxes.size());
    EXPECT_NE(front, viewer.StaticText(8));
    EXPECT_EQ(booktest::StoredShape(book), before);
    booktest::RunSql(book, "DROP TRIGGER guard");
    const booktest::BookShape turned = booktest::ShapeOf(g_pCarousel->m_pBook);
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_EQ(booktest::StoredShape(book), turned);
}
