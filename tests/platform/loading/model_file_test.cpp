// Tests of the one model-file entry: the formats told by a file's name, and the failure of a load
// that carries the format the name says beside the kind its reader found.
#include "platform/loading/model_file.h"

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
