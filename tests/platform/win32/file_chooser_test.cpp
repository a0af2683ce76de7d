// Tests of the open and save choosers with a scripted chooser installed: the request built from
// OPENFILENAMEW (title, filters, folder, pattern), cancel, the file-must-exist, path-must-exist and
// replace checks that ask again, and the buffer rules for the answer.
#include "platform/win32/file_chooser.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// Turns each byte into one UTF-16 unit, which is right for ASCII only, so the temporary folder's
// path has to be ASCII.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Plays back queued answers and records what it was asked. An empty queue answers as a user who
// cancels, or who declines to replace, so a test that queues too little ends instead of asking
// forever.
class ScriptedChooser final : public platform::IFileChooser
{
public:
    std::optional<std::u16string> Choose(const platform::FileChooserRequest& request) override
    {
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        std::optional<std::u16string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool ConfirmReplace(const std::u16string& path) override
    {
        replaceQuestions.push_back(path);
        const bool yes = !replaceAnswers.empty() && replaceAnswers.front();
        if (!replaceAnswers.empty())
            replaceAnswers.pop_front();
        return yes;
    }

    std::deque<std::optional<std::u16string>> answers;
    std::deque<bool> replaceAnswers;
    std::vector<platform::FileChooserRequest> requests;
    std::vector<std::u16string> replaceQuestions;
};

class FileChooserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name and the process id keep tests running side by side out of each other's
        // folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("viveruzi_chooser_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                   std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(folder_ / "book.trvx") << "book";
        platform::SetFileChooser(&chooser_);
    }
    void TearDown() override
    {
        // Taken out before the fixture is destroyed, because the installed pointer refers to its
        // chooser_ member.
        platform::SetFileChooser(nullptr);
        std::filesystem::remove_all(folder_);
    }

    // A request as the program makes it: the folder given with backslashes and a pattern as name.
    OPENFILENAMEW BookRequest(DWORD flags)
    {
        const std::u16string initial = Wide(folder_.string()) + u"\\*.trvx";
        // The folder and pattern must fit in the 260 characters of buffer_ with their terminator.
        // The request points at this buffer, so a second call overwrites the name of the first.
        std::copy(initial.begin(), initial.end(), buffer_);
        buffer_[initial.size()] = 0;
        OPENFILENAMEW ofn;
        ofn.lStructSize = sizeof ofn;
        // Pairs of description and pattern, each ended by a null, with an empty string closing the
        // list.
        ofn.lpstrFilter = u"Tavrin Viveruzi Files (*.trvx)\0*.trvx\0\0";
        ofn.lpstrFile = buffer_;
        ofn.nMaxFile = 260;
        ofn.lpstrTitle = u"Please Select A .trvx File To Open";
        ofn.Flags = flags;
        return ofn;
    }
    std::u16string PathOf(const char* name) const { return Wide((folder_ / name).string()); }

    std::filesystem::path folder_;
    ScriptedChooser chooser_;
    WCHAR buffer_[260] = {};
};

// The book flags need only the folder to exist and ask before replacing; the model flags need the
// file itself.
constexpr DWORD kBookFlags = OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr DWORD kModelFlags = OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

// No answer is queued, so the call ends as a cancel, but the request has been recorded by then.
// The wildcard name is split off: its folder goes into the request and the file name stays empty.
TEST_F(FileChooserTest, RequestCarriesTitleFiltersAndTheFolderOfThePattern)
{
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    ASSERT_EQ(1u, chooser_.requests.size());
    const platform::FileChooserRequest& request = chooser_.requests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(u"Please Select A .trvx File To Open", request.title);
    ASSERT_EQ(1u, request.filters.size());
    EXPECT_EQ(u"Tavrin Viveruzi Files (*.trvx)", request.filters[0].description);
    EXPECT_EQ(std::vector<std::u16string>{u"*.trvx"}, request.filters[0].patterns);
    EXPECT_EQ(Wide(folder_.string()), request.folder);
    EXPECT_EQ(u"", request.fileName);
    EXPECT_EQ(kBookFlags, request.flags);
}

TEST_F(FileChooserTest, CancelReturnsFalseAndLeavesTheBufferAsItWas)
{
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    const std::u16string before = buffer_;
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    // The error code of 0 is what tells a cancel from a failure, as both return FALSE.
    EXPECT_EQ(0u, CommDlgExtendedError());
    EXPECT_EQ(before, std::u16string(buffer_));
    EXPECT_TRUE(chooser_.requests[0].save);
}

TEST_F(FileChooserTest, ChosenPathFillsTheBufferWithNameAndExtensionOffsets)
{
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    WCHAR title[64];
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 64;
    chooser_.answers = {PathOf("book.trvx")};
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(PathOf("book.trvx"), std::u16string(buffer_));
    // The offsets are indexes into the buffer, the extension's being that of the character after
    // the dot. For /tmp/book.trvx they would be 5 and 10.
    EXPECT_EQ(u"book.trvx", std::u16string(buffer_ + ofn.nFileOffset));
    EXPECT_EQ(u"trvx", std::u16string(buffer_ + ofn.nFileExtension));
    EXPECT_EQ(u"book.trvx", std::u16string(title));
}

