// Tests of the work one model load may take: files that ask for far more work than their size (a
// node hierarchy placing a mesh of many primitives half a million times, an OBJ naming its material
// library under many spellings) are refused as "too much work" once the load's steps are spent,
// an OBJ naming its library on every line reads it once, ordinary large models of every format
// spend a small share of them, and a load stopped from another thread ends as Cancelled. The files are made
// by the tests in a temporary folder; the time each load took is recorded, not asserted.
#include "tests/support/model_fixtures.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/loading/model_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Repeated(const std::string& item, std::size_t times, const char* separator = "")
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += (i ? separator : "") + item;
    return out;
}

// A glTF file whose nodes form a chain of `levels` nodes each naming the next one twice, so that the
// mesh at its end is placed 2^levels times; the mesh holds `primitives` primitives of `mode` over one
// accessor of `vertices` positions.
std::string NodeDagGltf(int levels, std::size_t primitives, int mode, int vertices)
{
    std::string nodes;
    for (int i = 0; i < levels; ++i)
        nodes += "{\"children\":[" + std::to_string(i + 1) + "," + std::to_string(i + 1) + "]},";
    nodes += "{\"mesh\":0}";
    const std::string primitive = "{\"attributes\":{\"POSITION\":0},\"mode\":" + std::to_string(mode) + "}";
    const std::string positions(static_cast<std::size_t>(vertices) * 12, '\0');
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes +
           "],\"meshes\":[{\"primitives\":[" + Repeated(primitive, primitives, ",") +
           "]}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
           std::to_string(vertices) + ",\"type\":\"VEC3\"}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":" +
           std::to_string(positions.size() + 12) +
           "}],\"buffers\":[{\"byteLength\":" + std::to_string(positions.size() + 12) + ",\"uri\":\"" +
           test::DataUri(positions + std::string(12, '\0')) + "\"}]}";
}

// One triangle with `libraryLines` lines naming the material library `library`, the i-th spelt
// `spelling(i)`.
std::string ObjNamingLibrary(std::size_t libraryLines,
                             const std::function<std::string(std::size_t)>& spelling)
{
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    for (std::size_t i = 0; i < libraryLines; ++i)
        text += "mtllib " + spelling(i) + "\n";
    return text;
}

std::string LibraryOfMaterials(std::size_t materials)
{
    std::string text;
    for (std::size_t m = 0; m < materials; ++m)
        text += "newmtl m" + std::to_string(m) + "\nKd 1 1 1\nmap_Kd wood" + std::to_string(m) + ".png\n";
    return text;
}

// The same library path, "./" repeated `i % 500` times before the name: every spelling is new to
// the library reader, which reads each again.
std::string Respelt(std::size_t i)
{
    return Repeated("./", i % 500) + "lib.mtl";
}

