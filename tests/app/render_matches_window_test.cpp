// Tests that `viveruzi --render` of a book draws its front object as the window shows it: the
// picture of a book whose current chain holds one object, made by the real executable without a
// display, against a frame read back from the viewer run in this process at the same size. They
// are close, not equal: the window also draws its overlay text, and the two contexts may round
// differently.
#include "tests/support/command_run.h"
#include "tests/support/desktop_fixture.h"
#include "tests/support/png_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace apptest;

namespace
{

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The overlay's statistics lines stand in the top rows; the help is hidden at the start.
constexpr int kOverlayRows = 80;

class RenderMatchesWindow : public DesktopFixture
{
};

TEST_F(RenderMatchesWindow, BookPictureIsCloseToTheWindowsFrame)
{
    const std::string book = documents.File("single.trvx");
    WriteBookOfSingleChains(book, documents.programFolder() + "/Misc/teapot.x", 3);
    const std::string output = documents.File("render.png");
    const booktest::CommandRun run = booktest::RunCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 " + booktest::ShellQuoted(VIVERUZI_EXECUTABLE) +
        " --render " + booktest::ShellQuoted(book) + " " + booktest::ShellQuoted(output) +
        " -width:" + std::to_string(kWidth) + " -height:" + std::to_string(kHeight) + " 2>&1");
    ASSERT_EQ(0, run.status) << run.output;
    const test::RgbaPicture picture = test::ReadPngFile(output);
    ASSERT_EQ(kWidth, picture.width);
    ASSERT_EQ(kHeight, picture.height);

    ASSERT_EQ(S_OK, viewer.Start((u"-width:320 -height:240 \"" + Wide(book) + u"\"").c_str()));
    viewer.Frames(3);
    ASSERT_EQ(kWidth, viewer.Width());
    ASSERT_EQ(kHeight, viewer.Height());

    long long difference = 0;
    int modelPixels = 0;
    int farApart = 0;
    for (int y = kOverlayRows; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Pixel window = viewer.PixelAt(x, y);
            const std::uint8_t* rendered = picture.At(x, y);
            const int channels[3] = {std::abs(window[0] - rendered[0]), std::abs(window[1] - rendered[1]),
                                     std::abs(window[2] - rendered[2])};
            const int pixelDifference = channels[0] + channels[1] + channels[2];
            difference += pixelDifference;
            if (pixelDifference > 48)
                ++farApart;
            if (!IsClearColour(window))
                ++modelPixels;
        }
    const int compared = (kHeight - kOverlayRows) * kWidth;
    EXPECT_GT(modelPixels, compared / 50) << "the window shows no model to compare";
    EXPECT_LT(static_cast<double>(difference) / compared, 4.0) << "mean difference per pixel";
    EXPECT_LT(farApart, compared / 100) << "pixels clearly apart";
    viewer.Exit();
}

} // namespace
