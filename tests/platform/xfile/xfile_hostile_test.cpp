// Tests of hostile model files made by the tests: each is loaded in a child process as the viewer
// loads it (adjacency included) under an address-space limit, and must end with a clear refusal of
// its kind naming what the file declares, or, for geometry that is only awkward, with the model
// loaded.
// Elapsed time and peak memory are recorded for each case, not asserted.
#include "tests/support/child_load.h"
#include "tests/support/xfile_test_support.h"

#include "platform/core/load_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A text mesh of `quads` quads that all lie on the same four corners, each with corners of its own
// (`ownCorners`) or all naming the same four vertices.
std::string CoincidentQuads(std::uint32_t quads, bool ownCorners)
{
    std::string body = "xof 0303txt 0032\nMesh {\n" + std::to_string(ownCorners ? quads * 4 : 4) + ";\n";
    const char* corners[] = {"0;0;0;", "1;0;0;", "1;1;0;", "0;1;0;"};
    for (std::uint32_t v = 0; v < (ownCorners ? quads * 4 : 4); ++v)
        body += std::string(corners[v % 4]) + ",";
    body.back() = ';';
    body += "\n" + std::to_string(quads) + ";\n";
    for (std::uint32_t q = 0; q < quads; ++q)
    {
        const std::uint32_t b = ownCorners ? q * 4 : 0;
        body += "4;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + "," +
                std::to_string(b + 3) + ";,";
    }
    body.back() = ';';
    return body + "\n}\n";
}

// A mesh of `vertices` vertices at the origin and one triangle, which one frame places `placements`
// times: a file of a few bytes a vertex whose merged mesh is that many times larger.
std::string MeshPlacedTimes(std::uint32_t vertices, std::uint32_t placements)
{
    std::string body = "xof 0303txt 0032\nMesh M {\n" + std::to_string(vertices) + ";\n";
    body.reserve(body.size() + std::size_t{vertices} * 7 + std::size_t{placements} * 3 + 64);
    for (std::uint32_t v = 0; v < vertices; ++v)
        body += "0;0;0;,";
    body.back() = ';';
    body += "\n1; 3;0,1,2;;\n}\nFrame F {";
    for (std::uint32_t p = 0; p < placements; ++p)
        body += "{M}";
    return body + "}\n";
}

// MeshPlacedTimes in binary tokens.
std::string BinaryMeshPlacedTimes(std::uint32_t vertices, std::uint32_t placements)
{
    test::BinaryWriter w;
    w.Name("Mesh").Name("M").Open().Integers({vertices});
    w.Floats(std::vector<float>(std::size_t{vertices} * 3, 0.0f));
    w.Integers({1, 3, 0, 1, 2}).Close();
    w.Name("Frame").Name("F").Open();
    for (std::uint32_t p = 0; p < placements; ++p)
        w.Open().Name("M").Close();
    w.Close();
    return w.Bytes();
}

std::string NaNTriangle()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return test::BinaryWriter()
        .Name("Mesh")
        .Open()
        .Integers({3})
        .Floats({0, 0, 0, 1, nan, 0, 0, 1, 0})
        .Integers({1, 3, 0, 1, 2})
        .Close()
        .Bytes();
}

// Frames nested `levels` deep: as objects inside objects, or each naming the one before.
std::string NestedFrames(std::uint32_t levels, bool byReference)
{
    std::string body = "xof 0303txt 0032\n";
    if (!byReference)
    {
        for (std::uint32_t i = 0; i < levels; ++i)
            body += "Frame {";
        return body + std::string(levels, '}');
    }
    body += "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\nFrame F0 { {M} }\n";
    for (std::uint32_t i = 1; i < levels; ++i)
        body += "Frame F" + std::to_string(i) + " { {F" + std::to_string(i - 1) + "} }\n";
    return body;
}

// A compressed text file of `count` copies of the string `each` in one array: a few hundred
// kilobytes on disk that parse into tens of millions of values.
std::string CompressedStrings(std::uint32_t count, const std::string& each)
{
    std::string body = "xof 0303txt 0032\ntemplate Words { <0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0> DWORD n;"
                       " array STRING w[n]; }\nWords { " +
                       std::to_string(count) + ";\n";
    body.reserve(body.size() + std::size_t{count} * (each.size() + 3) + 8);
    for (std::uint32_t i = 0; i < count; ++i)
        body += "\"" + each + "\",";
    body.back() = ';';
    return test::Compress(body + "\n}\n");
}

