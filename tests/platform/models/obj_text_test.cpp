// Tests of the reading of OBJ text: every number read the same whether it is taken from its byte
// classes (64 readable bytes after it) or by the general reading (at the end of the text), a
// token read as far as it is a number, face numbers as atoi reads them, and line ends of every
// kind.
#include "platform/models/obj_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace
{

// The text of a statement's rest: `token` and what follows it, then as many blanks as `padding`;
// held in a buffer of its own size, so that a reading past its end is caught by the sanitizers.
std::vector<char> Padded(const std::string& token, std::size_t padding)
{
    const std::string text = token + std::string(padding, ' ');
    return std::vector<char>(text.begin(), text.end());
}

struct RealCase
{
    const char* token;
    float expected;
};

void PrintTo(const RealCase& c, std::ostream* out)
{
    *out << '"' << c.token << '"';
}

class ObjRealReading : public testing::TestWithParam<RealCase>
{
};

// -7 is the statement's default, given for a token that is no number.
TEST_P(ObjRealReading, GivesTheSameBitsNearTheEndOfTheTextAndFarFromIt)
{
    const RealCase& c = GetParam();
    for (const std::size_t padding : {std::size_t{0}, std::size_t{1}, std::size_t{100}})
    {
        const std::vector<char> text = Padded(c.token, padding);
        platform::ObjTextReader reader(text.data() + text.size());
        const char* p = text.data();
        const float value = reader.ReadReal(p, -7.0f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.expected))
            << "padding " << padding << ": " << value;
        // The token is passed over whole, whatever part of it is a number.
        const std::string token = c.token;
        if (!token.empty())
        {
            EXPECT_EQ(p - text.data(),
                      static_cast<std::ptrdiff_t>(std::min(token.find_first_of(" \t\n"), token.size())))
                << "padding " << padding;
        }
    }
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Tokens, ObjRealReading,
    testing::Values(RealCase{"1", 1.0f}, RealCase{"-1", -1.0f}, RealCase{"0.5", 0.5f},
                    RealCase{"-0.000001", -0.000001f}, RealCase{"12345678.12345678", 12345678.12345678f},
                    RealCase{"-0.997174978", -0.997174978f}, RealCase{"0.00167699996", 0.00167699996f},
                    RealCase{"0.123456789012345", 0.123456789012345f},
                    RealCase{"0.1234567890123456789", 0.1234567890123456789f},
                    RealCase{"123456789012345678", 123456789012345678.0f}, RealCase{"1e5", 1e5f},
                    RealCase{"1.5E-3", 1.5e-3f}, RealCase{"-2.5e+2", -250.0f}, RealCase{"+3", 3.0f},
                    RealCase{".25", 0.25f}, RealCase{"-.5", -0.5f}, RealCase{"5.", 5.0f},
                    RealCase{"-0", -0.0f}, RealCase{".", 0.0f}, RealCase{"-.", -0.0f}, RealCase{"1.5x", 1.5f},
                    RealCase{"1,5", 1.0f}, RealCase{"1.5.3", 1.5f}, RealCase{"1-2", 1.0f},
                    RealCase{"1.#QNAN0", 1.0f}, RealCase{"1e400", kInfinity}, RealCase{"-1e400", -kInfinity},
                    RealCase{"1e-400", 0.0f}, RealCase{"0e500", 0.0f}, RealCase{"3.5e38", kInfinity},
                    RealCase{"abc", -7.0f}, RealCase{"-", -7.0f}, RealCase{"1e", -7.0f},
                    RealCase{"1.5e+", -7.0f}, RealCase{"e5", -7.0f}, RealCase{"", -7.0f},
                    RealCase{"0.3\t9", 0.3f}, RealCase{"7\n8", 7.0f}));

