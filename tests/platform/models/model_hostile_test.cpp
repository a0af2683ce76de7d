// Tests of hostile glTF and OBJ files made by the tests: each is loaded in a child process through
// the one model-file entry, as the viewer loads it (adjacency included), under an address-space
// limit, and must end with a clear refusal of its kind naming the bound it passes, or, at the
// bound, with the model loaded. Elapsed time and peak memory are recorded for each case, not
// asserted.
#include "tests/support/child_load.h"
#include "tests/support/model_fixtures.h"

#include "platform/loading/model_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace
{

std::string Nested(std::uint32_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

// The textured box with its buffer in a data URI and `extras` of `levels` nested arrays.
std::string BoxWithExtras(std::uint32_t levels)
{
    std::string box = test::BoxGltf(test::DataUri(test::BoxBuffer()));
    return box.insert(box.find('{') + 1, "\"extras\": " + Nested(levels) + ",");
}

// A .glb holding only the JSON chunk `json`, padded with spaces as the container asks.
std::string JsonOnlyGlb(std::string json)
{
    json.resize((json.size() + 3) / 4 * 4, ' ');
    const auto word = [](std::uint32_t v)
    {
        std::string w(4, '\0');
        for (int i = 0; i < 4; ++i)
            w[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        return w;
    };
    return "glTF" + word(2) + word(static_cast<std::uint32_t>(json.size() + 20)) +
           word(static_cast<std::uint32_t>(json.size())) + "JSON" + json;
}

// The positions of one triangle, as little-endian floats.
std::string TriangleBytes()
{
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(corners), sizeof corners);
}

// A chain of `depth` nodes, each the child of the one before, the last placing a triangle.
std::string NodeChainGltf(std::uint32_t depth)
{
    std::string nodes;
    for (std::uint32_t n = 0; n + 1 < depth; ++n)
        nodes += "{\"children\": [" + std::to_string(n + 1) + "]},";
    nodes += "{\"mesh\": 0}";
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [)" + nodes +
           R"(], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
 "bufferViews": [{"buffer": 0, "byteLength": 36}],
 "buffers": [{"byteLength": 36, "uri": ")" +
           test::DataUri(TriangleBytes()) + "\"}]}";
}

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

struct HostileModel
{
    const char* name;
    const char* file; // the file's name, which says its format
    std::function<void(const std::filesystem::path& folder, const std::string& file)> make;
    platform::FailureKind kind; // None for a model that must load
    const char* expected;       // a text the refusal's reason holds
};

void PrintTo(const HostileModel& c, std::ostream* out)
{
    *out << c.name;
}

void Write(const std::filesystem::path& folder, const std::string& file, const std::string& bytes)
{
    test::WriteFile(folder / file, bytes);
}

class HostileModelTest : public testing::TestWithParam<HostileModel>
{
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("model_hostile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_P(HostileModelTest, EndsWithAClearRefusalOrALoadedModel)
{
    const HostileModel& c = GetParam();
    c.make(folder_, c.file);
    const std::string path = (folder_ / c.file).string();
    const test::ChildLoad result = test::RunLoadInChild(
        [&](platform::XMesh& mesh, platform::Failure& failure)
        {
            // The one model-file entry, as the viewer loads a model alone, with a model's budget.
            platform::ModelLoadFailure modelFailure;
            const bool loaded = platform::LoadModelFile(path, mesh, modelFailure, true);
            failure = {modelFailure.kind, modelFailure.reason};
            return loaded;
        },
        std::chrono::seconds(120));
    RecordProperty("seconds", std::to_string(result.seconds));
    RecordProperty("peak_kilobytes", std::to_string(result.peakKilobytes));
    ASSERT_TRUE(result.ended) << c.name << " did not end: " << result.reason;
    EXPECT_EQ(c.kind == platform::FailureKind::None, result.loaded) << result.reason;
    EXPECT_EQ(c.kind, result.kind) << result.reason;
    EXPECT_NE(result.reason.find(c.expected), std::string::npos) << result.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileModelTest,
    testing::Values(
        // 32 KB that made tinygltf recurse once a level until the stack ran out.
        HostileModel{"extras_nested_16000_levels", "deep.gltf",
                     [](const auto& folder, const auto& file) {
                         Write(folder, file,
                               R"({"asset": {"version": "2.0"}, "extras": )" + Nested(16000) + "}");
                     },
                     platform::FailureKind::TooLarge, "16,001 levels of JSON nesting, the limit is 128"},
        HostileModel{"glb_json_nested_16000_levels", "deep.glb",
                     [](const auto& folder, const auto& file) {
                         Write(folder, file,
                               JsonOnlyGlb(R"({"asset": {"version": "2.0"}, "extras": )" + Nested(16000) +
                                           "}"));
                     },
                     platform::FailureKind::TooLarge, "16,001 levels of JSON nesting, the limit is 128"},
        HostileModel{"extras_nested_to_the_limit", "limit.gltf",
                     [](const auto& folder, const auto& file) { Write(folder, file, BoxWithExtras(127)); },
                     platform::FailureKind::None, ""},
        HostileModel{"extras_nested_past_the_limit", "past.gltf",
                     [](const auto& folder, const auto& file) { Write(folder, file, BoxWithExtras(128)); },
                     platform::FailureKind::TooLarge, "129 levels of JSON nesting, the limit is 128"},
        HostileModel{"node_chain_100000_deep", "chain.gltf",
                     [](const auto& folder, const auto& file) { Write(folder, file, NodeChainGltf(100000)); },
                     platform::FailureKind::Damaged, "the node hierarchy is deeper than 256 levels"},
        HostileModel{"node_chain_at_the_limit", "chain.gltf",
                     [](const auto& folder, const auto& file) { Write(folder, file, NodeChainGltf(256)); },
                     platform::FailureKind::None, ""},
        // tinyobjloader kept this exponent in an int (undefined behaviour) and read the number as 0.
        HostileModel{"exponent_past_an_int", "exponent.obj",
                     [](const auto& folder, const auto& file)
                     { Write(folder, file, "v 1e2147483648 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"); },
                     platform::FailureKind::Damaged,
                     "line 1: the number 1e2147483648 has an exponent beyond 9,999"},
        // atoi wrapped this index to 1, which named the first vertex.
        HostileModel{"face_index_wrapping_to_1", "wrap.obj",
                     [](const auto& folder, const auto& file)
                     { Write(folder, file, kTriangle + "f 4294967297 2 3\n"); },
                     platform::FailureKind::Damaged,
                     "line 4: the face index 4294967297 is beyond 2,147,483,647"},
        HostileModel{"face_index_of_5000_nines", "nines.obj",
                     [](const auto& folder, const auto& file)
                     { Write(folder, file, kTriangle + "f 1 2 " + std::string(5000, '9') + "\n"); },
                     platform::FailureKind::Damaged,
                     "line 4: the face index 99999999999999999999... (5,000 characters)"},
        HostileModel{
            "library_exponent_past_an_int", "library.obj",
            [](const auto& folder, const auto& file)
            {
                Write(folder, "bad.mtl", "newmtl red\nKd 1 0 0\nNs 1e2147483648\n");
                Write(folder, file, "mtllib bad.mtl\nusemtl red\n" + kTriangle + "f 1 2 3\n");
            },
            platform::FailureKind::Damaged,
            "material library bad.mtl, line 3: the number 1e2147483648 has an exponent beyond 9,999"}),
    [](const testing::TestParamInfo<HostileModel>& model) { return std::string(model.param.name); });

} // namespace
