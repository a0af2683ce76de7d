// Tests of the one model-file entry: the formats told by a file's name, the failure of a load
// that carries the format the name says beside the kind its reader found, and the budget a load
// spends.
#include "platform/loading/model_file.h"

#include "platform/core/load_budget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

using platform::ModelFileFormat;

TEST(ModelFile, ModelFileNamesAreKnownByTheirExtension)
{
    for (const char* name : {"a.x", "b.GLTF", "c.glb", "dir/d.Obj"})
        EXPECT_TRUE(platform::IsModelFileName(name)) << name;
    for (const char* name : {"a.trvx", "b.png", "c", "d.objx", "e.mtl"})
        EXPECT_FALSE(platform::IsModelFileName(name)) << name;
}

TEST(ModelFile, AFailureCarriesTheFormatTheNameSays)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("viveruzi-model-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const struct
    {
        const char* name;
        ModelFileFormat format;
    } cases[] = {
        {"a.x", ModelFileFormat::X},      {"b.X", ModelFileFormat::X},     {"c.gltf", ModelFileFormat::Gltf},
        {"d.GLB", ModelFileFormat::Gltf}, {"e.obj", ModelFileFormat::Obj}, {"f.txt", ModelFileFormat::X},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::ModelFileFormatOf(c.name), c.format);
        // A folder: every reader refuses it before reading, so the format is the dispatch's alone.
        const std::string path = (folder / c.name).string();
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        EXPECT_FALSE(platform::LoadModelFile(path, mesh, failure));
        EXPECT_EQ(failure.kind, platform::FailureKind::Unreadable);
        EXPECT_EQ(failure.format, c.format);
        EXPECT_NE(failure.reason.find("is a folder"), std::string::npos) << failure.reason;
    }
    std::filesystem::remove_all(folder);
}

TEST(ModelFile, ALoadSpendsItsCallersBudgetAndEndsWhenThatIsStopped)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("viveruzi-model-budget-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "triangle.obj").string();
    std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;

    platform::LoadBudget budget(1 << 20, 1 << 20);
    {
        platform::LoadBudgetScope scope(budget);
        EXPECT_TRUE(platform::LoadModelFile(path, mesh, failure)) << failure.reason;
    }
    EXPECT_GT(budget.StepsSpent(), 0u);

    budget.Cancel();
    {
        platform::LoadBudgetScope scope(budget);
        EXPECT_FALSE(platform::LoadModelFile(path, mesh, failure));
    }
    EXPECT_EQ(failure.kind, platform::FailureKind::Cancelled);
    EXPECT_EQ(failure.format, ModelFileFormat::Obj);

    // Without a budget of the caller's the load has one of its own, gone when it ends.
    EXPECT_TRUE(platform::LoadModelFile(path, mesh, failure)) << failure.reason;
    EXPECT_EQ(platform::CurrentLoadBudget(), nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