TEST_F(FileChooserTest, OpenWithPathMustExistTakesAMissingFileInAnExistingFolderOnly)
{
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    // The first answer lies in a folder that does not exist, so the chooser is asked again, with
    // the problem stated in the second request. The second answer names a missing file in an
    // existing folder, which is enough here.
    chooser_.answers = {PathOf("nowhere/new.trvx"), PathOf("new.trvx")};
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(PathOf("new.trvx"), std::u16string(buffer_));
    ASSERT_EQ(2u, chooser_.requests.size());
    EXPECT_FALSE(chooser_.requests[1].problem.empty());
    EXPECT_TRUE(chooser_.replaceQuestions.empty()) << "the open chooser never asks to replace";
}

TEST_F(FileChooserTest, FileMustExistAsksAgainUntilAnExistingFileIsChosen)
{
    OPENFILENAMEW ofn = BookRequest(kModelFlags);
    // A missing file and a folder are both turned down, so the third request is the one that
    // succeeds.
    chooser_.answers = {PathOf("missing.x"), Wide(folder_.string()), PathOf("book.trvx")};
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(3u, chooser_.requests.size());
    EXPECT_EQ(PathOf("book.trvx"), std::u16string(buffer_));
}

TEST_F(FileChooserTest, SaveOverAnExistingFileAsksBeforeReplacing)
{
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    chooser_.answers = {PathOf("book.trvx"), PathOf("book.trvx")};
    // Declining the replacement leads back to the chooser and not to a cancel, so choosing the
    // same file again raises the question a second time.
    chooser_.replaceAnswers = {false, true};
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(2u, chooser_.replaceQuestions.size());
    EXPECT_EQ(2u, chooser_.requests.size());
    EXPECT_EQ(PathOf("book.trvx"), std::u16string(buffer_));
}

TEST_F(FileChooserTest, SaveUnderANewNameWithoutExtensionUsesItAsTyped)
{
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    chooser_.answers = {PathOf("copy")};
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(PathOf("copy"), std::u16string(buffer_));
    // An extension offset of 0 means the name has none; nothing is added from the filter's
    // pattern.
    EXPECT_EQ(0, ofn.nFileExtension);
    EXPECT_TRUE(chooser_.replaceQuestions.empty());
}

TEST_F(FileChooserTest, PathLongerThanTheBufferIsRefused)
{
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    ofn.nMaxFile = 8;
    chooser_.answers = {PathOf("book.trvx")};
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(FNERR_BUFFERTOOSMALL, CommDlgExtendedError());
    // When the buffer is too small, its first element receives the size needed, terminator
    // included: a path of 16 characters would give 17.
    EXPECT_EQ(PathOf("book.trvx").size() + 1, static_cast<std::size_t>(buffer_[0]));
}

// Both a null request and a null file buffer must fail before the chooser is shown.
TEST_F(FileChooserTest, UnusableRequestsAreRefusedWithoutAsking)
{
    EXPECT_FALSE(GetOpenFileNameW(nullptr));
    OPENFILENAMEW ofn = BookRequest(kBookFlags);
    ofn.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(FNERR_INVALIDFILENAME, CommDlgExtendedError());
    EXPECT_TRUE(chooser_.requests.empty());
}

TEST_F(FileChooserTest, AChooserThatNeverAnswersUsablyEndsAsACancel)
{
    OPENFILENAMEW ofn = BookRequest(kModelFlags);
    for (int i = 0; i < 200; ++i)
        chooser_.answers.push_back(PathOf("missing.x"));
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // If the queue had run dry, 201 requests would have been recorded, the last answered with a
    // cancel. Fewer than 200 shows that the asking itself is limited.
    EXPECT_LT(chooser_.requests.size(), 200u);
}

TEST(FileChooserFilters, SeveralPairsAndPatternListsAreRead)
{
    ScriptedChooser chooser;
    platform::SetFileChooser(&chooser);
    WCHAR buffer[260] = u"start.x";
    OPENFILENAMEW ofn;
    // Semicolons separate the patterns of one filter, so the first pair gives two.
    ofn.lpstrFilter = u"Models\0*.x;*.X\0All files\0*.*\0\0";
    // Counts from 1, while the request's initialFilter counts from 0: 2 becomes 1.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = 260;
    // Supplies the folder, since "start.x" has none of its own. With no title set, the request
    // falls back to "Open".
    ofn.lpstrInitialDir = u"/tmp";
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // Done by hand and before the checks, as no fixture does it here and a failing ASSERT would
    // leave a pointer to the local chooser installed.
    platform::SetFileChooser(nullptr);
    ASSERT_EQ(1u, chooser.requests.size());
    const platform::FileChooserRequest& request = chooser.requests[0];
    ASSERT_EQ(2u, request.filters.size());
    EXPECT_EQ((std::vector<std::u16string>{u"*.x", u"*.X"}), request.filters[0].patterns);
    EXPECT_EQ(u"All files", request.filters[1].description);
    EXPECT_EQ(1u, request.initialFilter);
    EXPECT_EQ(u"/tmp", request.folder);
    EXPECT_EQ(u"start.x", request.fileName);
    EXPECT_EQ(u"Open", request.title);
}

} // namespace
