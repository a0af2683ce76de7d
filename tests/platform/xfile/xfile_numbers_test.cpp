// Tests of how text values are read: decimals of every shape wherever they fall among the bytes,
// the exact rounding of halfway cases, integers in every form the format allows, and face lists
// that end where their counts say. Plain text and compressed text must read alike.
#include "tests/support/xfile_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace
{

const char* const kHeader = "xof 0303txt 0032\n";
const char* const kValues =
    "template Values { <1b6a7f41-3a0e-4f7c-9d2b-5e8c0a1f2d3e> DWORD n; array FLOAT v[n]; }\n";
const char* const kWords =
    "template Words { <2c7b8052-4b1f-4081-8e3c-6f9d1b203e4f> DWORD n; array DWORD v[n]; }\n";

// The values of the slots of the file's one data object, read from the text and from its
// compressed form, which must agree. Long runs of decimals are held apart from the slots.
std::vector<std::uint32_t> ParsedSlots(const std::string& bytes)
{
    platform::XDocument doc;
    platform::Failure failure;
    EXPECT_TRUE(platform::ParseXFile(std::span<const char>(bytes.data(), bytes.size()), doc, failure))
        << failure.reason;
    std::vector<std::uint32_t> values(doc.slots.begin(), doc.slots.end());
    for (const platform::XBorrowedRun& run : doc.borrowed)
    {
        EXPECT_TRUE(std::holds_alternative<platform::XRunOwned>(run.values))
            << "a run held elsewhere than in the document";
        std::memcpy(values.data() + run.slot, doc.ValuesOf(run), std::size_t{run.count} * 4);
    }
    return values;
}

std::vector<std::uint32_t> Slots(const std::string& file)
{
    const std::vector<std::uint32_t> slots = ParsedSlots(file);
    EXPECT_EQ(ParsedSlots(test::Compress(file, 4096)), slots) << "compressed";
    return slots;
}

std::string Reason(const std::string& file)
{
    platform::XDocument doc;
    platform::Failure failure;
    EXPECT_FALSE(platform::ParseXFile(std::span<const char>(file.data(), file.size()), doc, failure));
    return failure.reason;
}

std::uint32_t NearestFloat(const std::string& decimal)
{
    float f = 0;
    const char* begin = decimal.data() + (decimal[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, decimal.data() + decimal.size(), f);
    EXPECT_TRUE(ec == std::errc() && end == decimal.data() + decimal.size()) << decimal;
    return std::bit_cast<std::uint32_t>(f);
}

std::string ValuesFile(const std::vector<std::string>& decimals, const std::vector<std::string>& fillers)
{
    std::string file =
        std::string(kHeader) + kValues + "Values {\n" + std::to_string(decimals.size()) + ";\n";
    for (std::size_t i = 0; i < decimals.size(); ++i)
        file += decimals[i] + (i + 1 < decimals.size() ? fillers[i % fillers.size()] : ";");
    return file + "\n}\n";
}

void ExpectNearestFloats(const std::vector<std::string>& decimals, const std::vector<std::string>& fillers)
{
    const std::vector<std::uint32_t> slots = Slots(ValuesFile(decimals, fillers));
    ASSERT_EQ(slots.size(), decimals.size() + 1);
    for (std::size_t i = 0; i < decimals.size(); ++i)
        ASSERT_EQ(slots[i + 1], NearestFloat(decimals[i])) << decimals[i] << " (value " << i << ")";
}

TEST(TextNumbers, DecimalsOfEveryShapeReadAsTheirNearestFloatWhereverTheyLie)
{
    // Random digits either side of the point, from none to eleven, some signed or with an
    // exponent; fillers of many lengths move every number across every offset of the bytes.
    std::mt19937 random(7);
    std::vector<std::string> decimals;
    for (int i = 0; i < 20000; ++i)
    {
        std::string d = random() % 3 == 0 ? "-" : (random() % 50 == 0 ? "+" : "");
        const int whole = static_cast<int>(random() % 12), fraction = static_cast<int>(random() % 12);
        for (int k = 0; k < whole; ++k)
            d += static_cast<char>('0' + random() % 10);
        if (whole == 0 || random() % 4 != 0)
            d += '.';
        for (int k = 0; k < fraction; ++k)
            d += static_cast<char>('0' + random() % 10);
        if (whole + fraction == 0)
            d += '0';
        if (random() % 40 == 0)
        {
            d += 'e';
            d += std::to_string(static_cast<int>(random() % 20) - 10);
        }
        decimals.push_back(d);
    }
    const std::vector<std::string> fillers = {";",
                                              ",",
                                              ";,\n",
                                              "  ,  ",
                                              ",\n    ",
                                              ";\t",
                                              " ",
                                              "\r\n",
                                              ",                    ",
                                              ",",
                                              " # c\n ",
                                              ", // a, 1;\n ",
                                              std::string(70, ' ') + ",",
                                              ";;"};
    ExpectNearestFloats(decimals, fillers);

    // What is not a number is refused, wherever it stands.
    for (const char* bad : {"1-2", "0.5.5", "-", "."})
    {
        std::vector<std::string> list(100, "0.25");
        list[60] = bad;
        platform::XDocument doc;
        platform::Failure failure;
        const std::string file = ValuesFile(list, {","});
        EXPECT_FALSE(platform::ParseXFile(std::span<const char>(file.data(), file.size()), doc, failure))
            << bad;
        EXPECT_NE(failure.reason.find("expected a number"), std::string::npos)
            << bad << ": " << failure.reason;
    }
}

TEST(TextNumbers, DecimalsHalfwayBetweenTwoFloatsRoundToTheEvenOne)
{
    // Where floats are 2^-k apart, the points halfway between them are exact decimals of k + 1
    // places ("8388609.5", "4194305.25"), which a product with an inexact power of ten can put on
    // either side. Each must round to the float with the even significand, as the decimal does;
    // its neighbours a last digit away round to the nearer float.
    std::mt19937 random(11);
    std::vector<std::string> decimals;
    for (int k = 0; k <= 7; ++k)
    {
        const double spacing = std::ldexp(1.0, -k);
        const double low = std::ldexp(1.0, 23 - k);
        for (int i = 0; i < 200; ++i)
        {
            const double f = low + spacing * static_cast<double>(random() % (1u << 23));
            char text[64];
            std::snprintf(text, sizeof text, "%.*f", k + 1, f + spacing / 2);
            decimals.push_back(text);
            decimals.push_back("-" + decimals.back());
        }
    }
    decimals.push_back("16777217");
    decimals.push_back("16777219");
    ExpectNearestFloats(decimals, {",\n"});
}

TEST(TextNumbers, IntegersReadInEveryFormTheFormatAllows)
{
    struct Case
    {
        const char* text;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"12345678", 12345678},
        {"123456789", 123456789},
        {"4294967295", 4294967295u},
        {"0000000042", 42},
        {"00000042", 42},
        {"-1", 4294967295u},
        {"+5", 5},
    };
    // Every case in every place among the bytes of a long list.
    std::string body;
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 400; ++i)
    {
        const Case& c = cases[i % std::size(cases)];
        body += std::string(i ? (i % 7 == 0 ? ";\n   " : ",") : "") + c.text;
        expected.push_back(c.value);
    }
    const std::vector<std::uint32_t> slots = Slots(std::string(kHeader) + kWords + "Words {\n" +
                                                   std::to_string(expected.size()) + ";\n" + body + ";\n}\n");
    ASSERT_EQ(slots.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::uint32_t>(slots.begin() + 1, slots.end()), expected);

    // And what is not an integer is refused where it stands, however long the list before it.
    const std::string before = std::string(kHeader) + kWords + "Words {\n300;\n" + std::string(100 * 2, ' ');
    std::string list;
    for (int i = 0; i < 150; ++i)
        list += "12,";
    EXPECT_NE(Reason(before + list + "4294967296;\n}\n").find("at most 32 bits"), std::string::npos);
    EXPECT_NE(Reason(before + list + "5.0;\n}\n").find("expected an integer, found '5.0"), std::string::npos);
    EXPECT_NE(Reason(before + list + "12}\n").find("expected an integer"), std::string::npos);
}

TEST(TextNumbers, FaceListsEndWhereTheirCountsSay)
{
    // Runs of every length, then an integer member that must not be taken for part of them.
    const std::string tpl = "template Runs { <3d8c9163-5c20-4192-9f4d-7a0e2c314f50> DWORD n; array MeshFace "
                            "f[n]; DWORD after; }\n";
    std::string runs;
    std::vector<std::uint32_t> expected;
    const std::uint32_t lengths[] = {3, 0, 1, 4, 3, 7, 3, 3, 2};
    const std::uint32_t count = 90;
    expected.push_back(count);
    for (std::uint32_t r = 0; r < count; ++r)
    {
        const std::uint32_t n = lengths[r % std::size(lengths)];
        runs += std::to_string(n) + ";";
        expected.push_back(n);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            runs += std::to_string(r * 10 + k) + (k + 1 < n ? "," : "");
            expected.push_back(r * 10 + k);
        }
        runs += r + 1 < count ? ";,\n" : ";;\n";
    }
    expected.push_back(77);
    EXPECT_EQ(
        Slots(std::string(kHeader) + tpl + "Runs {\n" + std::to_string(count) + ";\n" + runs + "77;\n}\n"),
        expected);
}

} // namespace
