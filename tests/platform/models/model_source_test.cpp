// Tests of the whole-file read the model readers reach their files through: the file's bytes as
// they are on disk, mapped; pages handed back stay readable with the same bytes; memory that is no
// mapped model file is never handed back, since that would drop what it holds.
#include "platform/models/model_source.h"

#include "tests/support/model_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

std::string PatternOf(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

std::span<const unsigned char> AsUnsigned(std::span<const char> bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

TEST(ModelSource, AFileReadIsItsBytesAndStaysSoOnceItsPagesAreHandedBack)
{
    const auto folder = test::FreshFolder("model_source");
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string pattern = PatternOf(page * 5 + 123);
    test::WriteFile(folder / "model.bin", pattern);
    platform::ModelBytes bytes;
    platform::Failure failure;
    ASSERT_TRUE(platform::ReadModelSource((folder / "model.bin").string(), bytes, failure)) << failure.reason;
    ASSERT_EQ(std::string(bytes.data(), bytes.size()), pattern);
    // A part, then the whole: what is read afterwards is read again from the file.
    platform::ReleaseReadPages(AsUnsigned(bytes).subspan(page / 2, page * 2));
    platform::ReleaseReadPages(AsUnsigned(bytes));
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), pattern);
    const platform::ModelBytes moved = std::move(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(std::string(moved.data(), moved.size()), pattern);
    std::filesystem::remove_all(folder);
}

TEST(ModelSource, MemoryThatIsNoMappedModelFileIsNeverHandedBack)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::string pattern = PatternOf(page * 8);
    const std::vector<char> held(pattern.begin(), pattern.end());
    const platform::ModelBytes inMemory{std::vector<char>(pattern.begin(), pattern.end())};
    platform::ReleaseReadPages(AsUnsigned(held));
    platform::ReleaseReadPages(AsUnsigned(inMemory));
    EXPECT_EQ(std::string(held.begin(), held.end()), pattern);
    EXPECT_EQ(std::string(inMemory.data(), inMemory.size()), pattern);
}

TEST(ModelSource, AFileThatCannotBeReadLeavesNoBytes)
{
    const auto folder = test::FreshFolder("model_source_missing");
    platform::ModelBytes bytes{std::vector<char>(16, 'x')};
    platform::Failure failure;
    EXPECT_FALSE(platform::ReadModelSource((folder / "missing.bin").string(), bytes, failure));
    EXPECT_EQ(failure.kind, platform::FailureKind::NotFound);
    EXPECT_TRUE(bytes.empty());
    std::filesystem::remove_all(folder);
}

} // namespace