// A compressed text file of `count` empty objects of a template without members.
std::string CompressedEmptyObjects(std::uint32_t count)
{
    std::string body = "xof 0303txt 0032\ntemplate E { <1f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0> }\n";
    body.reserve(body.size() + std::size_t{count} * 3);
    for (std::uint32_t i = 0; i < count; ++i)
        body += "E{}";
    return test::Compress(body);
}

struct HostileFile
{
    const char* name;
    std::function<void(const std::string& path)> make;
    bool loads;                 // awkward geometry that must load; otherwise a refusal
    platform::FailureKind kind; // the refusal's kind
    const char* expected;       // a text the refusal's reason holds
    // Files built to cost far more memory than their size are loaded with room for the model's
    // budget to be reached, and must end within it.
    rlim_t addressSpace = test::kChildAddressSpace;
    long peakBoundMegabytes = 0; // the peak asserted, none for 0
};

class HostileFileTest : public testing::TestWithParam<HostileFile>
{
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("xfile_hostile_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_P(HostileFileTest, EndsWithAClearRefusalOrALoadedModel)
{
    const HostileFile& c = GetParam();
    const std::string path = (folder_ / (std::string(c.name) + ".x")).string();
    c.make(path);
    const test::ChildLoad result = test::LoadInChild(path, std::chrono::seconds(120), c.addressSpace);
    RecordProperty("seconds", std::to_string(result.seconds));
    RecordProperty("peak_kilobytes", std::to_string(result.peakKilobytes));
    ASSERT_TRUE(result.ended) << c.name << " did not end: " << result.reason;
#ifndef TEST_UNDER_ADDRESS_SANITIZER
    if (c.peakBoundMegabytes > 0)
    {
        EXPECT_LT(result.peakKilobytes, c.peakBoundMegabytes * 1024) << "peak of " << c.name;
    }
#endif
    EXPECT_EQ(c.loads, result.loaded) << result.reason;
    EXPECT_EQ(c.kind, result.kind) << result.reason;
    if (c.loads)
        EXPECT_EQ(result.triangles, 80000u);
    else
        EXPECT_NE(result.reason.find(c.expected), std::string::npos) << result.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    testing::Values(
        HostileFile{"fifo", [](const std::string& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); }, false,
                    platform::FailureKind::Unreadable, "is a named pipe (FIFO), not a regular file"},
        HostileFile{"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false,
                    platform::FailureKind::Unreadable, "is a folder, not a regular file"},
        HostileFile{"coincident_quads_on_shared_corners",
                    [](const std::string& p) { Write(p, CoincidentQuads(40000, false)); }, true,
                    platform::FailureKind::None, ""},
        HostileFile{"coincident_quads_with_corners_of_their_own",
                    [](const std::string& p) { Write(p, CoincidentQuads(40000, true)); }, true,
                    platform::FailureKind::None, ""},
        HostileFile{"sparse",
                    [](const std::string& p)
                    {
                        Write(p, "xof 0303txt 0032\n");
                        ASSERT_EQ(0, ::truncate(p.c_str(), off_t{5} << 30));
                    },
                    false, platform::FailureKind::TooLarge, "5,368,709,120 bytes, the limit is 536,870,912"},
        // Its arrays would take more than the model's memory bound: refused from the count, so
        // the load stays small under an address space too small for them.
        HostileFile{"compressed_huge_mesh",
                    [](const std::string& p) { Write(p, test::CompressedMesh(34000000)); }, false,
                    platform::FailureKind::TooLarge,
                    "2,176,000,000 bytes for the arrays of 34,000,000 vertices and 0 triangles, the limit is "
                    "2,147,483,648",
                    test::kChildAddressSpace, 400},
        HostileFile{"compressed_huge_size",
                    [](const std::string& p)
                    {
                        std::string bytes = test::CompressedMesh(3);
                        const std::uint32_t declared = 0xF0000000u;
                        bytes.replace(16, 4, reinterpret_cast<const char*>(&declared), 4);
                        Write(p, bytes);
                    },
                    false, platform::FailureKind::TooLarge,
                    "4,026,531,840 bytes once inflated, the limit is 536,870,912"},
        // Each placement fits; together they would not, refused before the placement beyond.
        HostileFile{"meshes_over_the_limit_together",
                    [](const std::string& p) { Write(p, MeshPlacedTimes(3000000, 12)); }, false,
                    platform::FailureKind::TooLarge, "bytes of mesh arrays, the limit is 2,147,483,648"},
        // The same in compressed binary, inflated as it is read: refused alike.
        HostileFile{
            "compressed_binary_meshes_over_the_limit_together",
            [](const std::string& p) { Write(p, test::Compress(BinaryMeshPlacedTimes(3000000, 12))); }, false,
            platform::FailureKind::TooLarge, "bytes of mesh arrays, the limit is 2,147,483,648"},
        HostileFile{"nan_position", [](const std::string& p) { Write(p, NaNTriangle()); }, false,
                    platform::FailureKind::Damaged,
                    "vertex 1 has a position that is not a finite number (nan)"},
        // Normals and texture coordinates that are not finite are mended, not refused: their
        // cases are the table of xfile_exporter_quirks_test.cpp.
        HostileFile{
            "nan_frame_matrix",
            [](const std::string& p)
            {
                Write(p, "xof 0303txt 0032\nFrame Root { FrameTransformMatrix { 1,0,0,0, 0,-1.#IND00,0,0,"
                         " 0,0,1,0, 0,0,0,1;; }\n Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n");
            },
            false, platform::FailureKind::Damaged,
            "the FrameTransformMatrix of frame 'Root' holds a value that is not a finite number"},
        HostileFile{"material_count_the_list_cannot_hold",
                    [](const std::string& p)
                    {
                        Write(p, "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                                 " MeshMaterialList { 4000000000; 1; 0;; } }\n");
                    },
                    false, platform::FailureKind::Damaged,
                    "MeshMaterialList declares 4000000000 materials and holds 0"},
        HostileFile{"frames_nested_16000_levels",
                    [](const std::string& p) { Write(p, NestedFrames(16000, false)); }, false,
                    platform::FailureKind::Damaged, "data objects nest deeper than 128 levels"},
        HostileFile{"frames_naming_each_other_200_deep",
                    [](const std::string& p) { Write(p, NestedFrames(200, true)); }, false,
                    platform::FailureKind::Damaged, "frames nest deeper than 128 levels"},
        HostileFile{"array_claiming_more_than_the_file_holds",
                    [](const std::string& p)
                    { Write(p, "xof 0303txt 0032\nMesh { 4000000000; 0;0;0;, 1;0;0;; 1; 3;0,1,2;; }\n"); },
                    false, platform::FailureKind::Damaged,
                    "claims 4000000000 elements, more than the file holds"},
        // Each of these took gigabytes while each value's overhead went uncounted; the viewer's
        // budget of a model refuses them once what they hold reaches it.
        HostileFile{"compressed_tens_of_millions_of_strings",
                    [](const std::string& p) { Write(p, CompressedStrings(60000000, "a")); }, false,
                    platform::FailureKind::TooLarge, "bytes of parsed values, the limit is 2,147,483,648",
                    rlim_t{4} << 30, 2300},
        HostileFile{"compressed_tens_of_millions_of_empty_strings",
                    [](const std::string& p) { Write(p, CompressedStrings(120000000, "")); }, false,
                    platform::FailureKind::TooLarge, "bytes of parsed values, the limit is 2,147,483,648",
                    rlim_t{4} << 30, 2300},
        HostileFile{"compressed_tens_of_millions_of_empty_objects",
                    [](const std::string& p) { Write(p, CompressedEmptyObjects(40000000)); }, false,
                    platform::FailureKind::TooLarge, "bytes of parsed values, the limit is 2,147,483,648",
                    rlim_t{4} << 30, 2300}),
    [](const testing::TestParamInfo<HostileFile>& file) { return std::string(file.param.name); });

} // namespace
