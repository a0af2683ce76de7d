// Tests of the framework's command-line parser: each flag with '-' or '/', values after ':',
// names in any case, and malformed or unknown words ignored without disturbing the rest.
#include "platform/framework/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include <string>

namespace
{

using platform::CommandLineSettings;

// The tests turn a command line into a settings object, or into its list of operands, and compare
// that with a table of expected results. Parsing starts from default settings and writes just the
// values the line gives, so a default-made object stands for a line that said nothing valid. The
// tables therefore state what differs from the defaults, and the comparison covers the other
// fields too, which shows that a bad word changed nothing else.
CommandLineSettings Parse(std::u16string_view line)
{
    CommandLineSettings settings;
    platform::ParseCommandLine(line, settings);
    return settings;
}

struct CommandLineCase
{
    const char16_t* line;
    CommandLineSettings expected;
};

// Builds an expected result from the defaults plus the changes made by `set`. A plain function
// pointer is enough because the lambdas in the tables capture nothing.
CommandLineSettings With(void (*set)(CommandLineSettings&))
{
    CommandLineSettings settings;
    set(settings);
    return settings;
}

// Compares field by field so that a failure names the setting. A field added to the settings must
// be added here as well, or a wrong value in it goes unnoticed.
void ExpectSame(const CommandLineSettings& expected, const CommandLineSettings& actual)
{
    EXPECT_EQ(expected.adapter, actual.adapter);
    EXPECT_EQ(expected.windowed, actual.windowed);
    EXPECT_EQ(expected.forceReference, actual.forceReference);
    EXPECT_EQ(expected.vsync, actual.vsync);
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.height, actual.height);
    EXPECT_EQ(expected.startX, actual.startX);
    EXPECT_EQ(expected.startY, actual.startY);
    EXPECT_EQ(expected.constantFrameTime, actual.constantFrameTime);
    EXPECT_EQ(expected.quitAfterFrame, actual.quitAfterFrame);
    EXPECT_EQ(expected.noErrorMessageBoxes, actual.noErrorMessageBoxes);
    EXPECT_EQ(expected.noStats, actual.noStats);
}

TEST(CommandLine, EachFlagIsReadWithEitherPrefixAndInAnyCase)
{
    // When two flags set the same value the later one wins, as with -windowed -fullscreen. Start
    // positions may be negative, and -constantframetime without a value means a thirtieth of a
    // second.
    const CommandLineCase cases[] = {
        {u"", {}},
        {u"-width:800 -height:600", With([](CommandLineSettings& s) { s.width = 800, s.height = 600; })},
        {u"/WIDTH:1024 /Height:768", With([](CommandLineSettings& s) { s.width = 1024, s.height = 768; })},
        {u"-windowed", With([](CommandLineSettings& s) { s.windowed = true; })},
        {u"-windowed -fullscreen", With([](CommandLineSettings& s) { s.windowed = false; })},
        {u"-forceref", With([](CommandLineSettings& s) { s.forceReference = true; })},
        {u"-forceref -forcehal", With([](CommandLineSettings& s) { s.forceReference = false; })},
        {u"-forcevsync:0", With([](CommandLineSettings& s) { s.vsync = false; })},
        {u"-forcevsync:1", With([](CommandLineSettings& s) { s.vsync = true; })},
        {u"-adapter:0", With([](CommandLineSettings& s) { s.adapter = 0; })},
        {u"-startx:-20 -starty:40", With([](CommandLineSettings& s) { s.startX = -20, s.startY = 40; })},
        {u"-constantframetime", With([](CommandLineSettings& s) { s.constantFrameTime = 1.f / 30.f; })},
        {u"-constantframetime:0.25", With([](CommandLineSettings& s) { s.constantFrameTime = 0.25f; })},
        {u"-quitafterframe:3", With([](CommandLineSettings& s) { s.quitAfterFrame = 3; })},
        {u"-noerrormsgboxes -nostats",
         With([](CommandLineSettings& s) { s.noErrorMessageBoxes = true, s.noStats = true; })},
        {u"\t-width:640\r\n-height:480  ",
         With([](CommandLineSettings& s) { s.width = 640, s.height = 480; })},
    };
    for (const CommandLineCase& c : cases)
    {
        // Narrows the line unit by unit for the failure message; characters outside ASCII come out
        // wrong there, which does not affect the parse.
        SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)));
        ExpectSame(c.expected, Parse(c.line));
    }
}

