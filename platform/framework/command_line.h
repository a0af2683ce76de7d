// This file contains the framework's command-line flags and their parser. A flag starts with '-'
// or '/', its value follows ':'; names are matched without regard to case. Unknown words, flags
// with a missing or malformed value, and values out of range are ignored, so parsing never fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// What the command line asks for; an unset field leaves the program's own choice in place.
struct CommandLineSettings
{
    std::optional<int> adapter;             // adapter:N
    std::optional<bool> windowed;           // windowed (true) or fullscreen (false); the last one wins
    std::optional<bool> forceReference;     // forceref (true) or forcehal (false); the last one wins
    std::optional<bool> vsync;              // forcevsync:0 or forcevsync:1
    std::optional<int> width;               // width:N, N > 0
    std::optional<int> height;              // height:N, N > 0
    std::optional<int> startX;              // startx:N
    std::optional<int> startY;              // starty:N
    std::optional<float> constantFrameTime; // constantframetime[:seconds], seconds > 0; 1/30 without a value
    std::optional<int> quitAfterFrame;      // quitafterframe:N, N > 0
    bool noErrorMessageBoxes = false;       // noerrormsgboxes
    bool noStats = false;                   // nostats
};

// The default frame time of a constantframetime flag given without a value.
constexpr float kDefaultConstantFrameTime = 1.f / 30.f;

// Parses `commandLine` (the arguments only, without the program's name) on top of `settings`,
// so that several strings can be layered (the command line, then extra text from the program).
void ParseCommandLine(std::u16string_view commandLine, CommandLineSettings& settings);

// The words of `commandLine` that are not flags (a file to open, say), in their order, with the
// quotes that group a word holding spaces removed.
std::vector<std::u16string> CommandLineOperands(std::u16string_view commandLine);

// The program's command line (arguments only), as the platform's entry point received it; the
// framework reads it when it is initialised. Empty until the entry point sets it.
void SetProgramCommandLine(std::u16string commandLine);
const std::u16string& ProgramCommandLine();

} // namespace platform
