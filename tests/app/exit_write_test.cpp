// Tests of the book's last write when it fails: the box names the book and the reason and offers
// Save As, Try Again and Quit Without Saving; only the last ends with the program's own status,
// the others keep the session's work in a file. A book whose file went away while the program ran
// says so in Save and at the end, where Save As keeps the work.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "app/book_at_exit.h"
#include "app/viveruzi_main.h"
#include "input/command_ids.h"

#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/message_box.h"
#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

using namespace apptest;

namespace
{

std::u16string Wide(const std::string& text)
{
    return platform::Utf8ToWide(text);
}

// Another program in the middle of writing the book: while it holds the file's write lock, the
// book can be read (and copied) but not written.
class OtherWriter
{
public:
    explicit OtherWriter(const std::string& path)
    {
        EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db_));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    }
    ~OtherWriter() { Finish(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    void Finish()
    {
        if (db_ == nullptr)
            return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// One answer to the exit box: the button's label, and what the user did before choosing it.
struct ExitAnswer
{
    const char16_t* label;
    std::function<void()> before;
};

class ExitWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        // Boxes with buttons of their own are answered by label, the others with OK, and all kept.
        platform::SetMessageBoxPresenter(
            [this](const platform::MessageBoxRequest& request)
            {
                viewer.boxes.push_back(request);
                if (request.buttons.empty())
                    return IDOK;
                if (answers.empty())
                {
                    ADD_FAILURE() << "an exit box nobody answers";
                    return 0;
                }
                const ExitAnswer answer = answers.front();
                answers.pop_front();
                if (answer.before)
                    answer.before();
                for (const platform::MessageBoxButton& button : request.buttons)
                {
                    if (button.label == answer.label)
                        return button.id;
                }
                ADD_FAILURE() << "no button " << platform::WideToUtf8(answer.label);
                return 0;
            });
    }

    // The exit boxes shown so far, with buttons of their own.
    std::vector<platform::MessageBoxRequest> ExitBoxes() const
    {
        std::vector<platform::MessageBoxRequest> boxes;
        for (const platform::MessageBoxRequest& box : viewer.boxes)
        {
            if (!box.buttons.empty())
                boxes.push_back(box);
        }
        return boxes;
    }

    // True when the file's stored grid has `ref` as its current cell.
    static bool HoldsCurrent(const std::string& path, int ref)
    {
        const booktest::StoredGrid grid = booktest::ReadStoredGrid(path);
        const std::size_t current = static_cast<std::size_t>(grid.title.at(1));
        return current < grid.rows.size() && grid.rows[current].at(5) == ref;
    }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
    std::deque<ExitAnswer> answers;
};

struct WayOutCase
{
    const char* name;
    std::vector<const char16_t*> labels; // the answers, box by box
    int exitCode;
    bool bookWritten;     // the book's own file holds the session's grid
    bool rescueWritten;   // the Save As file holds it
    std::size_t choosers; // Save As choosers shown
};

void PrintTo(const WayOutCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExitWayOutTest : public ExitWriteTest, public ::testing::WithParamInterface<WayOutCase>
{
};

} // namespace

TEST_P(ExitWayOutTest, EachChoiceOfTheExitBoxEndsAsItSays)
{
    const WayOutCase& c = GetParam();
    const std::string book = documents.defaultBook();
    const std::string rescue = documents.programFolder() + "/rescued.trvx";
    ASSERT_EQ(S_OK, viewer.Start());
    viewer.Key(VK_DOWN);
    const int current = g_pCarousel->GetRef();
    const booktest::StoredGrid before = booktest::ReadStoredGrid(book);
    OtherWriter other(book);
    ASSERT_FALSE(g_pCarousel->Save());
    const std::u16string reason = Wide(g_pCarousel->m_failure.reason);
    for (const char16_t* label : c.labels)
    {
        // Before Try Again the other program finishes.
        const bool tryAgain = std::u16string(label) == kExitTryAgainLabel;
        answers.push_back({label, tryAgain ? std::function<void()>([&other] { other.Finish(); })
                                           : std::function<void()>()});
    }
    // The first Save As is cancelled where the case chooses Save As twice.
    if (c.choosers > 1)
        viewer.chooser.answers.push_back(std::nullopt);
    viewer.chooser.answers.push_back(Wide(rescue));

    EXPECT_EQ(c.exitCode, viewer.Exit());
    const std::vector<platform::MessageBoxRequest> boxes = ExitBoxes();
    ASSERT_EQ(c.labels.size(), boxes.size());
    for (const platform::MessageBoxRequest& box : boxes)
    {
        EXPECT_NE(std::u16string::npos, box.text.find(Wide(book))) << platform::WideToUtf8(box.text);
        EXPECT_NE(std::u16string::npos, box.text.find(reason)) << platform::WideToUtf8(box.text);
        ASSERT_EQ(3u, box.buttons.size());
        EXPECT_EQ(kExitQuitLabel, box.buttons[0].label);
        EXPECT_EQ(kExitTryAgainLabel, box.buttons[1].label);
        EXPECT_EQ(kExitSaveAsLabel, box.buttons[2].label);
        EXPECT_EQ(box.buttons[1].id, box.escapeAnswer) << "Escape only asks again";
    }
    EXPECT_EQ(c.choosers, viewer.chooser.requests.size());
    other.Finish();
    if (c.bookWritten)
    {
        EXPECT_TRUE(HoldsCurrent(book, current));
    }
    else
    {
        EXPECT_EQ(before, booktest::ReadStoredGrid(book)) << "the file keeps its last grid";
    }
    EXPECT_EQ(c.rescueWritten, std::filesystem::exists(rescue));
    if (c.rescueWritten)
    {
        EXPECT_TRUE(HoldsCurrent(rescue, current));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExitWayOutTest,
    ::testing::Values(
        WayOutCase{"QuitWithoutSaving", {kExitQuitLabel}, kExitBookNotWritten, false, false, 0},
        WayOutCase{"TryAgain", {kExitTryAgainLabel}, 0, true, false, 0},
        WayOutCase{"SaveAs", {kExitSaveAsLabel}, 0, false, true, 1},
        WayOutCase{"CancelledSaveAsAsksAgain", {kExitSaveAsLabel, kExitSaveAsLabel}, 0, false, true, 2}),
    [](const ::testing::TestParamInfo<WayOutCase>& param) { return std::string(param.param.name); });

TEST_F(ExitWriteTest, BookWhoseFolderWentAwaySaysSoInSaveAndSaveAsAtTheEndKeepsTheWork)
{
    const std::string folder = documents.programFolder() + "/Shelf";
    const std::string book = folder + "/shelved.trvx";
    std::filesystem::create_directories(folder);
    booktest::WriteDefaultBook(book);
    ASSERT_EQ(S_OK, viewer.Start(Wide("-width:640 -height:480 \"" + book + "\"").c_str()));
    ASSERT_EQ(book, g_pCarousel->m_strPath);
    viewer.Command(IDM_DELETE_OBJECT);
    const int current = g_pCarousel->GetRef();
    std::filesystem::remove_all(folder);

    viewer.Command(IDM_SAVE_BOOK);
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"the file was moved or deleted"))
        << platform::WideToUtf8(viewer.boxes[0].text);
    EXPECT_EQ(std::u16string::npos, viewer.boxes[0].text.find(u"readonly"));

    const std::string rescue = documents.programFolder() + "/rescued.trvx";
    viewer.chooser.answers.push_back(Wide(rescue));
    answers.push_back({kExitSaveAsLabel, {}});
    EXPECT_EQ(0, viewer.Exit());
    const std::vector<platform::MessageBoxRequest> boxes = ExitBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::u16string::npos, boxes[0].text.find(u"the file was moved or deleted"));
    EXPECT_TRUE(HoldsCurrent(rescue, current));
    EXPECT_EQ(23u, booktest::ReadStoredGrid(rescue).rows.size());
}
