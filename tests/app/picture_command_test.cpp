// Tests of the pictures made from the command line by the real executable, with no display (DISPLAY
// and WAYLAND_DISPLAY unset, a fresh home): the thumbnail of each model format and of a book has the
// asked size, is no flat colour and holds its model away from the edges, and nothing but the output
// file is written; `--render` takes its size from -width and -height; each failure ends with its
// documented status and a reason on standard error, and leaves no output file.
#include "tests/support/book_test_support.h"
#include "tests/support/command_run.h"
#include "tests/support/generated_collection.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/png_file.h"
#include "tests/support/viewer_media.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace booktest;

namespace
{

// The picture run's statuses, as app/picture_command.h and the manual page give them.
constexpr int kWritten = 0;
constexpr int kWrongCommandLine = 20;
constexpr int kInputMissing = 21;
constexpr int kInputRefused = 22;
constexpr int kNoGraphics = 23;
constexpr int kNotWritten = 24;

// Runs viveruzi with `arguments` (already quoted) and `environment` in a home of its own, without
// a display; the home is handed back so that a test can see it was left empty.
CommandRun RunPicture(const TempFolder& home, const std::string& arguments,
                      const std::string& environment = "")
{
    return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + ShellQuoted(home.path().string()) +
                      " XDG_CACHE_HOME=" + ShellQuoted(home.File(".cache")) + " " + environment +
                      " timeout 60 " + ShellQuoted(VIVERUZI_EXECUTABLE) + " " + arguments + " 2>&1");
}

// The paths of every file and folder below `folder`, relative to it.
std::set<std::string> FilesUnder(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(std::filesystem::relative(entry.path(), folder).string());
    return files;
}

bool SameColour(const std::uint8_t* a, const std::uint8_t* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The picture's model stands clear of its edges: every pixel of the border rows and columns is the
// background of the top-left corner, and some pixel inside is not.
void ExpectModelInFrame(const test::RgbaPicture& picture)
{
    ASSERT_GT(picture.width, 2);
    const std::uint8_t* background = picture.At(0, 0);
    for (int x = 0; x < picture.width; ++x)
    {
        EXPECT_TRUE(SameColour(picture.At(x, 0), background)) << "top edge at " << x;
        EXPECT_TRUE(SameColour(picture.At(x, picture.height - 1), background)) << "bottom edge at " << x;
    }
    for (int y = 0; y < picture.height; ++y)
    {
        EXPECT_TRUE(SameColour(picture.At(0, y), background)) << "left edge at " << y;
        EXPECT_TRUE(SameColour(picture.At(picture.width - 1, y), background)) << "right edge at " << y;
    }
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const std::uint8_t* p = picture.At(x, y);
            colours.insert(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
                           p[2]);
        }
    EXPECT_GT(colours.size(), 2u) << "the picture is one flat colour, or the model is";
}

struct ThumbnailCase
{
    const char* name;
    const char* input; // in the generated collection; "box.glb" and "book.trvx" are written by the test
};

class Thumbnail : public testing::TestWithParam<ThumbnailCase>
{
};

TEST_P(Thumbnail, HasTheSizeAndTheModelInFrameAndWritesNothingElse)
{
    const DocumentsFixture documents;
    apptest::WriteSampleMedia(documents.programFolder());
    const TempFolder home;
    const TempFolder outputs;
    std::string input = (test::GeneratedCollection() / GetParam().input).string();
    if (std::string(GetParam().input) == "box.glb")
    {
        input = outputs.File("box.glb");
        WriteBytes(input, test::BoxGlb());
    }
    else if (std::string(GetParam().input) == "book.trvx")
    {
        input = outputs.File("book.trvx");
        WriteDefaultBook(input);
    }
    const std::set<std::string> documentsBefore = FilesUnder(documents.documents());
    const std::set<std::string> outputsBefore = FilesUnder(outputs.path().string());
    const std::string output = outputs.File("thumbnail.png");
    const CommandRun run =
        RunPicture(home, "--thumbnail 128 " + ShellQuoted(input) + " " + ShellQuoted(output));
    ASSERT_EQ(kWritten, run.status) << run.output;
    const test::RgbaPicture picture = test::ReadPngFile(output);
    EXPECT_EQ(128, picture.width);
    EXPECT_EQ(128, picture.height);
    ExpectModelInFrame(picture);
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "the thumbnailer wrote into its home";
    EXPECT_EQ(documentsBefore, FilesUnder(documents.documents()))
        << "the thumbnailer changed the documents folder";
    std::set<std::string> outputsAfter = outputsBefore;
    outputsAfter.insert("thumbnail.png");
    EXPECT_EQ(outputsAfter, FilesUnder(outputs.path().string())) << "the book or model's folder changed";
}

