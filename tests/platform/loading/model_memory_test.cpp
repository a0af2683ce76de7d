// Tests of what a model load may hold: glTF files made by the tests to cost far more memory than
// their size (one huge data URI, a large .bin named by several buffers, buffers naming a file far
// outside the model's folder), each loaded in a child process as the viewer loads a model, under
// an address-space limit, its peak asserted; a buffer named twice is read once; three large models
// loading side by side stay within their chain's pool. Times and peaks are recorded.
#include "tests/support/child_load.h"
#include "tests/support/model_fixtures.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/loading/model_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::uint64_t kNoSteps = std::numeric_limits<std::uint64_t>::max();

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The box's .gltf with its one buffer `bufferJson` (the whole buffer object).
std::string BoxWithBuffers(const std::string& buffersJson)
{
    const std::string box = test::BoxGltf("box.bin", "box.png");
    return Replaced(box, R"({"uri": "box.bin", "byteLength": 840})", buffersJson);
}

// Writes the box's .gltf whose buffer is a data URI of `bytes` bytes: the box's data, then zeros.
// The text is written in pieces, so the test never holds it whole.
void WriteBoxWithLargeDataUri(const std::filesystem::path& path, std::uint64_t bytes)
{
    const std::string box = test::BoxBuffer(); // 840 bytes, a whole number of base64 groups
    const std::string uri = test::DataUri(box);
    const std::string text =
        BoxWithBuffers(R"({"uri": ")" + uri + R"(", "byteLength": )" + std::to_string(bytes) + "}");
    const std::size_t end = text.find(uri) + uri.size();
    std::ofstream out(path, std::ios::binary);
    out << text.substr(0, end);
    const std::string zeros(std::size_t{1} << 20, 'A');
    for (std::uint64_t left = (bytes - box.size()) / 3 * 4; left > 0;)
    {
        const std::uint64_t piece = std::min<std::uint64_t>(left, zeros.size());
        out.write(zeros.data(), static_cast<std::streamsize>(piece));
        left -= piece;
    }
    out << text.substr(end);
}

// Writes a .bin of `bytes` bytes that holds the box's data and then nothing: a sparse file.
void WriteSparseBoxBuffer(const std::filesystem::path& path, std::uint64_t bytes)
{
    test::WriteFile(path, test::BoxBuffer());
    std::filesystem::resize_file(path, bytes);
}

// `count` buffers naming `uri` of `bytes` bytes; the box's four views spread over them.
std::string BuffersNaming(const std::string& uri, std::uint64_t bytes, int count)
{
    std::string buffers;
    for (int i = 0; i < count; ++i)
        buffers += (i ? ", " : "") + std::string(R"({"uri": ")") + uri + R"(", "byteLength": )" +
                   std::to_string(bytes) + "}";
    std::string text = BoxWithBuffers(buffers);
    int view = 0;
    for (std::size_t at = text.find(R"("buffer": 0)"); at != std::string::npos;
         at = text.find(R"("buffer": 0)", at + 1))
        text.replace(at, 11, R"("buffer": )" + std::to_string(view++ % count));
    return text;
}

test::ChildLoad LoadModelInChild(const std::filesystem::path& path)
{
    return test::RunLoadInChild(
        [&](platform::XMesh& mesh, platform::Failure& failure)
        {
            platform::ModelLoadFailure why;
            const bool loaded = platform::LoadModelFile(path.string(), mesh, why);
            failure = {why.kind, why.reason};
            return loaded;
        },
        std::chrono::seconds(120));
}

class ModelMemoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Two levels below the system's temporary folder, so that the model's neighbourhood (the
        // folder that holds its own) is a folder of this test's, not the whole temporary folder.
        folder_ = test::FreshFolder("memory") / "models";
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_.parent_path()); }

    void Record(const test::ChildLoad& result)
    {
        RecordProperty("seconds", std::to_string(result.seconds));
        RecordProperty("peak_kilobytes", std::to_string(result.peakKilobytes));
    }

    std::filesystem::path folder_;
};

