// Tests of the files the sample generator writes, read byte by byte without the program's loaders:
// every model of the default book exists with the header of its intended encoding, compressed
// models unpack block by block to their declared size, a second run writes the same bytes, and
// the lobby cube map is a complete six-face A8R8G8B8 cube with its mip chains, bright all round.
#include "tests/support/generated_collection.h"

#include "sample_collection.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Dword(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return Word(b, at) | (Word(b, at + 2) << 16);
}

struct ModelFile
{
    const char* path;
    const char* header;
};

// The default book's models; at least one binary and one compressed binary file among them.
const ModelFile kModels[] = {
    {"Airplane/airplane.x", "xof 0303txt 0032"}, {"Misc/sphere0.x", "xof 0303txt 0032"},
    {"Misc/sphere.x", "xof 0303txt 0032"},       {"Misc/ball.x", "xof 0303txt 0032"},
    {"Misc/OcclusionBox.x", "xof 0303txt 0032"}, {"Misc/teapot.x", "xof 0303tzip0032"},
    {"Misc/knot.x", "xof 0303txt 0032"},         {"Earth/sphereband.x", "xof 0303txt 0032"},
    {"Car/car2.x", "xof 0303bin 0032"},          {"Arrow/arrow.x", "xof 0303txt 0032"},
    {"Dwarf/Dwarf.x", "xof 0303txt 0032"},       {"Virus/cytovirus.x", "xof 0303bzip0032"},
};

TEST(SampleFiles, EveryModelOfTheDefaultBookHasTheHeaderOfItsEncoding)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    for (const ModelFile& model : kModels)
    {
        const std::vector<std::uint8_t> bytes = ReadAll(root / model.path);
        ASSERT_GT(bytes.size(), 16u) << model.path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), model.header) << model.path;
    }
}

// Unpacks an MSZIP body the way a reader does: each block inflated with the block before as its
// dictionary. Returns the number of blocks, or -1 when a block is malformed.
int Unpack(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& out)
{
    std::size_t at = 20;
    int blocks = 0;
    while (at < file.size())
    {
        if (file.size() - at < 6)
            return -1;
        const std::uint32_t rawSize = Word(file, at), packedSize = Word(file, at + 2);
        if (packedSize < 2 || file.size() - at - 4 < packedSize || file[at + 4] != 'C' || file[at + 5] != 'K')
            return -1;
        z_stream z{};
        if (inflateInit2(&z, -15) != Z_OK)
            return -1;
        const std::size_t begin = out.size();
        out.resize(begin + rawSize);
        bool ok = true;
        if (blocks > 0)
            ok = inflateSetDictionary(&z, out.data() + begin - 32768, 32768) == Z_OK;
        z.next_in = const_cast<Bytef*>(file.data() + at + 6);
        z.avail_in = packedSize - 2;
        z.next_out = out.data() + begin;
        z.avail_out = rawSize;
        ok = ok && inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
        if (!ok)
            return -1;
        at += 4 + packedSize;
        ++blocks;
    }
    return blocks;
}

TEST(SampleFiles, CompressedModelsUnpackToTheirDeclaredSize)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    const struct
    {
        const char* path;
        bool binary;
    } compressed[] = {{"Misc/teapot.x", false}, {"Virus/cytovirus.x", true}};
    for (const auto& c : compressed)
    {
        const std::vector<std::uint8_t> file = ReadAll(root / c.path);
        ASSERT_GT(file.size(), 26u) << c.path;
        std::vector<std::uint8_t> body;
        const int blocks = Unpack(file, body);
        ASSERT_GT(blocks, 0) << c.path;
        EXPECT_EQ(Dword(file, 16), body.size() + 16) << c.path;
        if (c.binary)
        {
            // The virus is large enough that later blocks depend on the dictionary.
            EXPECT_GT(blocks, 1) << c.path;
            EXPECT_EQ(Word(body, 0), 31u) << "a binary body starts with a template token";
        }
        else
            EXPECT_NE(std::string(body.begin(), body.end()).find("template Mesh {"), std::string::npos)
                << c.path;
    }
}

TEST(SampleFiles, WritingTheCollectionAgainGivesTheSameBytes)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    const std::filesystem::path again = root.string() + "-again";
    std::string error;
    ASSERT_TRUE(samplegen::WriteSampleCollection(again, SAMPLEGEN_EFFECT_SOURCES, error)) << error;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), root);
        EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(again / relative)) << relative;
    }
    std::size_t filesAgain = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(again))
        filesAgain += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, filesAgain);
    std::error_code ec;
    std::filesystem::remove_all(again, ec);
}

TEST(SampleFiles, LobbyCubeIsACompleteSixFaceA8R8G8B8CubeMap)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    const std::vector<std::uint8_t> dds = ReadAll(root / "Lobby/lobbycube.dds");
    ASSERT_GE(dds.size(), 128u);
    EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
    EXPECT_EQ(Dword(dds, 4), 124u);
    const std::uint32_t height = Dword(dds, 12), width = Dword(dds, 16), levels = Dword(dds, 28);
    EXPECT_EQ(width, height);
    EXPECT_EQ(width & (width - 1), 0u) << "a power of two";
    EXPECT_EQ(Dword(dds, 76), 32u);                // pixel format size
    EXPECT_EQ(Dword(dds, 80), 0x41u);              // RGB with alpha, no FourCC
    EXPECT_EQ(Dword(dds, 88), 32u);                // bits per texel
    EXPECT_EQ(Dword(dds, 92), 0x00FF0000u);        // red mask
    EXPECT_EQ(Dword(dds, 104), 0xFF000000u);       // alpha mask
    EXPECT_EQ(Dword(dds, 108) & 0x1008u, 0x1008u); // a complex texture
    EXPECT_EQ(Dword(dds, 112), 0xFE00u);           // a cube map with all six faces
    std::size_t faceBytes = 0;
    for (std::uint32_t level = 0, size = width; level < levels; ++level, size = std::max(size / 2, 1u))
        faceBytes += static_cast<std::size_t>(size) * size * 4;
    EXPECT_EQ(levels, 1u + static_cast<std::uint32_t>(std::log2(width)));
    ASSERT_EQ(dds.size(), 128 + 6 * faceBytes);

    // Bright surroundings: light walls and floor, and a ceiling of lights brighter still.
    for (std::size_t face = 0; face < 6; ++face)
    {
        const std::size_t begin = 128 + face * faceBytes, texels = static_cast<std::size_t>(width) * width;
        double sum = 0;
        for (std::size_t i = 0; i < texels; ++i)
            sum += (dds[begin + i * 4] + dds[begin + i * 4 + 1] + dds[begin + i * 4 + 2]) / 3.0;
        EXPECT_GT(sum / static_cast<double>(texels), face == 2 ? 210.0 : 120.0) << "face " << face;
    }
}

} // namespace
