// Tests of "--help" and "--version" through the real executables of the viewer and its two tools:
// each answers on standard output with status 0 and does nothing else (the viewer opens no
// window), and a failed write of the answer ends with status 1 and a message.
#include "tests/support/command_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace booktest;

namespace
{
struct Program
{
    const char* name;
    const char* executable;
};

void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.name;
}

constexpr Program kPrograms[] = {
    {"viveruzi", VIVERUZI_EXECUTABLE},
    {"trvx", TRVX_EXECUTABLE},
    {"xinfo", XINFO_EXECUTABLE},
};

class StandardOptions : public testing::TestWithParam<Program>
{
protected:
    CommandRun Run(const std::string& arguments) const
    {
        // No display: the viewer must answer before it would look for one.
        return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none " +
                          ShellQuoted(GetParam().executable) + " " + arguments);
    }
};

TEST_P(StandardOptions, HelpPrintsTheUsageAndEndsWithZero)
{
    const CommandRun run = Run("--help 2>/dev/null");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(0u, run.output.find("usage: " + std::string(GetParam().name) + " ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("--version")) << run.output;
}

TEST_P(StandardOptions, VersionPrintsTheNameAndVersionOnOneLine)
{
    const CommandRun run = Run("--version 2>/dev/null");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(std::string(GetParam().name) + " (Tavrin 3D Viveruzi) " VIVERUZI_VERSION "\n", run.output);
}

TEST_P(StandardOptions, TheFirstOfTheTwoOptionsIsAnswered)
{
    EXPECT_EQ(0u, Run("--help --version 2>/dev/null").output.find("usage: "));
    EXPECT_EQ(0u, Run("--version --help 2>/dev/null").output.find(GetParam().name));
}

TEST_P(StandardOptions, AnAnswerThatCannotBeWrittenEndsWithOne)
{
    const CommandRun run = Run("--help 2>&1 >/dev/full");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(std::string(GetParam().name) + ": cannot write to standard output\n", run.output);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, StandardOptions, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& param)
                         { return std::string(param.param.name); });

TEST(StandardOptions, AfterADoubleDashTheOptionsAreTheProgramsOwnWords)
{
    // For xinfo "--help" after "--" is a file name like any other, which does not exist.
    const CommandRun run = RunCommand(ShellQuoted(XINFO_EXECUTABLE) + " -- --help 2>/dev/null");
    EXPECT_NE(0, run.status);
    EXPECT_EQ(std::string::npos, run.output.find("usage: "));
}

TEST(StandardOptions, TheToolsStillRefuseWrongUsageWithTwo)
{
    for (const char* executable : {TRVX_EXECUTABLE, XINFO_EXECUTABLE})
    {
        const CommandRun run = RunCommand(ShellQuoted(executable) + " 2>&1");
        EXPECT_EQ(2, run.status) << executable;
        EXPECT_EQ(0u, run.output.find("usage: ")) << run.output;
    }
}
} // namespace
