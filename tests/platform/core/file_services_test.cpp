// Tests of the file services: path splitting and file-name finding with both separators, the
// existence check, and file copy with its replace and keep rules. Files are made in a fresh
// temporary folder per test and removed afterwards.
#include "platform/core/file_services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{

// Checks the path calls on fixed strings and the copy calls on real files. Each SplitCase holds a
// path and the four parts expected from it, and the parameterised test sends it through both the
// narrow and the wide splitter. FileCopyTest gives each copy test an empty folder plus helpers to
// write and read files there, so a test compares contents before and after a call.
struct SplitCase
{
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
};

class SplitPathTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitPathTest, SplitsIntoDriveFolderNameAndExtension)
{
    const SplitCase& c = GetParam();
    char drive[8], dir[256], fname[256], ext[256];
    ASSERT_EQ(
        0, _splitpath_s(c.path, drive, sizeof drive, dir, sizeof dir, fname, sizeof fname, ext, sizeof ext));
    EXPECT_STREQ(c.drive, drive);
    EXPECT_STREQ(c.dir, dir);
    EXPECT_STREQ(c.fname, fname);
    EXPECT_STREQ(c.ext, ext);

    // Widening one char at a time is correct only for ASCII, so the paths in the cases have to
    // stay ASCII.
    std::u16string wide(c.path, c.path + std::char_traits<char>::length(c.path));
    WCHAR wdir[256], wext[256];
    // A null buffer with size 0 means that the part is not wanted. Sizes here count WCHAR units,
    // so it is 256 and not sizeof, which would give twice as much.
    ASSERT_EQ(0, _wsplitpath_s(wide.c_str(), nullptr, 0, wdir, 256, nullptr, 0, wext, 256));
    EXPECT_EQ(std::u16string(c.dir, c.dir + std::char_traits<char>::length(c.dir)), std::u16string(wdir));
    EXPECT_EQ(std::u16string(c.ext, c.ext + std::char_traits<char>::length(c.ext)), std::u16string(wext));
}

// In each case the four parts joined together give the path again, so the folder keeps its last
// separator and the extension its dot. Only the last dot after the last separator splits: "a.b.c"
// gives "a.b" and ".c", while the dot in "folder.v2\noext" belongs to the folder. A name that
// begins with its only dot, such as ".hidden", is all extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    testing::Values(SplitCase{"C:\\models\\plane.x", "C:", "\\models\\", "plane", ".x"},
                    SplitCase{"/home/u/Documents/ship.X", "", "/home/u/Documents/", "ship", ".X"},
                    SplitCase{"C:/mixed\\sep/a.b.c", "C:", "/mixed\\sep/", "a.b", ".c"},
                    SplitCase{"folder.v2\\noext", "", "folder.v2\\", "noext", ""},
                    SplitCase{"trailing/", "", "trailing/", "", ""}, SplitCase{"plain", "", "", "plain", ""},
                    SplitCase{"", "", "", "", ""}, SplitCase{"dir/.hidden", "", "dir/", "", ".hidden"}));

TEST(SplitPath, PartThatDoesNotFitEmptiesEveryBuffer)
{
    // Only the folder is too long: "\long\" needs 7 chars with its null and dir has 4. The other
    // parts would fit, and the "x" in each buffer shows that they are emptied all the same.
    char drive[8] = "x", dir[4] = "x", fname[16] = "x", ext[8] = "x";
    EXPECT_EQ(ERANGE, _splitpath_s("C:\\long\\name.txt", drive, sizeof drive, dir, sizeof dir, fname,
                                   sizeof fname, ext, sizeof ext));
    EXPECT_STREQ("", drive);
    EXPECT_STREQ("", dir);
    EXPECT_STREQ("", fname);
    EXPECT_STREQ("", ext);
}

TEST(SplitPath, NullBufferWithSizeOrNullPathIsRefused)
{
    char ext[8] = "x";
    // A null buffer that claims 4 chars is a contradiction, unlike null with 0. The extension
    // would have fitted, yet its buffer is emptied too.
    EXPECT_EQ(EINVAL, _splitpath_s("a/b.c", nullptr, 4, nullptr, 0, nullptr, 0, ext, sizeof ext));
    EXPECT_STREQ("", ext);
    EXPECT_EQ(EINVAL, _splitpath_s(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, ext, sizeof ext));
}

