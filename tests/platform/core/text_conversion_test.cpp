// Tests of the UTF-8 / UTF-16 conversions and the fixed-field string helpers: sizes asked for,
// outputs that do not fit (which must fail or be cut without touching the guard units past the
// buffer), malformed input, and cuts that never split a character.
#include "platform/core/text_conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
// These tests call the conversion and string functions with a stated capacity below the real size
// of the array, then check that the unit just past that capacity still holds the fill value. The
// two Win32-style conversions answer 0 when the output does not fit, while the truncating helpers
// and the StringCch functions keep what fits, end it with a NUL and report the cut in their own
// way. Sizes are counted in units of the output, with the NUL included when the input length is
// given as -1.
constexpr WCHAR kGuard = 0xBEEF;
}

TEST(TextConversion, Utf8ToWideConvertsAsksForSizesAndNeverWritesPastTheBuffer)
{
    const char* text = "Zoë 🚀";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 7)
        << "with the NUL, the rocket in two units";
    std::array<WCHAR, 8> out{};
    out.fill(kGuard);
    // Seven is an exact fit: Z, o, ë, the space, two units of the rocket and the NUL. CP_ACP has
    // to give the same result as CP_UTF8.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), 7), 7);
    EXPECT_EQ(std::u16string(out.data()), u"Zoë 🚀");
    EXPECT_EQ(out[7], kGuard);

    out.fill(kGuard);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), 6), 0);
    EXPECT_EQ(out[6], kGuard);
    // The three bytes are Z, o and the first of the two bytes of ë, so the third unit stands for
    // an incomplete sequence.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, out.data(), 3), 3) << "a length without the NUL";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 0, out.data(), 3), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, text, -1, out.data(), 8), 0) << "only UTF-8 is known";
}

TEST(TextConversion, MalformedUtf8BecomesReplacementCharactersUnlessRefused)
{
    // 0xC3 opens a two-byte character but b cannot continue it, so 0xC3 alone is replaced and b
    // survives. 0xFF can start no character. With the NUL that makes five units.
    const char bad[] = {'a', '\xC3', 'b', '\xFF', '\0'};
    std::array<WCHAR, 8> out{};
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, -1, out.data(), 8), 5);
    EXPECT_EQ(std::u16string(out.data()), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, -1, out.data(), 8), 0);
    EXPECT_EQ(platform::Utf8ToWide("\xED\xA0\x80"), u"\uFFFD") << "an encoded surrogate is not a character";
}

TEST(TextConversion, WideToUtf8ConvertsAndReplacesLoneSurrogates)
{
    const char16_t text[] = u"né 🚀";
    // n is one byte, é two, the space one and the rocket four, which with the NUL makes nine.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 9);
    std::array<char, 10> out{};
    out.fill('#');
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), 9, nullptr, nullptr), 9);
    EXPECT_STREQ(out.data(), "né 🚀");
    EXPECT_EQ(out[9], '#');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), 8, nullptr, nullptr), 0);

    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The literal is in two pieces because a b straight after \xBD would be read as another hex
    // digit of the escape.
    EXPECT_EQ(platform::WideToUtf8(lone), "a\xEF\xBF\xBD"
                                          "b");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out.data(), 10, nullptr, nullptr),
              0);
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), 10, nullptr, &usedDefault), 0)
        << "UTF-8 has no default character";
}

TEST(TextConversion, Utf8CutsFallOnCharacterBoundaries)
{
    const std::string text = "ab€d"; // € is three bytes, at 2..4
    // Limits 3 and 4 fall inside the euro sign and go back to 2, limit 5 takes it whole, and a
    // limit past the end gives the text's own length, 6.
    EXPECT_EQ(platform::Utf8PrefixLength(text, 2), 2u);
    EXPECT_EQ(platform::Utf8PrefixLength(text, 3), 2u);
    EXPECT_EQ(platform::Utf8PrefixLength(text, 4), 2u);
    EXPECT_EQ(platform::Utf8PrefixLength(text, 5), 5u);
    EXPECT_EQ(platform::Utf8PrefixLength(text, 10), 6u);
    EXPECT_EQ(platform::Utf8PrefixLength("🚀", 3), 0u);

    std::array<char, 6> field{};
    field.fill('#');
    // Five bytes leave four for text beside the NUL. That cut falls inside the euro sign, so the
    // copy ends after "ab".
    EXPECT_EQ(platform::CopyUtf8Truncated(field.data(), 5, text), 2u);
    EXPECT_STREQ(field.data(), "ab");
    EXPECT_EQ(field[5], '#');

    std::array<WCHAR, 4> wide{};
    wide.fill(kGuard);
    EXPECT_FALSE(platform::Utf8ToWideTruncated("ab🚀", wide.data(), 3)) << "half a surrogate pair is dropped";
    EXPECT_EQ(std::u16string(wide.data()), u"ab");
    EXPECT_EQ(wide[3], kGuard);
}

TEST(SafeStrings, CopyCatAndLengthReportTruncationAndKeepTheTerminator)
{
    std::array<WCHAR, 6> out{};
    out.fill(kGuard);
    EXPECT_EQ(StringCchCopyW(out.data(), 5, u"abcd"), S_OK);
    EXPECT_EQ(std::u16string(out.data()), u"abcd");
    EXPECT_EQ(StringCchCopyW(out.data(), 5, u"abcdefgh"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(out.data()), u"abcd");
    EXPECT_EQ(out[5], kGuard);
    // Four units leave three for text: a, b and the first half of the rocket, which is dropped
    // rather than left alone.
    EXPECT_EQ(StringCchCopyW(out.data(), 4, u"ab🚀"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(out.data()), u"ab");
    EXPECT_EQ(StringCchCopyW(out.data(), 0, u"a"), STRSAFE_E_INVALID_PARAMETER);

    EXPECT_EQ(StringCchCopyW(out.data(), 5, u"ab"), S_OK);
    EXPECT_EQ(StringCchCatW(out.data(), 5, u"cdef"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(out.data()), u"abcd");

    std::size_t length = 99;
    EXPECT_EQ(StringCchLengthW(u"abc", 4, &length), S_OK);
    EXPECT_EQ(length, 3u);
    // The limit counts the NUL, so three units of "abc" hold no terminator. The length is then set
    // to 0 and does not keep its old value.
    EXPECT_EQ(StringCchLengthW(u"abc", 3, &length), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(length, 0u);
}

TEST(SafeStrings, PrintfJoinsTextsAndNumbersAndCutsWhatDoesNotFit)
{
    std::array<WCHAR, 32> out{};
    EXPECT_EQ(StringCchPrintfW(out.data(), out.size(), u"%s\\%s%s (%d, %u%%)", u"C:", u"dir", u"x", -3, 7u),
              S_OK);
    EXPECT_EQ(std::u16string(out.data()), u"C:\\dirx (-3, 7%)");
    out.fill(kGuard);
    EXPECT_EQ(StringCchPrintfW(out.data(), 6, u"%s%s%s", u"ab", u"cd", u"ef"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(out.data()), u"abcde");
    EXPECT_EQ(out[6], kGuard);
    // %x is refused as a format, and the "abcde" left by the call before is cleared to an empty
    // text.
    EXPECT_EQ(StringCchPrintfW(out.data(), 6, u"%x", 1), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(out[0], 0);
}