TEST(ObjTextReading, ReadsTheNumbersOfALineInTurnAndStopsAtItsEnd)
{
    const std::string line = "v  1.5\t-2 3e1\r\nv 9 9 9\n";
    const std::vector<char> text = Padded(line, 100);
    platform::ObjTextReader reader(text.data() + text.size());
    const char* p = text.data() + 1;
    EXPECT_EQ(reader.ReadReal(p, 0), 1.5f);
    EXPECT_EQ(reader.ReadReal(p, 0), -2.0f);
    EXPECT_EQ(reader.ReadReal(p, 0), 30.0f);
    // The line has no fourth number: the default, and the reading stays at the line's end.
    EXPECT_EQ(reader.ReadReal(p, 4), 4.0f);
    EXPECT_EQ(*p, '\r');
    EXPECT_EQ(reader.NextLine(p), text.data() + line.find("v 9"));
}

TEST(ObjTextReading, ANulEndsWhatALineSaysButNotTheLine)
{
    const std::vector<char> text = Padded(std::string("v 1\0 2 3\nv 4", 12), 0);
    platform::ObjTextReader reader(text.data() + text.size());
    const char* p = text.data() + 1;
    EXPECT_EQ(reader.ReadReal(p, 0), 1.0f);
    EXPECT_EQ(reader.ReadReal(p, -1), -1.0f);
    EXPECT_EQ(reader.StopOf(text.data()), text.data() + 3);
    EXPECT_EQ(reader.NextLine(p), text.data() + 9);
}

TEST(ObjTextReading, LinesEndAtLfCrLfOrCr)
{
    const struct
    {
        std::string text;
        std::size_t next; // where the line after the first begins
    } cases[] = {{"ab\ncd", 3},
                 {"ab\r\ncd", 4},
                 {"ab\rcd", 3},
                 {"ab\r", 3},
                 {"ab", 2},
                 {std::string(40, 'x') + "\r\n" + std::string(40, 'y'), 42},
                 {std::string(40, 'x'), 40}};
    for (const auto& c : cases)
    {
        const std::vector<char> text = Padded(c.text, 0);
        platform::ObjTextReader reader(text.data() + text.size());
        EXPECT_EQ(reader.NextLine(text.data()) - text.data(), static_cast<std::ptrdiff_t>(c.next)) << c.text;
    }
}

struct CornerCase
{
    const char* text;
    int expected;
    std::size_t stop; // where the reading stops: the first '/', blank or end of what the line says
};

void PrintTo(const CornerCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class ObjCornerReading : public testing::TestWithParam<CornerCase>
{
};

TEST_P(ObjCornerReading, ReadsAsAtoiNearTheEndOfTheTextAndFarFromIt)
{
    const CornerCase& c = GetParam();
    for (const std::size_t padding : {std::size_t{0}, std::size_t{100}})
    {
        const std::vector<char> text = Padded(c.text, padding);
        platform::ObjTextReader reader(text.data() + text.size());
        const char* p = text.data();
        EXPECT_EQ(reader.ReadCornerNumber(p), c.expected) << "padding " << padding;
        EXPECT_EQ(p - text.data(), static_cast<std::ptrdiff_t>(c.stop)) << "padding " << padding;
    }
}

INSTANTIATE_TEST_SUITE_P(Corners, ObjCornerReading,
                         testing::Values(CornerCase{"123", 123, 3}, CornerCase{"-7/", -7, 2},
                                         CornerCase{"42/17/9", 42, 2}, CornerCase{"99999999", 99999999, 8},
                                         CornerCase{"123456789", 123456789, 9}, CornerCase{"+5", 5, 2},
                                         CornerCase{"12abc 3", 12, 5}, CornerCase{"/3", 0, 0},
                                         CornerCase{"", 0, 0}, CornerCase{"x", 0, 1},
                                         CornerCase{"\v5 6", 5, 2}, CornerCase{"2147483647", 2147483647, 10},
                                         CornerCase{"-2147483647", -2147483647, 11},
                                         CornerCase{"7\r", 7, 1}));

} // namespace
