// Tests of the debugger output: silent unless VIVERUZI_DEBUG is set to something other than
// empty or "0", and then the text (wide text as UTF-8) unchanged on stderr.
#include "tests/support/book_test_support.h"

#include "platform/core/debug_output.h"

#include <gtest/gtest.h>

using namespace booktest;

namespace
{
std::string CaptureDebugOutput()
{
    ::testing::internal::CaptureStderr();
    OutputDebugStringA("path: /tmp/Zoë\n");
    OutputDebugStringW(u"New Tavrin Book Error!\n");
    OutputDebugStringA(nullptr);
    return ::testing::internal::GetCapturedStderr();
}
} // namespace

TEST(DebugOutput, IsSilentUnlessSwitchedOn)
{
    for (const char* value : {"", "0"})
    {
        ScopedEnvironment debug("VIVERUZI_DEBUG", std::string(value));
        EXPECT_EQ(CaptureDebugOutput(), "") << "VIVERUZI_DEBUG=" << value;
    }
    ScopedEnvironment unset("VIVERUZI_DEBUG", std::nullopt);
    EXPECT_EQ(CaptureDebugOutput(), "");
}

TEST(DebugOutput, WritesTextUnchangedToStderrWhenSwitchedOn)
{
    ScopedEnvironment debug("VIVERUZI_DEBUG", std::string("1"));
    EXPECT_EQ(CaptureDebugOutput(), "path: /tmp/Zoë\nNew Tavrin Book Error!\n");
}
