// Tests of the number check made in front of tinyobjloader: numbers within the bounds pass in every
// form the library reads, names that look like numbers are left alone, and each number beyond a
// bound is refused with its line, lines counted as the library ends them.
#include "platform/models/obj_number_check.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A text for the check together with the outcome expected of it. One table of these serves both
// outcomes, as the refusal decides which set of expectations the test applies.
struct NumberCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only characters GoogleTest accepts there.
    const char* name;
    platform::ObjText kind;
    // A std::string keeps its own length, so a text may hold a NUL and still reach the check
    // whole.
    std::string text;
    const char* refusal; // the whole reason; null for text that passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NumberCase. Without it a parameter would be printed as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << c.name;
}

class ObjNumberCheck : public testing::TestWithParam<NumberCase>
{
};

TEST_P(ObjNumberCheck, PassesNumbersWithinTheBoundsAndRefusesOthersWithTheirLine)
{
    const NumberCase& c = GetParam();
    platform::Failure failure;
    const bool passed = platform::CheckObjNumbers({c.text.data(), c.text.size()}, c.kind, failure);
    // A passing text must also leave the failure unset. The return keeps the null refusal out of
    // the comparisons below.
    if (!c.refusal)
    {
        EXPECT_TRUE(passed) << failure.reason;
        EXPECT_FALSE(failure);
        return;
    }
    EXPECT_FALSE(passed);
    EXPECT_EQ(failure.kind, platform::FailureKind::Damaged);
    // The whole message is compared, so a change to its wording, its digit grouping or the way it
    // shortens a long number has to be made in the table too.
    EXPECT_EQ(failure.reason, c.refusal);
}

constexpr auto kModel = platform::ObjText::Model;
constexpr auto kLibrary = platform::ObjText::MaterialLibrary;

INSTANTIATE_TEST_SUITE_P(
    Texts, ObjNumberCheck,
    testing::Values(
        NumberCase{"PlainModel", kModel, "v 0 0 0\nv 1.5 -2 +3\nvt .5 0.25\nvn 0 0 1\nf 1/1/1 2//1 -1\n",
                   nullptr},
        NumberCase{"ExponentsAtTheBound", kModel,
                   "v 1e9999 1E-9999 -.5e+9999\nv 1e00000000000000000005 0 0\n", nullptr},
        NumberCase{"IndicesAtTheBound", kModel, "f 2147483647 -2147483647 0002147483647/1/1\n", nullptr},
        NumberCase{"NamesAndCommentsLeftAlone", kModel,
                   "# v 1e99999\nusemtl 1e99999\nmtllib 4294967297.mtl\ng 1e99999\no 99999999999\n"
                   "s 99999999999\nvp 1e99999\n",
                   nullptr},
        NumberCase{"TextureNamesLeftAlone", kLibrary,
                   "newmtl 1e99999\nKd 1 1 1\nmap_Kd -s 1 1 1 2e99999.png\nbump 1e99999.png\n", nullptr},
        NumberCase{"SecondPointEndsTheNumber", kModel, "v 1.2.3e99999 0 0\n", nullptr},
        NumberCase{"ExponentPastAnInt", kModel, "v 1e2147483648 0 0\n",
                   "line 1: the number 1e2147483648 has an exponent beyond 9,999"},
        NumberCase{"TinyExponent", kModel, "v 0 0 0\nvt 0 -1.5E-10000\n",
                   "line 2: the number -1.5E-10000 has an exponent beyond 9,999"},
        NumberCase{"ExponentBeforeOtherCharacters", kModel, "vn 0 0 1e99999x\n",
                   "line 1: the number 1e99999x has an exponent beyond 9,999"},
        NumberCase{"LinesEndedByCrLfAndCr", kModel, "v 0 0 0\r\nv 0 0 0\rv 0 0 0\r\n\r\n  \tv 1e10000 0 0\n",
                   "line 5: the number 1e10000 has an exponent beyond 9,999"},
        NumberCase{"IndexWrappingTo1", kModel, "f 4294967297 2 3\n",
                   "line 1: the face index 4294967297 is beyond 2,147,483,647"},
        NumberCase{"NegativeIndexPastAnInt", kModel, "f 1 2 -2147483648\n",
                   "line 1: the face index -2147483648 is beyond 2,147,483,647"},
        NumberCase{"TextureCoordinateIndex", kModel, "f 1/2147483648/1 2 3\n",
                   "line 1: the face index 2147483648 is beyond 2,147,483,647"},
        NumberCase{"NormalIndexAfterTwoSlashes", kModel, "f 1//99999999999 2 3\n",
                   "line 1: the face index 99999999999 is beyond 2,147,483,647"},
        NumberCase{"IndexAtoiFindsPastABlank", kModel, "f 1/ 99999999999\n",
                   "line 1: the face index 99999999999 is beyond 2,147,483,647"},
        NumberCase{
            "IndexOf5000Nines", kModel, "f 1 2 " + std::string(5000, '9') + "\n",
            "line 1: the face index 99999999999999999999... (5,000 characters) is beyond 2,147,483,647"},
        NumberCase{"LibraryNumber", kLibrary, "newmtl red\nKd 1 0 0\nNs 1e2147483648\n",
                   "line 3: the number 1e2147483648 has an exponent beyond 9,999"},
        NumberCase{"TextureOption", kLibrary, "newmtl red\nmap_Kd -bm 1e99999 red.png\n",
                   "line 2: the number 1e99999 has an exponent beyond 9,999"},
        NumberCase{"PastANulTheLineIsNotRead", kModel, std::string("v 0 0 0\0 1e99999\nf 1 1 1\n", 25),
                   nullptr}),
    [](const testing::TestParamInfo<NumberCase>& c) { return std::string(c.param.name); });