TEST(PathFindFileName, FindsTextAfterLastSeparatorOfEitherKind)
{
    EXPECT_STREQ("plane.x", PathFindFileNameA("C:\\models/sub\\plane.x"));
    EXPECT_STREQ("plane.x", PathFindFileNameA("/models/plane.x"));
    EXPECT_STREQ("plane.x", PathFindFileNameA("plane.x"));
    // A drive's colon ends the prefix just as a separator does.
    EXPECT_STREQ("file", PathFindFileNameA("C:file"));
    EXPECT_STREQ("", PathFindFileNameA("dir\\"));
    // The cast gives the null a definite pointer type; null in gives null back.
    EXPECT_EQ(nullptr, PathFindFileNameA(static_cast<LPCSTR>(nullptr)));
    EXPECT_EQ(std::u16string(u"b.trvx"), std::u16string(PathFindFileNameW(u"a\\b.trvx")));
}

class FileCopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test name and process id keep tests that run at the same time in separate processes
        // out of each other's folders.
        folder_ =
            std::filesystem::temp_directory_path() /
            ("viveruzi_copy_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        // A run that ended before TearDown may have left a folder of this name, and its files
        // would upset the tests that count or expect missing ones.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const char* name) const { return (folder_ / name).string(); }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the test goes on to copy it.
    void Write(const char* name, const std::string& text) const { std::ofstream(folder_ / name) << text; }
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
    // also shows that the file exists.
    std::string Read(const char* name) const
    {
        std::ifstream in(folder_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
};

TEST_F(FileCopyTest, CopyReplacesExistingTargetAndLeavesNoTemporaryFile)
{
    Write("old.trvx", "book contents");
    Write("new.trvx", "previous");
    ASSERT_TRUE(CopyFileA(PathOf("old.trvx").c_str(), PathOf("new.trvx").c_str(), FALSE));
    EXPECT_EQ("book contents", Read("new.trvx"));
    // The two entries are the source and the target; a third would be a temporary file left
    // behind.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(folder_), {}));
}

TEST_F(FileCopyTest, FailIfExistsKeepsTheTarget)
{
    Write("old.trvx", "book contents");
    Write("new.trvx", "previous");
    EXPECT_FALSE(CopyFileA(PathOf("old.trvx").c_str(), PathOf("new.trvx").c_str(), TRUE));
    EXPECT_EQ("previous", Read("new.trvx"));
    // The same flag does not hinder a copy to a name that is still free.
    EXPECT_TRUE(CopyFileA(PathOf("old.trvx").c_str(), PathOf("fresh.trvx").c_str(), TRUE));
    EXPECT_EQ("book contents", Read("fresh.trvx"));
}

TEST_F(FileCopyTest, MissingSourceOrFolderFailsAndKeepsTheTarget)
{
    Write("new.trvx", "previous");
    EXPECT_FALSE(CopyFileA(PathOf("missing.trvx").c_str(), PathOf("new.trvx").c_str(), FALSE));
    // A folder as the source is refused like a missing file.
    EXPECT_FALSE(CopyFileA(folder_.string().c_str(), PathOf("new.trvx").c_str(), FALSE));
    // The source exists here, so the failure comes from the target's folder, which the copy does
    // not create.
    EXPECT_FALSE(CopyFileA(PathOf("new.trvx").c_str(), PathOf("no/such/folder.trvx").c_str(), FALSE));
    EXPECT_EQ("previous", Read("new.trvx"));
}

TEST_F(FileCopyTest, WidePathsWithBackslashesReachTheFile)
{
    Write("old.trvx", "wide");
    // Reading "copy.trvx" inside folder_ later proves that the backslash was taken as a separator
    // and not as part of a file name.
    std::string target = folder_.string() + "\\copy.trvx";
    std::u16string wideSource(u"");
    for (char c : PathOf("old.trvx"))
        wideSource.push_back(static_cast<char16_t>(c));
    std::u16string wideTarget;
    for (char c : target)
        wideTarget.push_back(static_cast<char16_t>(c));
    ASSERT_TRUE(CopyFileW(wideSource.c_str(), wideTarget.c_str(), FALSE));
    EXPECT_EQ("wide", Read("copy.trvx"));
    EXPECT_TRUE(PathFileExistsW(wideTarget.c_str()));
}

TEST_F(FileCopyTest, ExistenceCheckSeesFilesAndFoldersOnly)
{
    Write("here.x", "x");
    EXPECT_TRUE(PathFileExistsA(PathOf("here.x").c_str()));
    EXPECT_TRUE(PathFileExistsA(folder_.string().c_str()));
    EXPECT_FALSE(PathFileExistsA(PathOf("gone.x").c_str()));
    EXPECT_FALSE(PathFileExistsA(""));
    EXPECT_FALSE(PathFileExistsA(nullptr));
    // Half of a surrogate pair is not valid UTF-16 and names no file, so the check answers false.
    const WCHAR lonelySurrogate[] = {0xD800, 0};
    EXPECT_FALSE(PathFileExistsW(lonelySurrogate));
}

} // namespace