TEST(CommandLine, MalformedAndUnknownWordsAreIgnoredWithoutLosingTheRest)
{
    // A value is taken whole or not at all: 12x is not read as 12, and a number too large for the
    // setting is dropped, not cut to fit. Names must match in full, so neither -widthx nor -wid
    // counts as -width. Zero is refused for -width and -quitafterframe.
    const CommandLineCase cases[] = {
        {u"width:800 -height:600", With([](CommandLineSettings& s) { s.height = 600; })},
        {u"-width: -width:abc -width:-5 -width:0 -width:12x", {}},
        {u"-widthx:800 -wid:800 - / -:5", {}},
        {u"-forcevsync:2 -forcevsync -quitafterframe:0 -constantframetime:-1 -constantframetime:", {}},
        {u"-forceapi:9 -output:1 -forcewarp -forcepurehwvp -forcehwvp -forceswvp -relaunchmce -automation "
         u"-unknown:7 -quitafterframe:2",
         With([](CommandLineSettings& s) { s.quitAfterFrame = 2; })},
        {u"-width:\u0661\u0662", {}}, // digits outside ASCII are not numbers here
        {u"-width:99999999999999999999", {}},
    };
    for (const CommandLineCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)));
        ExpectSame(c.expected, Parse(c.line));
    }
}

TEST(CommandLine, LaterTextIsLayeredOverEarlierText)
{
    CommandLineSettings settings;
    platform::ParseCommandLine(u"-width:800 -nostats", settings);
    // Parses into the same object: the width is replaced and the height added, while -nostats from
    // the first text stays set.
    platform::ParseCommandLine(u"-width:1024 -height:700", settings);
    EXPECT_EQ(1024, settings.width);
    EXPECT_EQ(700, settings.height);
    EXPECT_TRUE(settings.noStats);
}

TEST(CommandLine, WordsThatAreNoFlagsAreOperandsWhereverTheyStand)
{
    // A leading slash alone does not make a flag: /home/me/book.trvx is an operand, but /windowed
    // and /forceapi:9 are not, although the latter sets nothing. Words starting with a dash, such
    // as --help, are left out too. Quotes join words and are removed, \" gives a quote character,
    // and an empty pair of quotes gives no operand.
    const struct
    {
        const char16_t* line;
        std::vector<std::u16string> operands;
    } cases[] = {
        {u"", {}},
        {u"-width:640 -nostats", {}},
        {u"book.trvx", {u"book.trvx"}},
        {u"-width:640 book.trvx -height:480", {u"book.trvx"}},
        {u"/home/me/book.trvx /nostats", {u"/home/me/book.trvx"}},
        {u"/WIDTH:640 /windowed /forceapi:9", {}},
        {u"\"/home/me/my books/a.trvx\" -windowed", {u"/home/me/my books/a.trvx"}},
        {u"\"say \\\"hi\\\".trvx\" second", {u"say \"hi\".trvx", u"second"}},
        {u"--help", {}},
        {u"\"\"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)));
        EXPECT_EQ(c.operands, platform::CommandLineOperands(c.line));
    }
    // Quoted flags and flags beside quoted paths are still read.
    CommandLineSettings settings;
    // The first quoted text is one word, so its -windowed is part of a path. The quotes around
    // -height:200 are taken off and leave an ordinary flag.
    platform::ParseCommandLine(u"\"/tmp/a -windowed b\" -width:320 \"-height:200\"", settings);
    EXPECT_EQ(320, settings.width);
    EXPECT_EQ(200, settings.height);
    EXPECT_FALSE(settings.windowed.has_value()) << "a flag inside a quoted path was read";
}

} // namespace
