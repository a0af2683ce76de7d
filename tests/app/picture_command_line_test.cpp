// Tests of the reading of the picture forms of the command line: which lines ask for a picture,
// the files and size each form takes, and the words for a line that cannot run.
#include "app/picture_command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One command line and what the parser must make of it. The input, output and sizes count only in
// rows with an empty error.
struct LineCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char16_t* line;
    PictureMode mode;
    const char* input;
    const char* output;
    int width;
    int height;
    const char* error; // a part of the error; empty for a request that can run
};

// Options may stand before, between or after the files, as RenderWithSizeAround shows, and a
// thumbnail's single number gives both sides: 256 becomes 256 by 256.
constexpr LineCase kLines[] = {
    {"WindowWithoutPictureWord", u"-windowed book.trvx", PictureMode::None, "", "", 800, 600, ""},
    {"PictureWordNotFirst", u"book.trvx --render a.x b.png", PictureMode::None, "", "", 800, 600, ""},
    {"RenderAtTheDefaultSize", u"--render a.x b.png", PictureMode::Render, "a.x", "b.png", 800, 600, ""},
    {"RenderWithSizeAround", u"--render -width:320 \"my model.x\" b.png -height:200", PictureMode::Render,
     "my model.x", "b.png", 320, 200, ""},
    {"RenderOfOneFile", u"--render a.x", PictureMode::Render, "", "", 800, 600, "--render takes"},
    {"RenderTooWide", u"--render a.x b.png -width:16385", PictureMode::Render, "a.x", "b.png", 16385, 600,
     "16384"},
    {"Thumbnail", u"--thumbnail 256 a.glb out.png", PictureMode::Thumbnail, "a.glb", "out.png", 256, 256, ""},
    {"ThumbnailSizeNoNumber", u"--thumbnail 25x a.glb out.png", PictureMode::Thumbnail, "", "", 800, 600,
     "is not a whole number"},
    {"ThumbnailSizeZero", u"--thumbnail 0 a.glb out.png", PictureMode::Thumbnail, "", "", 0, 600, "from 1"},
    {"ThumbnailWithoutOutput", u"--thumbnail 128 a.glb", PictureMode::Thumbnail, "", "", 800, 600,
     "--thumbnail takes"},
};

class PictureCommandLine : public testing::TestWithParam<LineCase>
{
};

TEST_P(PictureCommandLine, ReadsTheFormItsFirstWordNames)
{
    const LineCase& line = GetParam();
    const PictureRequest request = PictureRequestFromCommandLine(line.line);
    EXPECT_EQ(line.mode, request.mode);
    // An empty expected error is found at position 0 of any text, so this check alone would pass a
    // row that failed unexpectedly; the next one closes that gap by requiring both to be empty or
    // neither.
    EXPECT_NE(std::string::npos, request.error.find(line.error)) << request.error;
    EXPECT_EQ(std::string(line.error).empty(), request.error.empty()) << request.error;
    // A refused request is not compared further, so the 16385 in RenderTooWide is not checked.
    if (!request.error.empty())
        return;
    EXPECT_EQ(line.input, request.input);
    EXPECT_EQ(line.output, request.output);
    // Without a picture word the files must still be empty, but the sizes are left unchecked.
    if (request.mode != PictureMode::None)
    {
        EXPECT_EQ(line.width, request.width);
        EXPECT_EQ(line.height, request.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, PictureCommandLine, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& param)
                         { return std::string(param.param.name); });

} // namespace