class LoadWork : public testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("viveruzi-load-work-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

struct WorkFile
{
    const char* name;
    const char* file; // the model's file name in the test's folder
    std::function<void(const fs::path& folder)> make;
    std::uint64_t steps; // the caller's budget of steps; 0 for none, the load's own bound then
    const char* limit;   // the bound the reason names
};

class WorkFileTest : public LoadWork, public testing::WithParamInterface<WorkFile>
{
};

TEST_P(WorkFileTest, IsRefusedAsTooMuchWorkOnceTheStepsAreSpent)
{
    const WorkFile& c = GetParam();
    c.make(folder_);
    platform::LoadBudget budget(platform::kMaxModelLoadBytes, c.steps);
    std::optional<platform::LoadBudgetScope> scope;
    if (c.steps > 0)
        scope.emplace(budget);
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::LoadModelFile((folder_ / c.file).string(), mesh, failure));
    RecordProperty(
        "seconds",
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    EXPECT_EQ(failure.kind, platform::FailureKind::TooLarge) << failure.reason;
    EXPECT_EQ(failure.reason.rfind("too much work: ", 0), 0u) << failure.reason;
    EXPECT_NE(failure.reason.find(std::string("steps, the limit is ") + c.limit), std::string::npos)
        << failure.reason;
    if (c.steps > 0)
    {
        EXPECT_GT(budget.StepsSpent(), c.steps);
    }
    EXPECT_EQ(mesh.VertexCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WorkFileTest,
    testing::Values(
        // The file of the report: 3.9 MB placing 100,000 point primitives 524,288 times.
        WorkFile{"node_dag_placing_point_primitives", "dag.gltf",
                 [](const fs::path& f) { Write(f / "dag.gltf", NodeDagGltf(19, 100000, 0, 1)); }, 0,
                 "268,435,456"},
        // Triangle primitives without vertices: nothing to draw, and dearer to plan and build (a
        // smaller budget keeps the sanitizer's run short; the bound is the same code).
        WorkFile{"node_dag_placing_empty_triangle_primitives", "empty.gltf",
                 [](const fs::path& f) { Write(f / "empty.gltf", NodeDagGltf(19, 20000, 4, 0)); },
                 std::uint64_t{1} << 24, "16,777,216"},
        // Each spelling reads the library again: the bytes read count, whatever the library holds.
        WorkFile{"obj_naming_its_library_in_many_spellings", "spellings.obj",
                 [](const fs::path& f)
                 {
                     Write(f / "lib.mtl", Repeated("# a library of nothing but comments\n", 30000));
                     Write(f / "spellings.obj", ObjNamingLibrary(100000, Respelt));
                 },
                 std::uint64_t{1} << 22, "4,194,304"}),
    [](const testing::TestParamInfo<WorkFile>& file) { return std::string(file.param.name); });

// A library named again is not read again: a file naming its library of 20,000 materials on each of
// 100,000 lines loads on a small share of the steps, with the materials once.
TEST_F(LoadWork, ObjNamingItsLibraryOnEveryLineReadsItOnce)
{
    Write(folder_ / "lib.mtl", LibraryOfMaterials(20000));
    Write(folder_ / "every_line.obj", ObjNamingLibrary(100000, [](std::size_t) { return "lib.mtl"; }));
    platform::LoadBudget budget(platform::kMaxModelLoadBytes, platform::kMaxLoadSteps);
    platform::LoadBudgetScope scope(budget);
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    ASSERT_TRUE(platform::LoadModelFile((folder_ / "every_line.obj").string(), mesh, failure))
        << failure.reason;
    EXPECT_EQ(mesh.TriangleCount(), 1u);
    EXPECT_LT(budget.StepsSpent(), platform::kMaxLoadSteps / 16);
}

// A square grid of `side` x `side` quads in each format, its vertices numbered row by row.
struct Grid
{
    std::uint32_t side;
    std::uint32_t Vertices() const { return (side + 1) * (side + 1); }
    std::uint32_t Triangles() const { return side * side * 2; }
    template <class Quad> void ForQuads(Quad quad) const
    {
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x)
            {
                const std::uint32_t a = y * (side + 1) + x;
                quad(a, a + 1, a + side + 2, a + side + 1);
            }
    }
};

std::string GridGltf(const Grid& grid, const fs::path& folder)
{
    std::string bytes;
    const auto put = [&bytes](const auto& value)
    { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    for (std::uint32_t v = 0; v < grid.Vertices(); ++v)
        for (float c :
             {static_cast<float>(v % (grid.side + 1)), static_cast<float>(v / (grid.side + 1)), 0.0f})
            put(c);
    const std::size_t positionBytes = bytes.size();
    grid.ForQuads(
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
        {
            for (std::uint32_t i : {a, b, c, a, c, d})
                put(i);
        });
    Write(folder / "grid.bin", bytes);
    return "{\"asset\":{\"version\":\"2.0\"},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}],"
           "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
           std::to_string(grid.Vertices()) +
           ",\"type\":\"VEC3\"},{\"bufferView\":1,\"componentType\":5125,\"count\":" +
           std::to_string(grid.Triangles() * 3) +
           ",\"type\":\"SCALAR\"}],\"bufferViews\":[{\"buffer\":0,"
           "\"byteLength\":" +
           std::to_string(positionBytes) + "},{\"buffer\":0,\"byteOffset\":" + std::to_string(positionBytes) +
           ",\"byteLength\":" + std::to_string(bytes.size() - positionBytes) +
           "}],\"buffers\":[{\"byteLength\":" + std::to_string(bytes.size()) + ",\"uri\":\"grid.bin\"}]}";
}

std::string GridObj(const Grid& grid)
{
    std::string text;
    for (std::uint32_t v = 0; v < grid.Vertices(); ++v)
        text +=
            "v " + std::to_string(v % (grid.side + 1)) + " " + std::to_string(v / (grid.side + 1)) + " 0\n";
    grid.ForQuads(
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
        {
            text += "f " + std::to_string(a + 1) + " " + std::to_string(b + 1) + " " + std::to_string(c + 1) +
                    " " + std::to_string(d + 1) + "\n";
        });
    return text;
}

std::string GridX(const Grid& grid)
{
    std::string text = "xof 0303txt 0032\nMesh {\n" + std::to_string(grid.Vertices()) + ";\n";
    for (std::uint32_t v = 0; v < grid.Vertices(); ++v)
        text += std::to_string(v % (grid.side + 1)) + ";" + std::to_string(v / (grid.side + 1)) + ";0;" +
                (v + 1 < grid.Vertices() ? ",\n" : ";\n");
    text += std::to_string(grid.side * grid.side) + ";\n";
    std::uint32_t written = 0;
    grid.ForQuads(
        [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
        {
            text += "4;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                    std::to_string(d) + (++written < grid.side * grid.side ? ";,\n" : ";;\n");
        });
    return text + "}\n";
}

TEST_F(LoadWork, OrdinaryLargeModelsOfEveryFormatSpendASmallShareOfTheSteps)
{
    const Grid grid{300};
    Write(folder_ / "grid.gltf", GridGltf(grid, folder_));
    Write(folder_ / "grid.obj", GridObj(grid));
    Write(folder_ / "grid.x", GridX(grid));
    for (const char* file : {"grid.gltf", "grid.obj", "grid.x"})
    {
        SCOPED_TRACE(file);
        platform::LoadBudget budget(platform::kMaxModelLoadBytes, platform::kMaxLoadSteps);
        platform::LoadBudgetScope scope(budget);
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        ASSERT_TRUE(platform::LoadModelFile((folder_ / file).string(), mesh, failure)) << failure.reason;
        EXPECT_EQ(mesh.TriangleCount(), grid.Triangles());
        // Every corner is counted, in some measure, and the largest grid the memory bound allows
        // (half as many vertices as triangles) spends under three quarters of the steps.
        constexpr std::uint64_t kLargestGridTriangles =
            platform::kMaxModelLoadBytes /
            (platform::kModelBytesPerTriangle + platform::kModelBytesPerVertex / 2);
        EXPECT_GT(budget.StepsSpent(), grid.Triangles() / 8);
        EXPECT_LT(budget.StepsSpent() * (kLargestGridTriangles / grid.Triangles()),
                  platform::kMaxLoadSteps / 4 * 3);
    }
}

struct EndlessFile
{
    const char* name;
    const char* file;
    std::function<void(const fs::path& folder)> make;
};

class StoppedLoadTest : public LoadWork, public testing::WithParamInterface<EndlessFile>
{
};

// Without a bound of steps these loads run for many minutes.
TEST_P(StoppedLoadTest, EndsAsCancelledWhenItsBudgetIsCancelledFromAnotherThread)
{
    const EndlessFile& c = GetParam();
    c.make(folder_);
    platform::LoadBudget budget(platform::kMaxModelLoadBytes, UINT64_MAX);
    std::thread stopper(
        [&budget]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            budget.Cancel();
        });
    platform::XMesh mesh;
    platform::ModelLoadFailure failure;
    const auto start = std::chrono::steady_clock::now();
    {
        platform::LoadBudgetScope scope(budget);
        EXPECT_FALSE(platform::LoadModelFile((folder_ / c.file).string(), mesh, failure));
    }
    RecordProperty(
        "seconds",
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    stopper.join();
    EXPECT_EQ(failure.kind, platform::FailureKind::Cancelled) << failure.reason;
    EXPECT_EQ(failure.reason, platform::LoadCancelledFailure().reason);
    EXPECT_EQ(mesh.VertexCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoppedLoadTest,
    testing::Values(EndlessFile{"gltf_node_dag", "dag.gltf",
                                [](const fs::path& f)
                                { Write(f / "dag.gltf", NodeDagGltf(19, 100000, 0, 1)); }},
                    EndlessFile{"obj_naming_its_library_in_many_spellings", "spellings.obj",
                                [](const fs::path& f)
                                {
                                    Write(f / "lib.mtl", Repeated("# a library of comments\n", 30000));
                                    Write(f / "spellings.obj", ObjNamingLibrary(100000, Respelt));
                                }}),
    [](const testing::TestParamInfo<EndlessFile>& file) { return std::string(file.param.name); });

} // namespace