// The check looks at 64 bytes at a time: a number is found wherever it lies across two of them.
TEST(ObjNumberCheckBlocks, FindsANumberWhereverItLiesAcrossTheBlocks)
{
    // The second line starts at byte 8 + shift, so its start moves from 8 to 147 and passes both
    // byte 64 and byte 128. The ten-digit index starts 6 bytes later: at shift 45 it fills bytes
    // 59 to 68, across the first boundary.
    for (std::size_t shift = 0; shift < 140; ++shift)
    {
        SCOPED_TRACE(shift);
        const std::string first = "v 0 0 0" + std::string(shift, ' ') + "\n";
        // The last text must pass at every shift: its long run of decimals is no exponent, 9999 is
        // at the bound, and the eleven-digit index is only 1 behind its zeros.
        const struct
        {
            std::string text;
            const char* refusal;
        } cases[] = {
            {first + "f 1 2 4294967297\n", "line 2: the face index 4294967297 is beyond 2,147,483,647"},
            {first + "v 0 0 1e+10000\n", "line 2: the number 1e+10000 has an exponent beyond 9,999"},
            {first + "vt 0 -2E-00010000\n", "line 2: the number -2E-00010000 has an exponent beyond 9,999"},
            {first + "v 0.12345678901234567890 1.5e9999 0\nf 1 1 00000000001\n", nullptr},
        };
        for (const auto& c : cases)
        {
            // Made anew for each text, so a reason from one refusal can't show up in the next
            // result.
            platform::Failure failure;
            const bool passed =
                platform::CheckObjNumbers({c.text.data(), c.text.size()}, platform::ObjText::Model, failure);
            EXPECT_EQ(passed, c.refusal == nullptr) << c.text;
            // A passing text is expected to leave an empty reason; the null refusal is swapped for
            // an empty string because a std::string can't be compared with a null pointer.
            EXPECT_EQ(failure.reason, c.refusal ? c.refusal : "");
        }
    }
}

} // namespace