// The peak a load of these files may reach: the file and the buffer it holds once, and the
// program's own memory; what the same files took before, several times over, is named beside.
constexpr long kLargeBufferPeakKilobytes = 1200 * 1024;

TEST_F(ModelMemoryTest, AHalfGigabyteGltfOfOneDataUriLoadsHoldingItOnce)
{
    // 507 MB of text, 380 MB once decoded: 2.4 GB at its peak when the URI was copied four times.
    const auto path = folder_ / "one_data_uri.gltf";
    WriteBoxWithLargeDataUri(path, std::uint64_t{380} * 1000 * 1000 / 3 * 3);
    const test::ChildLoad result = LoadModelInChild(path);
    Record(result);
    ASSERT_TRUE(result.ended) << result.reason;
    EXPECT_TRUE(result.loaded) << result.reason;
    EXPECT_EQ(result.triangles, 12u);
#ifndef TEST_UNDER_ADDRESS_SANITIZER
    EXPECT_LT(result.peakKilobytes, kLargeBufferPeakKilobytes);
#endif
}

TEST_F(ModelMemoryTest, SixBuffersNamingOneLargeBinReadItOnce)
{
    // Six buffers naming one 400 MB .bin took 2.7 GB, the file read once for each.
    const std::uint64_t bytes = std::uint64_t{400} << 20;
    WriteSparseBoxBuffer(folder_ / "large.bin", bytes);
    const auto path = folder_ / "six_buffers.gltf";
    test::WriteFile(path,
                    Replaced(BuffersNaming("large.bin", bytes, 6), R"("uri": "large.bin", "byteLength")",
                             R"("uri": "./large.bin", "byteLength")"));
    const test::ChildLoad result = LoadModelInChild(path);
    Record(result);
    ASSERT_TRUE(result.ended) << result.reason;
    EXPECT_TRUE(result.loaded) << result.reason;
    EXPECT_EQ(result.triangles, 12u);
#ifndef TEST_UNDER_ADDRESS_SANITIZER
    EXPECT_LT(result.peakKilobytes, kLargeBufferPeakKilobytes);
#endif
}

TEST_F(ModelMemoryTest, BuffersNamingAFileOutsideTheModelsNeighbourhoodAreRefused)
{
    // 200 buffers naming one large file elsewhere on the system (here this test's own program) set
    // out to read it 200 times; named absolutely, through the folders above or by a link beside the
    // model, it is not read.
    const std::filesystem::path elsewhere = std::filesystem::canonical("/proc/self/exe");
    const std::uint64_t bytes = std::filesystem::file_size(elsewhere);
    std::string upwards;
    for (auto part = std::filesystem::canonical(folder_); part.has_relative_path(); part = part.parent_path())
        upwards += "../";
    std::filesystem::create_symlink(elsewhere, folder_ / "link.bin");
    for (const std::string& name :
         {elsewhere.string(), upwards + elsewhere.relative_path().string(), std::string("link.bin")})
    {
        SCOPED_TRACE(name);
        const auto path = folder_ / "elsewhere.gltf";
        test::WriteFile(path, BuffersNaming(name, bytes, 200));
        const test::ChildLoad result = LoadModelInChild(path);
        Record(result);
        ASSERT_TRUE(result.ended) << result.reason;
        EXPECT_FALSE(result.loaded);
        EXPECT_EQ(result.kind, platform::FailureKind::Unreadable) << result.reason;
        EXPECT_NE(result.reason.find("lies outside the model's folder and the folder that holds it"),
                  std::string::npos)
            << result.reason;
    }
}

