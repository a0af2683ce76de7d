// Tests of the documents-folder lookup: the environment variable first, then the user-dirs file
// with $HOME expanded (under XDG_CONFIG_HOME or ~/.config), then ~/Documents; and the Windows-named
// call's UTF-16 result and its failure when the folder does not fit MAX_PATH units.
#include "tests/support/book_test_support.h"

#include "platform/core/documents_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace booktest;

namespace
{
// Every test runs against a home folder of its own: the fixture points HOME into a temporary
// folder and takes away the two XDG variables, so only what a test sets or writes can decide the
// answer. A test then writes a user-dirs file, sets a variable for its own scope, or does neither,
// and asks for the folder through the UTF-8 call or the Windows-named one.
class DocumentsFolderTest : public ::testing::Test
{
protected:
    void WriteUserDirs(const std::string& configFolder, const std::string& contents)
    {
        std::filesystem::create_directories(configFolder);
        WriteBytes(configFolder + "/user-dirs.dirs", contents);
    }

    // Members are built in the order they are declared, and each of the first three needs the one
    // before it: home is a path inside temp, and homeVariable takes its value from home.
    TempFolder temp;
    std::string home = temp.File("home");
    ScopedEnvironment homeVariable{"HOME", home};
    ScopedEnvironment documentsVariable{"XDG_DOCUMENTS_DIR", std::nullopt};
    ScopedEnvironment configVariable{"XDG_CONFIG_HOME", std::nullopt};
};
} // namespace

TEST_F(DocumentsFolderTest, EnvironmentVariableComesFirst)
{
    // The file names a different folder from the variable, so the result shows which of the two
    // won.
    WriteUserDirs(home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
    // The trailing slash is not part of the expected answer.
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", "/srv/zoë/docs/");
    EXPECT_EQ(platform::DocumentsFolderUtf8(), "/srv/zoë/docs");
}

TEST_F(DocumentsFolderTest, UserDirsLineIsReadWithHomeExpanded)
{
    // A comment and another folder's key stand before the wanted line, so the lookup has to pass
    // over both. The space in the value survives.
    WriteUserDirs(home + "/.config", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                     "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    EXPECT_EQ(platform::DocumentsFolderUtf8(), home + "/Mes documents");
}

TEST_F(DocumentsFolderTest, UserDirsFileIsFoundUnderXdgConfigHomeAndMayHoldAnAbsolutePath)
{
    const std::string config = temp.File("config");
    // In the file the inner quotes stand as \" and the result holds them without the backslash.
    WriteUserDirs(config, "XDG_DOCUMENTS_DIR=\"/data/Zoë's \\\"files\\\"\"\n");
    WriteUserDirs(home + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/ignored\"\n");
    ScopedEnvironment configHome("XDG_CONFIG_HOME", config);
    EXPECT_EQ(platform::DocumentsFolderUtf8(), "/data/Zoë's \"files\"");
}

TEST_F(DocumentsFolderTest, WithoutAnUsableLineTheFolderIsDocumentsInHome)
{
    EXPECT_EQ(platform::DocumentsFolderUtf8(), home + "/Documents");
    // One value is relative and has no quotes, the other opens a quote that never closes. Neither
    // counts, and the answer is the same as with no file.
    WriteUserDirs(home + "/.config", "XDG_DOCUMENTS_DIR=relative/path\nXDG_DOCUMENTS_DIR=\"unquoted\n");
    EXPECT_EQ(platform::DocumentsFolderUtf8(), home + "/Documents");
}

TEST_F(DocumentsFolderTest, WindowsCallGivesTheFolderAsUtf16)
{
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", "/srv/Zoë");
    WCHAR path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::u16string(path), u"/srv/Zoë");
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x001A, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
}

TEST_F(DocumentsFolderTest, WindowsCallFailsForAFolderLongerThanMaxPath)
{
    // The slash and MAX_PATH letters make MAX_PATH + 1 units, too long even before the ending
    // null.
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", "/" + std::string(MAX_PATH, 'd'));
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
    // The array starts uninitialised, so the empty string must come from the failing call itself.
    EXPECT_EQ(path[0], 0);
}

TEST_F(DocumentsFolderTest, CreateFlagMakesTheFolder)
{
    const std::string folder = temp.File("new/docs");
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", folder);
    WCHAR path[MAX_PATH];
    ASSERT_EQ(
        SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
        S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}
