// Tests of the real executable started where no display can be reached: it ends at once with
// status 2 and SDL's reason on standard error, before any book is opened or built, so the fresh
// home and documents folders it was given stay empty. A run that hangs is cut off by `timeout`
// and fails on its status.
#include "tests/support/book_test_support.h"
#include "tests/support/command_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

using namespace booktest;

namespace
{
struct DriverSetting
{
    const char* name;
    const char* environment; // how SDL_VIDEODRIVER is given to the program
};

void PrintTo(const DriverSetting& setting, std::ostream* out)
{
    *out << setting.name;
}

// Left to SDL, it would fall back to its offscreen driver and show nothing.
constexpr DriverSetting kSettings[] = {
    {"DriverLeftToSdl", "-u SDL_VIDEODRIVER"},
    {"X11Named", "SDL_VIDEODRIVER=x11"},
};

class NoDisplay : public testing::TestWithParam<DriverSetting>
{
};

TEST_P(NoDisplay, EndsWithStatusTwoAndTheReasonBeforeAnyBook)
{
    const TempFolder home;
    const std::string documents = home.File("Documents");
    const CommandRun run =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(GetParam().environment) + " HOME=" +
                   ShellQuoted(home.path().string()) + " XDG_DOCUMENTS_DIR=" + ShellQuoted(documents) +
                   " timeout 20 " + ShellQuoted(VIVERUZI_EXECUTABLE) + " 2>&1 >/dev/null");
    EXPECT_EQ(2, run.status) << run.output;
    const std::string lead = "the graphics layer could not start: ";
    const std::size_t reason = run.output.find(lead);
    ASSERT_NE(std::string::npos, reason) << run.output;
    const std::size_t lineEnd = run.output.find('\n', reason);
    EXPECT_GT(lineEnd, reason + lead.size()) << "no reason after the lead: " << run.output;
    EXPECT_FALSE(std::filesystem::exists(documents)) << "the documents folder was touched";
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "the program left files in its home";
}

INSTANTIATE_TEST_SUITE_P(WithoutADisplay, NoDisplay, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<DriverSetting>& param)
                         { return std::string(param.param.name); });

} // namespace
