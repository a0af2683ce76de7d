// Tests that malformed, truncated and hostile .x files are refused with their kind and a reason: a
// table of broken files in every encoding, every truncation of the real cubes, and byte flips through them.
// None may crash, hang or allocate by an unchecked count (the sanitizer build watches for that).
#include "tests/support/xfile_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Feeds damaged model data to the loader and checks how it refuses. Cases() builds the table from
// handwritten text, token streams made with BinaryWriter and patched copies of a compressed cube;
// BrokenFile then loads each row and compares the failure's kind and part of its reason. The
// remaining tests damage the sample cubes mechanically, by cutting or overwriting bytes, or load a
// stored sample, and there a changed file may still load. The reason texts are matched word for
// word in places, so rewording a loader message can break rows here.
struct BrokenCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::string bytes;
    const char* reason; // a part of the reason given
    // Most rows are damaged files, so only a row of another kind states it.
    platform::FailureKind kind = platform::FailureKind::Damaged;
};

std::string Text(const std::string& body)
{
    return "xof 0303txt 0032\n" + body;
}

// The list claims 0x40000000 elements and three follow. At four bytes each that is 2^32 bytes,
// which would wrap to 0 in 32-bit arithmetic and slip past a careless size check.
std::string HugeBinaryList()
{
    test::BinaryWriter w;
    w.Name("Mesh").Open().Integers({1}).Word(7).Dword(0x40000000u).Dword(0).Dword(0).Dword(0);
    return w.Bytes();
}

// The name claims 4,294,967,280 bytes and the data ends there. Adding 16 or more to that length in
// 32 bits wraps round to a small number.
std::string BinaryNameLongerThanTheFile()
{
    test::BinaryWriter w;
    w.Word(1).Dword(0xFFFFFFF0u);
    return w.Bytes();
}