TEST_F(ModelMemoryTest, FilesOfTheModelsFolderItsSubfoldersAndTheFolderBesideItAreRead)
{
    const std::string box = test::BoxBuffer();
    test::WriteFile(folder_ / "parts" / "box.bin", box);
    test::WriteFile(folder_.parent_path() / "buffers" / "box.bin", box);
    for (const std::string& uri : {std::string("parts/box.bin"), std::string("../buffers/box.bin"),
                                   (folder_ / "parts" / "box.bin").string()})
    {
        SCOPED_TRACE(uri);
        test::WriteFile(folder_ / "near.gltf", test::BoxGltf(uri));
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        EXPECT_TRUE(platform::LoadModelFile((folder_ / "near.gltf").string(), mesh, failure))
            << failure.reason;
        EXPECT_EQ(mesh.TriangleCount(), 12u);
    }
}

TEST_F(ModelMemoryTest, ABufferNamedTwiceIsReadOnce)
{
    // The budget holds the .bin read once, in place: a second read, or a copy, would be refused.
    const std::uint64_t bytes = std::uint64_t{8} << 20;
    WriteSparseBoxBuffer(folder_ / "twice.bin", bytes);
    const auto path = folder_ / "twice.gltf";
    test::WriteFile(path,
                    Replaced(BuffersNaming("twice.bin", bytes, 2), R"("uri": "twice.bin", "byteLength")",
                             R"("uri": "./twice.bin", "byteLength")"));
    for (const std::uint64_t budgetBytes : {2 * bytes - 1, bytes - 1})
    {
        SCOPED_TRACE(budgetBytes);
        platform::LoadBudget budget(budgetBytes, kNoSteps);
        const platform::LoadBudgetScope scope(budget);
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        const bool loaded = platform::LoadModelFile(path.string(), mesh, failure);
        EXPECT_EQ(loaded, budgetBytes > bytes) << failure.reason;
        if (!loaded)
        {
            EXPECT_EQ(failure.kind, platform::FailureKind::TooLarge);
            EXPECT_NE(failure.reason.find("bytes of model files, the limit is"), std::string::npos)
                << failure.reason;
        }
    }
}

// Loads the models at `paths` on a thread each, side by side, each within a model's budget drawn
// from one pool of `poolBytes`, as a chain's workers do. True when every one loaded; otherwise the
// first failure that is not the pool's refusal, or the pool's when it refused one.
bool LoadSideBySide(const std::vector<std::filesystem::path>& paths, std::uint64_t poolBytes,
                    platform::XMesh& mesh, platform::Failure& failure)
{
    platform::LoadBudget pool(poolBytes, kNoSteps);
    std::vector<platform::XMesh> meshes(paths.size());
    std::vector<platform::ModelLoadFailure> failures(paths.size());
    std::vector<std::thread> loads;
    for (std::size_t i = 0; i < paths.size(); ++i)
        loads.emplace_back(
            [&, i]
            {
                platform::LoadBudget budget(platform::kMaxModelLoadBytes, kNoSteps, &pool);
                const platform::LoadBudgetScope scope(budget);
                platform::LoadModelFile(paths[i].string(), meshes[i], failures[i]);
            });
    for (std::thread& load : loads)
        load.join();
    bool all = true;
    for (const platform::ModelLoadFailure& f : failures)
        if (f)
        {
            const bool pools = f.kind == platform::FailureKind::OutOfMemory &&
                               f.reason.find("the loads running together") != std::string::npos;
            if (all || !pools)
                failure = {f.kind, f.reason};
            all = false;
            if (!pools)
                break;
        }
    mesh = std::move(meshes[0]);
    return all && pool.Reserved() == 0;
}

