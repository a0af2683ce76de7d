// Tests of how the other missing models of a book are found once one has been located: the folder
// move that two paths of one model tell, in a table of moves, and where each other missing file is
// looked for after it, in a table of files on disk.
#include "input/moved_model_files.h"

#include "tests/support/book_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace
{
// Checks two steps of finding missing models: FolderMoveOf compares a model's old and new path and
// yields the folder move, and MovedModelPath applies that move to another missing file. The first
// test needs only path strings; the second needs real files, which Touch creates together with
// their parent folders.
void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "xof 0303txt 0032\n";
}
} // namespace

// The folder names both paths share at their end drop out of the move: /a/b/Models/Cars and
// /c/Models/Cars share Models/Cars, which leaves /a/b to /c. In the last row, dropping the shared
// Cars would leave the bare root as the folder that moved, so the expected move keeps it.
TEST(MovedModelFiles, TwoPathsOfOneModelTellTheFolderThatMoved)
{
    const struct
    {
        const char* name;
        const char* oldPath;
        const char* newPath;
        std::optional<std::pair<std::string, std::string>> move; // from, to
    } cases[] = {
        {"a parent folder moved", "/a/b/Models/Cars/car.x", "/c/Models/Cars/car.x", {{"/a/b", "/c"}}},
        {"the folder renamed", "/a/Cars/car.x", "/a/Autos/car.x", {{"/a/Cars", "/a/Autos"}}},
        {"moved into a folder below it", "/a/m/car.x", "/a/m/sub/car.x", {{"/a/m", "/a/m/sub"}}},
        {"the file renamed in its folder", "/a/m/car.x", "/a/m/auto.x", std::nullopt},
        {"one folder spelt two ways", "/a/./m/../m/car.x", "/a/m/auto.x", std::nullopt},
        {"a folder below the root stays", "/Cars/car.x", "/Cars/Cars/car.x", {{"/Cars", "/Cars/Cars"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<FolderMove> move = FolderMoveOf(c.oldPath, c.newPath);
        ASSERT_EQ(c.move.has_value(), move.has_value());
        // Rows without a move end here, as there is nothing to dereference.
        if (!move)
            continue;
        EXPECT_EQ(c.move->first, move->from.string());
        EXPECT_EQ(c.move->second, move->to.string());
        // newFolder is the model's whole new folder, not the shortened `to`: /c/Models/Cars where
        // `to` is /c.
        EXPECT_EQ(std::filesystem::path(c.newPath).parent_path(), move->newFolder);
    }
}

TEST(MovedModelFiles, AMissingFileIsLookedForBelowTheMovedFolderThenByNameInTheNewOne)
{
    booktest::TempFolder temp;
    const std::filesystem::path root = temp.path();
    Touch(root / "new/M/sub/deep.x");
    Touch(root / "new/M/flat.x");
    Touch(root / "new/M/located.x");
    // A directory with a model's file name, so that a check for mere existence would wrongly
    // accept it.
    std::filesystem::create_directories(root / "new/M/folder.x");
    // Both paths end in M, so the move is from old to new, while newFolder is new/M. Nothing is
    // created under old.
    const std::optional<FolderMove> move =
        FolderMoveOf((root / "old/M/located.x").string(), (root / "new/M/located.x").string());
    ASSERT_TRUE(move);

    // For example, old/M/sub/flat.x maps to new/M/sub/flat.x, which does not exist, so flat.x
    // directly in new/M is taken. A file under elsewhere lies outside the moved folder and has
    // only the search by name.
    const struct
    {
        const char* name;
        std::filesystem::path missing;
        std::optional<std::filesystem::path> found;
    } cases[] = {
        {"at its place below the moved folder", root / "old/M/sub/deep.x", root / "new/M/sub/deep.x"},
        {"not at its place, but by name in the new folder", root / "old/M/sub/flat.x", root / "new/M/flat.x"},
        {"from another folder, by name", root / "elsewhere/flat.x", root / "new/M/flat.x"},
        {"nowhere", root / "old/M/gone.x", std::nullopt},
        {"a folder of that name is no model", root / "old/folder.x", std::nullopt},
        {"not by name in a subfolder of the new one", root / "elsewhere/deep.x", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> found = MovedModelPath(*move, c.missing.string());
        // Fatal, so that c.found holds a path whenever found does below.
        ASSERT_EQ(c.found.has_value(), found.has_value());
        if (found)
        {
            EXPECT_EQ(c.found->string(), *found);
        }
    }
}
