// Tests of the PNG writer: a picture read back as it was written (rows top first, alpha kept), a
// file in its place replaced whole, the failures a caller reports (no picture, a path that cannot
// be created) leaving no file, and a folder or a device at the path refused and left as it was.
#include "platform/graphics/png_writer.h"
#include "tests/support/png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// The process id keeps test programs running at the same time apart. Within one process each call
// gives the same folder, made again if it was removed, so a test can call this both to build paths
// and to clean up.
std::filesystem::path ScratchFolder()
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("png_writer_test." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(PngWriter, PictureReadsBackWithItsRowsAndAlpha)
{
    constexpr int kWidth = 3;
    constexpr int kHeight = 2;
    // The six pixels all differ, so swapped rows, columns or channels would show. The second row
    // has alphas 40, 128 and 0, which would reveal a writer that drops alpha or multiplies the
    // colours by it.
    const std::vector<std::uint8_t> rgba = {255, 0,  0,  255, 0,   255, 0,  255, 0, 0, 255, 255,
                                            10,  20, 30, 40,  200, 100, 50, 128, 0, 0, 0,   0};
    const std::string path = (ScratchFolder() / "picture.png").string();
    platform::Failure failure;
    ASSERT_TRUE(platform::WritePng(path, kWidth, kHeight, rgba.data(), failure)) << failure.reason;
    // A successful write must also leave the failure unset.
    EXPECT_FALSE(failure);
    const test::RgbaPicture picture = test::ReadPngFile(path);
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    EXPECT_EQ(picture.rgba, rgba);
    std::filesystem::remove_all(ScratchFolder());
}

TEST(PngWriter, AFileInItsPlaceIsReplacedWhole)
{
    const std::string path = (ScratchFolder() / "picture.png").string();
    {
        // The inner scope closes the stream, so all 100000 bytes are in the file before the writer
        // runs. They are no PNG, so the read below fails if the old start is still there.
        std::ofstream old(path, std::ios::binary);
        old << std::string(100000, 'x');
    }
    const std::vector<std::uint8_t> rgba(2 * 2 * 4, 200);
    platform::Failure failure;
    ASSERT_TRUE(platform::WritePng(path, 2, 2, rgba.data(), failure)) << failure.reason;
    EXPECT_EQ(test::ReadPngFile(path).rgba, rgba);
    std::filesystem::remove_all(ScratchFolder());
}

TEST(PngWriter, AFolderOrADeviceAtThePathIsRefusedAndLeftAsItWas)
{
    // A folder under a picture's name, so that only the kind of thing at the path is wrong.
    const std::filesystem::path folder = ScratchFolder() / "taken.png";
    std::filesystem::create_directories(folder);
    const struct
    {
        std::string path;
        // Looked for anywhere in the reason, which may say more around it.
        const char* words;
    } cases[] = {
        {folder.string(), "Is a directory"},
        // A device is no picture file; the program must neither write it nor take it away.
        {"/dev/null", "it is not a regular file"},
    };
    // One valid pixel, so the refusal can come only from the path.
    const std::vector<std::uint8_t> rgba(4, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        platform::Failure failure;
        EXPECT_FALSE(platform::WritePng(c.path, 1, 1, rgba.data(), failure));
        EXPECT_EQ(platform::FailureKind::WriteFailed, failure.kind);
        EXPECT_NE(std::string::npos, failure.reason.find(c.words)) << failure.reason;
    }
    // Checked after the writes: a writer that removes its target on failure would have taken these
    // away.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    std::filesystem::remove_all(ScratchFolder());
}

struct RefusedWrite
{
    const char* name;
    int width;
    int height;
    // When false the test passes a null pointer in place of the pixels.
    bool withPixels;
    const char* file; // below the scratch folder
    platform::FailureKind kind;
};

class PngWriterRefuses : public ::testing::TestWithParam<RefusedWrite>
{
};

TEST_P(PngWriterRefuses, WithTheReasonAndNoFile)
{
    const RefusedWrite& write = GetParam();
    // Sixteen bytes are just enough for the 2 by 2 cases; the cases with a zero or negative side
    // have no pixels to read.
    const std::vector<std::uint8_t> rgba(4 * 4, 7);
    const std::filesystem::path path = ScratchFolder() / write.file;
    platform::Failure failure;
    EXPECT_FALSE(platform::WritePng(path.string(), write.width, write.height,
                                    write.withPixels ? rgba.data() : nullptr, failure));
    EXPECT_EQ(failure.kind, write.kind);
    EXPECT_FALSE(failure.reason.empty());
    // Holds for both kinds: a bad picture must not leave an empty or partial file, and a missing
    // folder must not be created for it.
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(ScratchFolder());
}

// The first three cases name a file that could be created, so the picture alone is at fault. In
// the last the picture is good, but the folder "none" is never made. The lambda puts each case's
// name into the test's name, so names must be unique and contain only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngWriterRefuses,
    ::testing::Values(
        RefusedWrite{"ZeroWidth", 0, 2, true, "a.png", platform::FailureKind::WrongFormat},
        RefusedWrite{"NegativeHeight", 2, -1, true, "a.png", platform::FailureKind::WrongFormat},
        RefusedWrite{"NoPixels", 2, 2, false, "a.png", platform::FailureKind::WrongFormat},
        RefusedWrite{"MissingFolder", 2, 2, true, "none/a.png", platform::FailureKind::WriteFailed}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