// The tokens are well formed and the counts agree, so only the check of indices can refuse it: the
// face names vertices 0, 1 and 9 where just 0 to 2 exist.
std::string BinaryFaceIndexOutOfRange()
{
    test::BinaryWriter w;
    w.Name("Mesh").Open().Integers({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Integers({1, 3, 0, 1, 9}).Close();
    return w.Bytes();
}

// Overwrites bytes in place, keeping the length, so the offsets of everything behind the patch
// stay valid. The string is taken by value, so each row damages its own copy.
std::string Compressed(std::string packed, std::size_t at, const std::string& patch)
{
    packed.replace(at, patch.size(), patch);
    return packed;
}

std::vector<BrokenCase> Cases()
{
    const std::string cube = test::ReadFile(test::DataPath("test_cube_binary.x"));
    // The rows patch this by offset, with little-endian numbers: the declared total size at 16,
    // the first block's inflated size at 20, its packed size at 22, its signature at 24 and its
    // data from 26.
    const std::string packed = test::Compress(cube);
    std::string deepFrames;
    for (int i = 0; i < 200; ++i)
        deepFrames += "Frame {";
    // Every frame is closed again, so the depth alone is at fault and not a missing brace.
    deepFrames += std::string(200, '}');
    // Each frame names the one before twice: 2^40 copies of one triangle.
    std::string doublingFrames = "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } Frame F0 { {M} {M} }";
    // F0 places the mesh 2 times, F1 4 times and F39 2^40 times, so a few short lines would expand
    // to over a trillion triangles. The nesting, 40 deep, stays below the limit of 128 levels.
    for (int i = 1; i < 40; ++i)
        doublingFrames += " Frame F" + std::to_string(i) + " { {F" + std::to_string(i - 1) + "} {F" +
                          std::to_string(i - 1) + "} }";
    std::string nineFaces;
    // Exactly the nine faces the mesh declares, with a semicolon closing the last, so the mesh
    // parses and the fault lies in the normals that follow it.
    for (int i = 0; i < 9; ++i)
        nineFaces += std::string("3;0,1,2;") + (i < 8 ? "," : ";");
    std::string manyTriangles;
    // 300 faces against a declared 400, so the parser is still expecting faces when it meets the
    // quad and then the -1, which reads as 4294967295 in an unsigned 32-bit count.
    for (int i = 0; i < 300; ++i)
        manyTriangles += "3;0,1,2;,";
    // Each row should have one fault, so that the reason shows which check caught it. Bytes
    // containing a zero are given with an explicit length, as in the unknown token's 18 (16 of
    // header, 2 of token), because a plain literal would end at the zero.
    return {
        {"Empty", "", "not a .x file", platform::FailureKind::WrongFormat},
        {"NotAnXFile", "PK\x03\x04 this is a zip file", "not a .x file", platform::FailureKind::WrongFormat},
        {"ShorterThanTheHeader", "xof 0303txt", "shorter than"},
        {"UnknownFormat", "xof 0303zip 0032", "unknown .x format"},
        {"UnknownFloatSize", "xof 0303txt 0016", "float size"},
        {"BadVersion", "xof 03x3txt 0032", "version"},
        {"HeaderOnly", "xof 0303txt 0032", "no mesh"},
        {"MeshWithoutFaces", Text("Mesh { 0;; 0;; }"), "no triangles"},
        {"TruncatedMesh", Text("Mesh { 3; 0;0;0;, 1;0;0;"), ""},
        {"HugeVertexCount", Text("Mesh { 4000000000; 0;0;0;; 1; 3;0,1,2;; }"), "more than the file holds"},
        {"CountBeyondThirtyTwoBits", Text("Mesh { 99999999999; }"), "32 bits"},
        {"HugeFaceCorners", Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 4000000000;0,1,2;; }"),
         "more than the file"},
        // Fewer faces than declared, one of them counting more values than follow: the count is named.
        {"FaceCountingMoreThanTheFileHolds", Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 9; 3;0,1,2;, 1;0;, -1; }"),
         "line 2: a 'MeshFace' claims 4294967295 values, more than the file holds"},
        {"NormalFaceCountingMoreThanTheFileHolds",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 9; " + nineFaces +
              "\nMeshNormals { 1; 0;0;1;; 9; 3;0,1,2;, 1;0;, -1; } }"),
         "line 3: a 'MeshFace' claims 4294967295 values, more than the file holds"},
        // The same after many triangles and a quad.
        {"FaceCountingMoreThanTheFileHoldsAfterManyTriangles",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 400; " + manyTriangles + "4;0,1,2,0;,\n-1; }"),
         "line 3: a 'MeshFace' claims 4294967295 values, more than the file holds"},
        {"FaceIndexOutOfRange", Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,3;; }"), "uses index 3 of 3"},
        {"BinaryFaceIndexOutOfRange", BinaryFaceIndexOutOfRange(), "uses index 9"},
        // A quad and a line take the room of two triangles, the quad's last index where a count would be.
        {"IndexOutOfRangeWhereATriangleListHasACount",
         Text("Mesh { 4; 0;0;0;,1;0;0;,1;1;0;,0;1;0;; 2; 4;0,1,2,9;, 2;0,1;; }"), "face 0 uses index 9 of 4"},
        {"NormalIndexOutOfRange",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"),
         "MeshNormals: face 0 uses index 1"},
        {"NormalFacesDoNotMatch",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 0;; } }"),
         "lists 0 faces"},
        {"NormalFaceCornersDoNotMatch",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 2;0,0;; } }"),
         "corners"},
        {"MaterialIndexOutOfRange",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; } }"),
         "uses material 4"},
        {"ColourForAMissingVertex",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,2;; MeshVertexColors { 1; 7; 1;1;1;1;;; } }"),
         "vertex 7"},
        {"ReferenceToNothing",
         Text("Mesh { 3; 0;0;0;,1;0;0;,0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Gone } } }"),
         "unknown object 'Gone'"},
        {"FramesReferencingEachOther", Text("Frame A { { B } } Frame B { { A } }"), "loop"},
        {"FramesNestedTooDeeply", Text(deepFrames), "data objects nest deeper than 128 levels"},
        {"FramesRepeatingAMeshBeyondReason", Text(doublingFrames), "repeat its data too many times"},
        {"UnterminatedString", Text("TextureFilename { \"open"), "unterminated string"},
        {"UnterminatedObject", Text("Frame { Frame {"), "ends inside"},
        {"GarbageWhereANumberBelongs", Text("Mesh { three; }"), "expected an integer"},
        {"BadGuid", Text("template T { <not-a-guid> DWORD a; }"), "GUID"},
        {"TemplateOfUnknownType", Text("template T { Unknown a; }"), "unknown type 'Unknown'"},
        {"ArraySizedByNoMember", Text("template T { array DWORD a[n]; }"), "not an earlier member"},
        {"MeshRedeclaredOtherwise", Text("template Mesh { DWORD a; } Mesh { 1; }"), "layout"},
        {"BinaryListLargerThanTheFile", HugeBinaryList(), "larger than the file"},
        {"BinaryNameLongerThanTheFile", BinaryNameLongerThanTheFile(), "ends inside a token"},
        {"BinaryUnknownToken", std::string("xof 0303bin 0032\x63\x00", 18), "unknown token"},
        // Inflated as they are read, these are refused from what the file declares it holds.
        {"CompressedBinaryListLargerThanTheFile", test::Compress(HugeBinaryList()), "larger than the file"},
        {"CompressedBinaryNameLongerThanTheFile", test::Compress(BinaryNameLongerThanTheFile()),
         "ends inside a token"},
        {"CompressedWithoutSize", "xof 0303bzip0032\x10", "before its size"},
        {"CompressedBlockWithoutSignature", Compressed(packed, 24, "XX"), "signature"},
        {"CompressedBlockLargerThanTheFile", Compressed(packed, 22, "\xff\xff"), "larger than the file"},
        {"CompressedBlockTooLarge", Compressed(packed, 20, std::string("\x01\x90", 2)), "bad size"},
        {"CompressedBlockCorrupt", Compressed(packed, 26, std::string(8, '\xff')), "corrupt"},
        {"CompressedBeyondItsDeclaredSize", Compressed(packed, 16, std::string("\x20\x00\x00\x00", 4)),
         "declared size"},
        {"CompressedBlockCutShort", packed.substr(0, packed.size() - 10), "larger than the file"},
    };
}

