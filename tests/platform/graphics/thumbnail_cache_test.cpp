// Tests of the shared thumbnail cache in a cache folder of the test's own: the name the desktop
// gives a file's picture, a picture written with its URI and modification time and found fresh
// afterwards, a stale one refused until it is written again, and the refusals of bad input. A
// failure leaves the test's temporary folder only.
#include "platform/graphics/thumbnail_cache.h"

#include "tests/support/book_test_support.h"
#include "tests/support/png_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;

class ThumbnailCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = folder.File("ship model.x");
        booktest::WriteBytes(model, "xof 0303txt 0032\n");
    }
    std::string CacheFolder() const { return folder.File("cache") + "/thumbnails/normal"; }
    static std::vector<std::uint8_t> Pixels(int width, int height)
    {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i), 200, 30, 255});
        return rgba;
    }

    booktest::TempFolder folder;
    booktest::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", folder.File("cache")};
    std::string model;
};

TEST_F(ThumbnailCache, NamesAPictureByTheMd5OfTheEscapedFileUri)
{
    EXPECT_EQ("file:///tmp/a%20b/m%C3%A9sh.x", platform::ThumbnailUri("/tmp/a b/./m\xC3\xA9sh.x"));
    EXPECT_EQ(CacheFolder() + "/a193d965b2e4e9ee8a38f13d82ebdcb4.png",
              platform::ThumbnailCachePath("/tmp/a b/m\xC3\xA9sh.x"));
    const booktest::ScopedEnvironment noCacheHome("XDG_CACHE_HOME", std::nullopt);
    const booktest::ScopedEnvironment home("HOME", "/home/someone");
    EXPECT_EQ("/home/someone/.cache/thumbnails/normal/a193d965b2e4e9ee8a38f13d82ebdcb4.png",
              platform::ThumbnailCachePath("/tmp/a b/m\xC3\xA9sh.x"));
}

TEST_F(ThumbnailCache, WritesThePictureWithItsUriAndTimeAndFindsItFreshAfterwards)
{
    EXPECT_FALSE(platform::FreshThumbnailPath(model).has_value());
    platform::Failure failure;
    ASSERT_TRUE(platform::WriteThumbnail(model, 3, 2, Pixels(3, 2), failure)) << failure.reason;
    const std::string cached = *platform::ThumbnailCachePath(model);
    EXPECT_EQ(cached, platform::FreshThumbnailPath(model));

    const test::RgbaPicture picture = test::ReadPngFile(cached);
    ASSERT_EQ(3, picture.width);
    ASSERT_EQ(2, picture.height);
    EXPECT_EQ(Pixels(3, 2), picture.rgba);
    const std::string bytes = booktest::ReadBytes(cached);
    struct stat status
    {
    };
    ASSERT_EQ(0, stat(model.c_str(), &status));
    EXPECT_NE(std::string::npos,
              bytes.find(std::string("tEXtThumb::URI") + '\0' + *platform::ThumbnailUri(model)));
    EXPECT_NE(std::string::npos,
              bytes.find(std::string("tEXtThumb::MTime") + '\0' + std::to_string(status.st_mtim.tv_sec)));
    EXPECT_NE(std::string::npos, platform::ThumbnailUri(model)->find("ship%20model.x"));
    // Only the picture is left in the folder: the temporary name was renamed.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(CacheFolder()))
        ++files;
    EXPECT_EQ(1, files);
}

TEST_F(ThumbnailCache, APictureOfAnOlderFileIsStaleUntilWrittenAgain)
{
    platform::Failure failure;
    ASSERT_TRUE(platform::WriteThumbnail(model, 2, 2, Pixels(2, 2), failure));
    fs::last_write_time(model, fs::last_write_time(model) + std::chrono::seconds(5));
    EXPECT_FALSE(platform::FreshThumbnailPath(model).has_value());
    ASSERT_TRUE(platform::WriteThumbnail(model, 2, 2, Pixels(2, 2), failure));
    EXPECT_TRUE(platform::FreshThumbnailPath(model).has_value());
    // A picture kept under the name that names another file is not this file's.
    booktest::WriteBytes(model + ".other", "xof ");
    fs::copy_file(*platform::ThumbnailCachePath(model), *platform::ThumbnailCachePath(model + ".other"));
    EXPECT_FALSE(platform::FreshThumbnailPath(model + ".other").has_value());
    // Nor is a file that is no PNG.
    booktest::WriteBytes(*platform::ThumbnailCachePath(model), "not a picture");
    EXPECT_FALSE(platform::FreshThumbnailPath(model).has_value());
}

TEST_F(ThumbnailCache, RefusesBadSizesAndMissingFilesWithoutWriting)
{
    const struct
    {
        std::string path;
        int width;
        int height;
        std::size_t pixels;
        platform::FailureKind kind;
    } cases[] = {
        {model, 0, 4, 0, platform::FailureKind::WrongFormat},
        {model, platform::kThumbnailSide + 1, 1, platform::kThumbnailSide + 1,
         platform::FailureKind::WrongFormat},
        {model, 2, 2, 3, platform::FailureKind::WrongFormat},
        {model + ".gone", 2, 2, 4, platform::FailureKind::NotFound},
    };
    for (const auto& item : cases)
    {
        platform::Failure failure;
        const std::vector<std::uint8_t> rgba(item.pixels * 4, 7);
        EXPECT_FALSE(platform::WriteThumbnail(item.path, item.width, item.height, rgba, failure))
            << item.width;
        EXPECT_EQ(item.kind, failure.kind) << item.width;
        EXPECT_FALSE(failure.reason.empty());
    }
    EXPECT_FALSE(fs::exists(CacheFolder()));
}

} // namespace
