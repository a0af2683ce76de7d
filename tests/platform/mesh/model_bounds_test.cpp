// Tests of the bounds every model reader applies: the reason of a refused bound in its one form,
// the memory check of a mesh's counts at and beyond the bound, and the opening of a model file, refused with
// its kind for each thing that is not a model file one may read.
#include "platform/core/load_limits.h"
#include "platform/core/regular_file.h"
#include "platform/mesh/model_bounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using platform::FailureKind;

TEST(ModelBounds, ARefusedBoundSaysTheCountAndTheLimitWithThousandsSeparators)
{
    const struct
    {
        std::uint64_t count;
        const char* unit;
        std::uint64_t limit;
        const char* reason;
    } cases[] = {
        {5000000, "vertices", 4194304, "5,000,000 vertices, the limit is 4,194,304"},
        {1001, "faces", 1000, "1,001 faces, the limit is 1,000"},
        {999, "values", 100, "999 values, the limit is 100"},
        {5368709120, "bytes", 536870912, "5,368,709,120 bytes, the limit is 536,870,912"},
        {18446744073709551615u, "bytes", 0, "18,446,744,073,709,551,615 bytes, the limit is 0"},
    };
    for (const auto& c : cases)
    {
        const platform::Failure failure = platform::TooLargeFailure(c.count, c.unit, c.limit);
        EXPECT_EQ(failure.kind, FailureKind::TooLarge);
        EXPECT_EQ(failure.reason, c.reason);
    }
}

// A model is bounded by the memory its merged arrays take, 64 bytes a vertex and 32 a triangle
// against 2 GiB, and by what 32-bit indices and a draw's index count can name.
TEST(ModelBounds, SizeCheckRefusesWhatTheArraysCannotHoldNamingTheBytesAndTheCounts)
{
    const struct
    {
        std::uint64_t vertices, triangles;
        const char* reason; // empty for a model within the bounds
    } cases[] = {
        // Far beyond the old count bound of 4,194,304, within the memory.
        {16000000, 16000000, ""},
        {6000000, 2000000, ""},
        {0, 67108864, ""},
        {33554432, 0, ""},
        {24000000, 19108864, ""}, // exactly 2 GiB
        {24000000, 19108865,
         "2,147,483,680 bytes for the arrays of 24,000,000 vertices and 19,108,865 "
         "triangles, the limit is 2,147,483,648"},
        {33554433, 0,
         "2,147,483,712 bytes for the arrays of 33,554,433 vertices and 0 triangles, the limit "
         "is 2,147,483,648"},
        {0, 67108865,
         "2,147,483,680 bytes for the arrays of 0 vertices and 67,108,865 triangles, the limit "
         "is 2,147,483,648"},
        // Counts no index can name are refused as such, whatever a larger budget would allow.
        {std::uint64_t{1} << 32, 0, "4,294,967,296 vertices, the limit is 4,294,967,295"},
        {3, std::uint64_t{5} << 30, "5,368,709,120 triangles, the limit is 715,827,882"},
        {~std::uint64_t{0}, ~std::uint64_t{0},
         "18,446,744,073,709,551,615 vertices, the limit is 4,294,967,295"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.vertices) + " vertices, " + std::to_string(c.triangles) + " triangles");
        platform::Failure failure{FailureKind::Damaged, "left alone"};
        const bool within = *c.reason == 0;
        EXPECT_EQ(platform::CheckModelSize(c.vertices, c.triangles, failure), within);
        EXPECT_EQ(failure.kind, within ? FailureKind::Damaged : FailureKind::TooLarge);
        EXPECT_EQ(failure.reason, within ? "left alone" : c.reason);
    }
}

class OpenModelFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("viveruzi-bounds-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    std::filesystem::path folder_;
};

TEST_F(OpenModelFileTest, RefusesWhatIsNoModelFileToReadWithItsKind)
{
    const struct
    {
        const char* name;
        std::function<void(const std::string& path)> make;
        FailureKind kind;
        const char* reasonPart;
    } cases[] = {
        {"missing.x", [](const std::string&) {}, FailureKind::NotFound, "missing.x"},
        {"folder.x", [](const std::string& p) { std::filesystem::create_directory(p); },
         FailureKind::Unreadable, "is a folder"},
        {"pipe.x", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         FailureKind::Unreadable, "named pipe"},
        {"empty.x", [](const std::string& p) { std::ofstream{p}; }, FailureKind::WrongFormat, "empty"},
        // Sparse: refused from its size alone.
        {"huge.x",
         [](const std::string& p)
         {
             std::ofstream{p};
             std::filesystem::resize_file(p, platform::kMaxModelFileBytes + 1);
         },
         FailureKind::TooLarge, "536,870,913 bytes, the limit is 536,870,912"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        c.make(path);
        platform::RegularFile file;
        platform::Failure failure;
        EXPECT_FALSE(platform::OpenModelFile(path, file, failure));
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_NE(failure.reason.find(c.reasonPart), std::string::npos) << failure.reason;
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(OpenModelFileTest, OpensAModelFileByEitherSeparator)
{
    std::ofstream(Path("cube.x")) << "xof 0303txt 0032\n";
    for (const std::string& path : {Path("cube.x"), folder_.string() + "\\cube.x"})
    {
        platform::RegularFile file;
        platform::Failure failure;
        EXPECT_TRUE(platform::OpenModelFile(path, file, failure)) << failure.reason;
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Size(), 17u);
        EXPECT_FALSE(failure);
    }
}

} // namespace
