// Tests of the PNG writer: a picture read back by the program's own decoder has its size and its
// pixels in place (rows from the top, alpha kept), a file in the way is replaced, and each refused
// write names its cause and leaves no file behind.
#include "platform/graphics/image_decoder.h"
#include "platform/graphics/png_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

class PngWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/viveruzi-png-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    platform::DecodedImage Read(const std::string& path) const
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        platform::DecodedImage image;
        platform::Failure failure;
        EXPECT_TRUE(platform::DecodeImage(bytes, &image, &failure)) << failure.reason;
        return image;
    }

    std::string folder;
};

// Three by two pixels, each its own: red, green, blue on top, then white, half-transparent grey, black.
const std::vector<std::uint8_t> kPicture = {
    255, 0,   0,   255, 0,   255, 0,   255, 0, 0, 255, 255, //
    255, 255, 255, 255, 128, 128, 128, 128, 0, 0, 0,   255,
};

} // namespace

TEST_F(PngWriterTest, APictureReadsBackWithItsSizeAndPixelsInPlace)
{
    const std::string path = folder + "/picture.png";
    platform::Failure failure;
    ASSERT_TRUE(platform::WritePng(path, 3, 2, kPicture.data(), failure)) << failure.reason;
    EXPECT_FALSE(failure);
    const platform::DecodedImage image = Read(path);
    ASSERT_EQ(3, image.width);
    ASSERT_EQ(2, image.height);
    ASSERT_EQ(kPicture.size(), image.bgra.size());
    for (std::size_t at = 0; at < kPicture.size(); at += 4)
    {
        SCOPED_TRACE(at / 4);
        const std::array<std::uint8_t, 4> rgba = {image.bgra[at + 2], image.bgra[at + 1], image.bgra[at],
                                                  image.bgra[at + 3]};
        EXPECT_EQ(
            (std::array<std::uint8_t, 4>{kPicture[at], kPicture[at + 1], kPicture[at + 2], kPicture[at + 3]}),
            rgba);
    }
}

TEST_F(PngWriterTest, AnExistingFileIsReplacedWhole)
{
    const std::string path = folder + "/picture.png";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(100000, 'x');
    }
    platform::Failure failure;
    ASSERT_TRUE(platform::WritePng(path, 3, 2, kPicture.data(), failure)) << failure.reason;
    EXPECT_LT(std::filesystem::file_size(path), 1000u);
    EXPECT_EQ(3, Read(path).width);
}

TEST_F(PngWriterTest, ARefusedWriteNamesItsCauseAndLeavesNoFile)
{
    std::filesystem::create_directories(folder + "/taken.png");
    struct Case
    {
        const char* name;
        std::string path;
        int width;
        const std::uint8_t* pixels;
        platform::FailureKind kind;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder in the way", folder + "/taken.png", 3, kPicture.data(), platform::FailureKind::WriteFailed,
         "a folder of that name is in the way"},
        {"a missing folder", folder + "/missing/picture.png", 3, kPicture.data(),
         platform::FailureKind::WriteFailed, "the folder does not exist"},
        {"a device", "/dev/null", 3, kPicture.data(), platform::FailureKind::WriteFailed,
         "it is not a regular file"},
        {"no pixels", folder + "/empty.png", 3, nullptr, platform::FailureKind::WrongFormat,
         "the picture is empty"},
        {"no width", folder + "/empty.png", 0, kPicture.data(), platform::FailureKind::WrongFormat,
         "the picture is empty"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::Failure failure;
        EXPECT_FALSE(platform::WritePng(c.path, c.width, 2, c.pixels, failure));
        EXPECT_EQ(c.kind, failure.kind);
        EXPECT_EQ(c.reason, failure.reason);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/taken.png"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/empty.png"));
}