class BrokenFile : public ::testing::TestWithParam<BrokenCase>
{
};

// A refusal must also leave the mesh empty, so a caller that overlooks the result finds no
// half-read model.
TEST_P(BrokenFile, IsRefusedWithItsKindAndAReason)
{
    platform::XMesh mesh;
    platform::Failure failure;
    EXPECT_FALSE(test::Load(GetParam().bytes, mesh, failure));
    // The reason is printed with a mismatch, since the kind alone would not tell which check
    // refused the file.
    EXPECT_EQ(failure.kind, GetParam().kind) << failure.reason;
    EXPECT_FALSE(failure.reason.empty());
    EXPECT_NE(failure.reason.find(GetParam().reason), std::string::npos) << failure.reason;
    EXPECT_EQ(mesh.VertexCount(), 0u);
    EXPECT_TRUE(mesh.materials.empty());
}

// Cases() runs while the tests are being registered, so the sample cube is read before any test
// body starts.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFile, ::testing::ValuesIn(Cases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(BrokenFiles, EveryTruncationOfTheRealCubesFailsAsDamagedOrLoadsWhatIsThere)
{
    for (const char* name : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"})
    {
        const std::string bytes = test::ReadFile(test::DataPath(name));
        // An unreadable sample is reported here by name; otherwise the loop below would simply
        // have nothing to cut.
        ASSERT_FALSE(bytes.empty()) << name;
        int failures = 0;
        // Runs from the empty file to one byte short of the whole, so the intact cube is never
        // counted.
        for (std::size_t size = 0; size < bytes.size(); ++size)
        {
            platform::XMesh mesh;
            platform::Failure failure;
            if (!test::Load(bytes.substr(0, size), mesh, failure))
            {
                // Counted because a single cut may load legitimately; the total is what shows that
                // the loader notices missing data.
                ++failures;
                EXPECT_FALSE(failure.reason.empty()) << name << " cut at " << size;
                // A cut before the whole signature leaves no .x file at all.
                EXPECT_EQ(failure.kind,
                          size < 4 ? platform::FailureKind::WrongFormat : platform::FailureKind::Damaged)
                    << name << " cut at " << size << ": " << failure.reason;
            }
        }
        // Only cuts in the trailing data after the mesh can still load.
        EXPECT_GT(failures, static_cast<int>(bytes.size()) / 2) << name;
    }
}

TEST(BrokenFiles, ByteFlipsThroughTheBinaryCubeNeverCrash)
{
    const std::string bytes = test::ReadFile(test::DataPath("test_cube_binary.x"));
    // Starts behind the 16-byte header, so the file is still recognised as binary .x and the
    // damage reaches the token reader and the mesh checks.
    for (std::size_t at = 16; at < bytes.size(); ++at)
        for (char value : {'\x00', '\xff', '\x7f'})
        {
            // A fresh copy each time, so exactly one position is overwritten and a failure
            // message's byte number is enough to reproduce it.
            std::string changed = bytes;
            changed[at] = value;
            platform::XMesh mesh;
            platform::Failure failure;
            // The header stays whole and the file is too small for any bound: every refusal is of
            // a damaged file.
            if (!test::Load(changed, mesh, failure))
            {
                // Nothing is asked of a file that still loads: a changed coordinate is valid data,
                // and the new value may equal the old.
                EXPECT_FALSE(failure.reason.empty()) << "byte " << at;
                EXPECT_EQ(failure.kind, platform::FailureKind::Damaged)
                    << "byte " << at << ": " << failure.reason;
            }
        }
}

// The fuzzer's find: a binary file that gives an integer member as a float far outside 32 bits.
TEST(BrokenFiles, AnIntegerMemberWrittenAsAHugeFloatIsRefused)
{
    platform::XMesh mesh;
    platform::Failure failure;
    // Loaded by path from the stored sample, unlike the cases above, which hand their bytes to the
    // test helper.
    EXPECT_FALSE(platform::LoadXMeshFile(test::DataPath("fuzz_float_integer.x"), mesh, failure));
    // Converting a float to an integer type that cannot hold it is undefined in C++, so the range
    // has to be checked before the conversion; this reason shows that the check was the one that
    // refused.
    EXPECT_NE(failure.reason.find("integer member out of range"), std::string::npos) << failure.reason;
}

} // namespace
