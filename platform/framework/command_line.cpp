// This file contains the parser of the framework's command-line flags and the words between them.
// It reads the text only and keeps no state beyond the program's command line: a malformed flag is
// skipped and the rest of the line is still read.
#include "platform/framework/command_line.h"

#include <array>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace platform
{
namespace
{

char16_t LowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool NameIs(std::u16string_view name, std::string_view expected)
{
    if (name.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        if (LowerAscii(name[i]) != static_cast<char16_t>(expected[i]))
            return false;
    }
    return true;
}

// Values are ASCII numbers; anything else makes the value malformed.
std::optional<std::string> AsciiValue(std::u16string_view value)
{
    std::string text;
    for (char16_t c : value)
    {
        if (c > 0x7F)
            return std::nullopt;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

std::optional<int> IntegerValue(std::u16string_view value)
{
    const auto text = AsciiValue(value);
    if (!text || text->empty())
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return number;
}

std::optional<float> FloatValue(std::u16string_view value)
{
    const auto text = AsciiValue(value);
    if (!text || text->empty())
        return std::nullopt;
    float number = 0.f;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return number;
}

std::optional<int> PositiveValue(std::u16string_view value)
{
    const auto number = IntegerValue(value);
    if (number && *number > 0)
        return number;
    return std::nullopt;
}

void ApplyFlag(std::u16string_view name, std::optional<std::u16string_view> value,
               CommandLineSettings& settings)
{
    const std::u16string_view text = value.value_or(u"");
    if (NameIs(name, "adapter"))
    {
        if (const auto number = IntegerValue(text); number && *number >= 0)
            settings.adapter = *number;
    }
    else if (NameIs(name, "windowed"))
        settings.windowed = true;
    else if (NameIs(name, "fullscreen"))
        settings.windowed = false;
    else if (NameIs(name, "forceref"))
        settings.forceReference = true;
    else if (NameIs(name, "forcehal"))
        settings.forceReference = false;
    else if (NameIs(name, "forcevsync"))
    {
        if (const auto number = IntegerValue(text); number && (*number == 0 || *number == 1))
            settings.vsync = *number == 1;
    }
    else if (NameIs(name, "width"))
    {
        if (const auto number = PositiveValue(text))
            settings.width = number;
    }
    else if (NameIs(name, "height"))
    {
        if (const auto number = PositiveValue(text))
            settings.height = number;
    }
    else if (NameIs(name, "startx"))
    {
        if (const auto number = IntegerValue(text))
            settings.startX = number;
    }
    else if (NameIs(name, "starty"))
    {
        if (const auto number = IntegerValue(text))
            settings.startY = number;
    }
    else if (NameIs(name, "constantframetime"))
    {
        if (!value)
            settings.constantFrameTime = kDefaultConstantFrameTime;
        else if (const auto seconds = FloatValue(text); seconds && *seconds > 0.f)
            settings.constantFrameTime = seconds;
    }
    else if (NameIs(name, "quitafterframe"))
    {
        if (const auto number = PositiveValue(text))
            settings.quitAfterFrame = number;
    }
    else if (NameIs(name, "noerrormsgboxes"))
        settings.noErrorMessageBoxes = true;
    else if (NameIs(name, "nostats"))
        settings.noStats = true;
    // forceapi, output, forcewarp, forcepurehwvp, forcehwvp, forceswvp, relaunchmce and automation
    // are accepted like any unknown word: this device has one API, one output and one kind of
    // vertex processing, and there is no media-centre relaunch or automation host.
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

constexpr std::array<std::string_view, 22> kFlagNames = {
    "forceapi",        "adapter",   "windowed",      "output",     "fullscreen",        "forcehal",
    "forceref",        "forcewarp", "forcepurehwvp", "forcehwvp",  "forceswvp",         "forcevsync",
    "width",           "height",    "startx",        "starty",     "constantframetime", "quitafterframe",
    "noerrormsgboxes", "nostats",   "relaunchmce",   "automation",
};

// Words beginning with '-' are flags. On this platform an absolute path also begins with '/', so
// a word beginning with '/' is a flag only when it names one of the framework's flags.
bool IsFlagWord(std::u16string_view word)
{
    if (word.size() < 2)
        return false;
    if (word[0] == u'-')
        return true;
    if (word[0] != u'/')
        return false;
    const std::u16string_view flag = word.substr(1);
    const std::u16string_view name = flag.substr(0, flag.find(u':'));
    for (const std::string_view known : kFlagNames)
    {
        if (NameIs(name, known))
            return true;
    }
    return false;
}

// Splits at spaces outside double quotes; quotes group a word holding spaces and are not part of
// it, and \" stands for a quote inside a word, as the entry point writes arguments.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine)
{
    std::vector<std::u16string> words;
    std::u16string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i)
    {
        const char16_t c = commandLine[i];
        if (c == u'\\' && i + 1 < commandLine.size() && commandLine[i + 1] == u'"')
        {
            word.push_back(u'"');
            inWord = true;
            ++i;
        }
        else if (c == u'"')
        {
            quoted = !quoted;
            inWord = true;
        }
        else if (IsSpace(c) && !quoted)
        {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        }
        else
        {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::u16string& StoredCommandLine()
{
    static std::u16string commandLine;
    return commandLine;
}

} // namespace

void SetProgramCommandLine(std::u16string commandLine)
{
    StoredCommandLine() = std::move(commandLine);
}

const std::u16string& ProgramCommandLine()
{
    return StoredCommandLine();
}

void ParseCommandLine(std::u16string_view commandLine, CommandLineSettings& settings)
{
    for (const std::u16string& word : SplitCommandLine(commandLine))
    {
        if (!IsFlagWord(word))
            continue;
        const std::u16string_view flag = std::u16string_view(word).substr(1);
        const std::size_t colon = flag.find(u':');
        if (colon == std::u16string_view::npos)
            ApplyFlag(flag, std::nullopt, settings);
        else
            ApplyFlag(flag.substr(0, colon), flag.substr(colon + 1), settings);
    }
}

std::vector<std::u16string> CommandLineOperands(std::u16string_view commandLine)
{
    std::vector<std::u16string> operands;
    for (std::u16string& word : SplitCommandLine(commandLine))
    {
        if (!word.empty() && !IsFlagWord(word))
            operands.push_back(std::move(word));
    }
    return operands;
}

} // namespace platform