INSTANTIATE_TEST_SUITE_P(
    EachFormatAndABook, Thumbnail,
    testing::Values(ThumbnailCase{"TextX", "Misc/teapot.x"},
                    ThumbnailCase{"Gltf", "Interchange/airplane.gltf"}, ThumbnailCase{"Glb", "box.glb"},
                    ThumbnailCase{"Obj", "Interchange/dwarf.obj"}, ThumbnailCase{"Book", "book.trvx"}),
    [](const testing::TestParamInfo<ThumbnailCase>& param) { return std::string(param.param.name); });

TEST(Render, TakesItsSizeFromWidthAndHeight)
{
    const TempFolder home;
    const TempFolder outputs;
    const std::string output = outputs.File("teapot.png");
    const CommandRun run =
        RunPicture(home, "--render " + ShellQuoted((test::GeneratedCollection() / "Misc/teapot.x").string()) +
                             " " + ShellQuoted(output) + " -width:200 -height:90");
    ASSERT_EQ(kWritten, run.status) << run.output;
    const test::RgbaPicture picture = test::ReadPngFile(output);
    EXPECT_EQ(200, picture.width);
    EXPECT_EQ(90, picture.height);
}

struct FailureCase
{
    const char* name;
    const char* arguments;   // {in} is the input file, {out} the output path
    const char* inputName;   // the input's file name
    const char* inputBytes;  // written to the input; null for the sample teapot, or for no file
    const char* environment; // for the run
    int status;
    const char* reason; // a part of what standard error says
};

constexpr const char* kTextX = "xof 0303txt 0032\n";

constexpr FailureCase kFailures[] = {
    {"OneFileOnly", "--render {in}", "in.x", kTextX, "", kWrongCommandLine, "--render takes FILE OUT.png"},
    {"SizeNotANumber", "--thumbnail big {in} {out}", "in.x", kTextX, "", kWrongCommandLine,
     "is not a whole number"},
    {"SizeTooLarge", "--render {in} {out} -width:20000", "in.x", kTextX, "", kWrongCommandLine, "16384"},
    {"MissingModel", "--render {in} {out}", "in.x", nullptr, "", kInputMissing, "file not found"},
    {"NoModel", "--render {in} {out}", "in.x", "this is no model\n", "", kInputRefused, "not a model file"},
    {"NoBook", "--thumbnail 64 {in} {out}", "in.trvx", "this is no book\n", "", kInputRefused, "in.trvx: "},
    {"NoGraphics", "--render {in} {out}", "", nullptr, "MESA_GL_VERSION_OVERRIDE=2.1", kNoGraphics,
     "OpenGL 3.3"},
    {"OutputFolderMissing", "--render {in} none/{out}", "", nullptr, "", kNotWritten, "cannot create"},
};

class PictureFailure : public testing::TestWithParam<FailureCase>
{
};

std::string Replaced(std::string text, const std::string& word, const std::string& by)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

TEST_P(PictureFailure, EndsWithItsStatusAndReasonAndNoPicture)
{
    const FailureCase& failure = GetParam();
    const TempFolder home;
    const TempFolder files;
    std::string input = (test::GeneratedCollection() / "Misc/teapot.x").string();
    if (*failure.inputName)
        input = files.File(failure.inputName);
    if (failure.inputBytes)
        WriteBytes(input, failure.inputBytes);
    std::string arguments =
        Replaced(failure.arguments, "none/{out}", ShellQuoted(files.File("none/out.png")));
    arguments = Replaced(arguments, "{out}", ShellQuoted(files.File("out.png")));
    arguments = Replaced(arguments, "{in}", ShellQuoted(input));
    const CommandRun run = RunPicture(home, arguments, failure.environment);
    EXPECT_EQ(failure.status, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(failure.reason)) << run.output;
    EXPECT_FALSE(std::filesystem::exists(files.File("out.png")));
    EXPECT_FALSE(std::filesystem::exists(files.File("none")));
}

INSTANTIATE_TEST_SUITE_P(Statuses, PictureFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& param)
                         { return std::string(param.param.name); });

} // namespace