TEST_F(ModelMemoryTest, ThreeLargeDataUriModelsLoadSideBySideWithinTheirPool)
{
    // Three such models of a chain took 7.6 GB together; each now holds its text and its buffer.
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 3; ++i)
    {
        paths.push_back(folder_ / ("side_" + std::to_string(i) + ".gltf"));
        WriteBoxWithLargeDataUri(paths.back(), std::uint64_t{60} << 20);
    }
    // A pool with room for the three, and one with room for one at a time: as the loads meet in
    // time, some of them are then refused, never the pool's bound passed.
    struct Case
    {
        std::uint64_t poolBytes;
        bool allLoad;
    } cases[] = {{std::uint64_t{600} << 20, true}, {std::uint64_t{200} << 20, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.poolBytes);
        const test::ChildLoad result =
            test::RunLoadInChild([&](platform::XMesh& mesh, platform::Failure& failure)
                                 { return LoadSideBySide(paths, c.poolBytes, mesh, failure); },
                                 std::chrono::seconds(120));
        Record(result);
        ASSERT_TRUE(result.ended) << result.reason;
        if (c.allLoad)
            EXPECT_TRUE(result.loaded) << result.reason;
        else if (!result.loaded)
        {
            EXPECT_EQ(result.kind, platform::FailureKind::OutOfMemory) << result.reason;
            EXPECT_NE(result.reason.find("the loads running together would hold more than"),
                      std::string::npos)
                << result.reason;
        }
#ifndef TEST_UNDER_ADDRESS_SANITIZER
        // The pool, and the program's own memory beside it.
        EXPECT_LT(result.peakKilobytes, static_cast<long>(c.poolBytes / 1024) + 150 * 1024);
#endif
    }
}

// A grid of `n` x `n` quads as OBJ and as a text .x file: 4 * n * n bytes of positions at least.
std::string ObjGrid(int n)
{
    std::string text;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            text += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const int a = y * (n + 1) + x + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 2) +
                    " " + std::to_string(a + n + 1) + "\n";
        }
    return text;
}

std::string XGrid(int n)
{
    std::string text = "xof 0303txt 0032\nMesh {\n" + std::to_string((n + 1) * (n + 1)) + ";\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            text += std::to_string(x) + ";" + std::to_string(y) + ";0;,";
    text.back() = ';';
    text += "\n" + std::to_string(n * n) + ";\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const int a = y * (n + 1) + x;
            text += "4;" + std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + n + 2) +
                    "," + std::to_string(a + n + 1) + ";,";
        }
    text.back() = ';';
    return text + "\n}\n";
}

TEST_F(ModelMemoryTest, EveryReaderReservesWhatItHoldsOnTheLoadsBudget)
{
    // Each model holds several times its file once read: a budget of the file and a little more is
    // refused by what the reader holds beyond the file, the model's own budget takes it.
    WriteBoxWithLargeDataUri(folder_ / "grid.gltf", std::uint64_t{3} << 20);
    test::WriteFile(folder_ / "grid.obj", ObjGrid(300));
    test::WriteFile(folder_ / "grid.x", XGrid(300));
    const struct
    {
        const char* name;
        const char* heldBeyondTheFile;
    } cases[] = {{"grid.gltf", "bytes of decoded data URIs"},
                 {"grid.obj", "bytes of OBJ values"},
                 {"grid.x", "bytes of parsed values"}};
    for (const auto& c : cases)
    {
        const std::uint64_t fileBytes = std::filesystem::file_size(folder_ / c.name);
        for (const std::uint64_t budgetBytes : {fileBytes + (64 << 10), platform::kMaxModelLoadBytes})
        {
            SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(budgetBytes));
            platform::LoadBudget budget(budgetBytes, kNoSteps);
            const platform::LoadBudgetScope scope(budget);
            platform::XMesh mesh;
            platform::ModelLoadFailure failure;
            const bool loaded = platform::LoadModelFile((folder_ / c.name).string(), mesh, failure);
            EXPECT_EQ(loaded, budgetBytes == platform::kMaxModelLoadBytes) << failure.reason;
            if (!loaded)
            {
                EXPECT_EQ(failure.kind, platform::FailureKind::TooLarge);
                EXPECT_NE(failure.reason.find(c.heldBeyondTheFile), std::string::npos) << failure.reason;
            }
        }
    }
}

TEST(ChainLoadByteBound, IsTheFixedCapOrHalfTheMachinesMemory)
{
    const std::uint64_t physical = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                                   static_cast<std::uint64_t>(::sysconf(_SC_PAGE_SIZE));
    EXPECT_EQ(platform::ChainLoadByteBound(), std::min(platform::kMaxChainLoadBytes, physical / 2));
}

} // namespace
