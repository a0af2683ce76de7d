// This file contains the reading of the picture forms of the command line. The framework's own
// parser reads -width:W and -height:H, so they take the same spelling, case and places as for the
// window; the files are the words that are no flags, in their order.
#include "app/picture_command_line.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/command_line.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace
{

// The first run of characters between spaces or tabs, as a view into `line`, so the text behind it
// must outlive the result. " --render a b" gives start 1 and end 9, hence the eight characters
// "--render"; a blank line gives an empty view.
std::u16string_view FirstWord(std::u16string_view line)
{
    const std::size_t start = line.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos)
        return {};
    const std::size_t end = line.find_first_of(u" \t", start);
    return line.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
}

// The whole of `text` must be the number: from_chars takes no leading space or plus sign, and
// "256px" fails because it stops at the p. `side` may already hold a value out of range when this
// returns false, as for "20000".
bool ReadSide(const std::string& text, int& side)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, side);
    return error == std::errc() && stop == end && side >= 1 && side <= kMaxPictureSide;
}

const std::string kSideRange = "a whole number from 1 to " + std::to_string(kMaxPictureSide);

} // namespace

PictureRequest PictureRequestFromCommandLine(LPCWSTR commandLine)
{
    // Mode None with no error is the answer for a null line and for any other first word.
    PictureRequest request;
    if (!commandLine)
        return request;
    const std::u16string_view line(commandLine);
    const std::u16string_view mode = FirstWord(line);
    if (mode == u"--render")
        request.mode = PictureMode::Render;
    else if (mode == u"--thumbnail")
        request.mode = PictureMode::Thumbnail;
    else
        return request;

    std::vector<std::string> files;
    // The mode word is a flag and not among the operands, so "--thumbnail 256 a.obj a.png" gives
    // three.
    for (const std::u16string& operand : platform::CommandLineOperands(line))
        files.push_back(platform::WideToUtf8(operand));
    if (request.mode == PictureMode::Thumbnail)
    {
        if (files.size() != 3)
        {
            request.error = "--thumbnail takes SIZE FILE OUT.png";
            return request;
        }
        if (!ReadSide(files[0], request.width))
        {
            request.error = "the thumbnail's size \"" + files[0] + "\" is not " + kSideRange;
            return request;
        }
        request.height = request.width;
        request.input = files[1];
        request.output = files[2];
        return request;
    }

    if (files.size() != 2)
    {
        request.error = "--render takes FILE OUT.png [-width:W -height:H]";
        return request;
    }
    request.input = files[0];
    request.output = files[1];
    platform::CommandLineSettings settings;
    platform::ParseCommandLine(line, settings);
    // Each side falls back by itself: -width:1024 alone gives 1024 x 600.
    request.width = settings.width.value_or(kDefaultRenderWidth);
    request.height = settings.height.value_or(kDefaultRenderHeight);
    // The paths and sides are already filled in here, so a caller must look at `error` before
    // using them.
    if (request.width > kMaxPictureSide || request.height > kMaxPictureSide)
        request.error = "the picture's width and height are each " + kSideRange;
    return request;
}
