// Tests of the words the information panel gives a model that did not load: a table of broken
// files of each format, each prepared as the scene prepares a chain's models, with the kind the
// loader found and the words the panel shows for it; and the words of the kinds no file on disk
// is made to give here; and which paths name a missing file.
#include "scene/model_problem.h"
#include "scene/shaded_mesh.h"

#include "tests/support/model_fixtures.h"
#include "tests/support/xfile_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{

using platform::FailureKind;
using platform::ModelFileFormat;

// Integer division rounds the length down, so a text of 101 bytes keeps its first 50. The start of
// the file survives, which is why the cut models below are expected to be Damaged and not
// WrongFormat.
std::string Half(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

// One row of the table: how to put the broken file on disk, and what loading it must report.
struct BrokenModel
{
    // File name inside the test's folder. The expected format is worked out from it, so its
    // extension matters.
    const char* name;
    // Called with the full path before the load. It may leave nothing there, or a folder instead
    // of a file.
    std::function<void(const std::filesystem::path& path)> make;
    FailureKind kind;
    // The whole text the panel must show, compared for equality and not as a part of it.
    const char16_t* words;
};

// The returned function keeps its own copy of the bytes, so it can be called after the argument is
// gone, as the table's loop does.
std::function<void(const std::filesystem::path&)> Bytes(std::string bytes)
{
    return [bytes](const std::filesystem::path& path) { test::WriteFile(path, bytes); };
}

void Nothing(const std::filesystem::path&) {}

void Folder(const std::filesystem::path& path)
{
    std::filesystem::create_directory(path);
}

// A file of a gibibyte that holds no data on disk: refused from its size, before a byte is read.
void Sparse(const std::filesystem::path& path)
{
    // The file has to exist before resize_file can change its size.
    test::WriteFile(path, "");
    // 1 << 30 is 1,073,741,824 bytes, twice the limit of 536,870,912 that the huge.obj row expects
    // in its message.
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
}

TEST(ModelProblem, BrokenFilesOfEveryFormatGiveTheirKindAndThePanelsWords)
{
    const std::string box = test::BoxGltf(test::DataUri(test::BoxBuffer()));
    const std::string cube = test::ReadFile(test::DataPath("test_cube_text.x"));
    // Turns the good box into one that claims 40,000,000 vertices but stays a small text. The new
    // accessor names no bufferView, so its count is not tied to the length of the box's buffer.
    const std::string hugeAccessor = [&]
    {
        std::string text = box;
        const std::string from = R"({"bufferView": 0, "componentType": 5126, "count": 24,)";
        // The searched text must match what BoxGltf writes, spaces included: if it is not found,
        // replace throws std::out_of_range and the test fails here. Only the first match is
        // changed.
        text.replace(text.find(from), from.size(), R"({"componentType": 5126, "count": 40000000,)");
        return text;
    }();
    // Both array sizes come to 64 bytes a vertex: 34,000,000 give 2,176,000,000 and 40,000,000
    // give 2,560,000,000, each above the limit of 2,147,483,648 (2 to the power 31).
    const BrokenModel cases[] = {
        {"missing.x", Nothing, FailureKind::NotFound, u"file not found"},
        {"folder.x", Folder, FailureKind::Unreadable, u"file cannot be read"},
        {"empty.x", Bytes(""), FailureKind::WrongFormat, u"not a model file"},
        {"notes.x", Bytes("my shopping list\n"), FailureKind::WrongFormat, u"not a model file"},
        {"cut.x", Bytes(Half(cube)), FailureKind::Damaged, u"damaged .x file"},
        {"huge.x", Bytes(test::CompressedMesh(34000000)), FailureKind::TooLarge,
         u"too large: 2,176,000,000 bytes for the arrays of 34,000,000 vertices and 0 triangles, the limit "
         u"is "
         u"2,147,483,648"},

        {"missing.gltf", Nothing, FailureKind::NotFound, u"file not found"},
        {"folder.glb", Folder, FailureKind::Unreadable, u"file cannot be read"},
        {"empty.glb", Bytes(""), FailureKind::WrongFormat, u"not a model file"},
        {"notes.gltf", Bytes("my shopping list\n"), FailureKind::WrongFormat, u"not a model file"},
        {"other.gltf", Bytes(R"({"name": "a JSON file of something else"})"), FailureKind::WrongFormat,
         u"not a model file"},
        {"cut.gltf", Bytes(Half(box)), FailureKind::Damaged, u"damaged glTF file"},
        {"cut.glb", Bytes(Half(test::BoxGlb())), FailureKind::Damaged, u"damaged glTF file"},
        {"huge.gltf", Bytes(hugeAccessor), FailureKind::TooLarge,
         u"too large: 2,560,000,000 bytes for the arrays of 40,000,000 vertices and 0 triangles, the limit "
         u"is "
         u"2,147,483,648"},
        // The kind of the file the model needs is the model's.
        {"nobuffer.gltf", Bytes(test::BoxGltf("missing.bin")), FailureKind::NotFound, u"file not found"},

        {"missing.obj", Nothing, FailureKind::NotFound, u"file not found"},
        {"folder.obj", Folder, FailureKind::Unreadable, u"file cannot be read"},
        {"empty.obj", Bytes(""), FailureKind::WrongFormat, u"not a model file"},
        {"notes.obj", Bytes("my shopping list\n"), FailureKind::WrongFormat, u"not a model file"},
        {"cut.obj", Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\n"), FailureKind::Damaged, u"damaged OBJ file"},
        {"badface.obj", Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\n"), FailureKind::Damaged,
         u"damaged OBJ file"},
        {"huge.obj", Sparse, FailureKind::TooLarge,
         u"too large: 1,073,741,824 bytes, the limit is 536,870,912"},
    };
    const auto folder = test::FreshFolder("problems");
    for (const BrokenModel& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = folder / c.name;
        c.make(path);
        const PreparedSceneMesh prepared = PrepareSceneMesh(path.string());
        const ModelProblem& problem = prepared.mesh.failure;
        EXPECT_TRUE(FAILED(prepared.mesh.result));
        EXPECT_EQ(problem.kind, c.kind) << problem.reason;
        // The format is expected from the name alone, so it must be set even when the file is
        // missing, empty or a folder.
        EXPECT_EQ(problem.format, platform::ModelFileFormatOf(c.name));
        EXPECT_FALSE(problem.reason.empty());
        EXPECT_EQ(ModelProblemText(problem), c.words) << problem.reason;
    }
    std::filesystem::remove_all(folder);
}

TEST(ModelProblem, KindsNoFileIsMadeToGiveHaveTheirWordsToo)
{
    // These problems are built by hand. Only the TooLarge row carries its reason into the words;
    // the others expect fixed words whatever the reason says, and None gives an empty text.
    const struct
    {
        ModelProblem problem;
        const char16_t* words;
    } cases[] = {
        {{FailureKind::OutOfMemory, ModelFileFormat::Obj, "out of memory"}, u"out of memory"},
        {{FailureKind::TooLarge, ModelFileFormat::X, "4,294,967,296 vertices, the limit is 4,294,967,295"},
         u"too large: 4,294,967,296 vertices, the limit is 4,294,967,295"},
        {{FailureKind::Unreadable, ModelFileFormat::Gltf, "cannot open 'a.gltf': Permission denied"},
         u"file cannot be read"},
        {{FailureKind::None, ModelFileFormat::X, ""}, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelProblemText(c.problem), c.words) << c.problem.reason;
}

} // namespace

TEST(ModelProblem, AFileIsMissingOnlyWhenNothingIsAtItsPath)
{
    const auto folder = test::FreshFolder("missing");
    // Writes the file and returns its path, so a row of the table below creates its own file while
    // the table is being built.
    const auto write = [&](const char* name, const std::string& bytes)
    {
        Bytes(bytes)(folder / name);
        return (folder / name).string();
    };
    // The target gone.x is never created, so the link itself exists but leads nowhere, and that
    // must count as missing.
    std::filesystem::create_symlink(folder / "gone.x", folder / "link.x");
    const struct
    {
        const char* name;
        std::string path;
        bool missing;
    } cases[] = {
        {"nothing", (folder / "nothing.x").string(), true},
        {"a folder that is gone", (folder / "gone" / "model.x").string(), true},
        {"a link to nothing", (folder / "link.x").string(), true},
        {"a damaged file", write("cut.x", "xof 0303txt 0032\nMesh {"), false},
        // Its buffer is not found, yet the model's own file is there: locating it would not help.
        {"a glTF file without its buffer", write("nobuffer.gltf", test::BoxGltf("missing.bin")), false},
        {"a folder", folder.string(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The path itself decides, not the kind of failure: loading nobuffer.gltf gives NotFound
        // in the first test, yet here it must not count as missing.
        EXPECT_EQ(c.missing, IsMissingModelFile(c.path));
    }
    std::filesystem::remove_all(folder);
}
