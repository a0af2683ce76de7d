// This file contains the writers of the viewer tests' media. The cube model is written in the text
// form of the .x format with its faces wound clockwise seen from outside, as the format's
// left-handed convention has it; its texture and the cube map are uncompressed 32-bit DDS files.
#include "tests/support/viewer_media.h"
#include "tests/support/scene_media.h"

#include "book/book_records.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace apptest
{

namespace
{

// Puts the viewer tests' models, textures and books on disk and reads one stored value back from a
// book. A colour goes from the sample table through Texel into a one-texel DDS file, and the
// cube's text differs between models only in the texture name. SampleColour searches the table
// that WriteSampleMedia writes from, so expected and drawn colours agree. Books are built through
// the program's own CCarousel and must be closed before StoredCurrentRef reads them.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        ADD_FAILURE() << "cannot write " << path;
}

struct SampleModel
{
    const char* folder;
    const char* file;
    Colour colour;
};

// SampleColour searches by file name alone, so file names must stay unique across folders: of two
// equal ones, the first row's colour would be returned for both.
constexpr std::array<SampleModel, 12> kSampleModels = {{
    {"Airplane", "airplane.x", {1.0f, 0.0f, 0.0f}},
    {"Misc", "sphere0.x", {0.0f, 1.0f, 0.0f}},
    {"Misc", "sphere.x", {0.5f, 0.5f, 1.0f}},
    {"Misc", "ball.x", {1.0f, 1.0f, 0.0f}},
    {"Earth", "sphereband.x", {0.0f, 1.0f, 1.0f}},
    {"Car", "car2.x", {1.0f, 0.0f, 1.0f}},
    {"Misc", "OcclusionBox.x", {1.0f, 0.5f, 0.0f}},
    {"Misc", "teapot.x", {0.5f, 0.0f, 1.0f}},
    {"Misc", "knot.x", {0.0f, 1.0f, 0.5f}},
    {"Arrow", "arrow.x", {1.0f, 1.0f, 1.0f}},
    {"Dwarf", "Dwarf.x", {0.5f, 1.0f, 0.0f}},
    {"Virus", "cytovirus.x", {0.0f, 0.0f, 1.0f}},
}};

std::uint32_t Texel(Colour colour)
{
    // Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, so {1.0, 0.5,
    // 0.0} becomes 0xFFFF8000. Components must lie in 0 to 1, or a channel spills into its
    // neighbour.
    const auto channel = [](float value) { return static_cast<std::uint32_t>(value * 255.0f + 0.5f); };
    return 0xFF000000u | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

} // namespace

void WriteCubeModel(const std::string& path, Colour colour)
{
    // The model's look comes from its texture alone: a 1 by 1 texture of the colour beside it.
    const std::filesystem::path model(path);
    // Two models with the same stem in one folder would share this file, and the later colour
    // would win.
    const std::string texture = model.stem().string() + ".dds";
    scenetest::WriteTexelTexture((model.parent_path() / texture).string(), Texel(colour));

    std::ostringstream x;
    // Every corner can use the coordinate 0.5;0.5 because the texture has a single texel. The
    // counts 8 and 12 must change together with the lists they precede.
    x << "xof 0303txt 0032\n"
         "Mesh Cube {\n"
         " 8;\n"
         " -1.0;-1.0;-1.0;, 1.0;-1.0;-1.0;, 1.0;1.0;-1.0;, -1.0;1.0;-1.0;,\n"
         " -1.0;-1.0;1.0;, 1.0;-1.0;1.0;, 1.0;1.0;1.0;, -1.0;1.0;1.0;;\n"
         " 12;\n"
         " 3;0,3,2;, 3;0,2,1;, 3;4,5,6;, 3;4,6,7;, 3;0,4,7;, 3;0,7,3;,\n"
         " 3;1,2,6;, 3;1,6,5;, 3;3,7,6;, 3;3,6,2;, 3;0,1,5;, 3;0,5,4;;\n"
         " MeshTextureCoords {\n"
         "  8;\n"
         "  0.5;0.5;, 0.5;0.5;, 0.5;0.5;, 0.5;0.5;, 0.5;0.5;, 0.5;0.5;, 0.5;0.5;, 0.5;0.5;;\n"
         " }\n"
         " MeshMaterialList {\n"
         "  1;\n"
         "  12;\n"
         "  0,0,0,0,0,0,0,0,0,0,0,0;\n"
         "  Material {\n"
         "   1.0;1.0;1.0;1.0;;\n"
         "   20.0;\n"
         "   0.2;0.2;0.2;;\n"
         "   0.0;0.0;0.0;;\n"
         "   TextureFilename { \""
      << texture
      << "\"; }\n"
         "  }\n"
         " }\n"
         "}\n";
    WriteFile(path, x.str());
}

void WriteCubeMap(const std::string& path)
{
    scenetest::WriteTexelCube(path, 0xFF202020u);
}

Colour SampleColour(const std::string& fileName)
{
    for (const SampleModel& model : kSampleModels)
        if (fileName == model.file)
            return model.colour;
    return {};
}

void WriteSampleMedia(const std::string& programFolder)
{
    for (const SampleModel& model : kSampleModels)
        WriteCubeModel(programFolder + "/" + model.folder + "/" + model.file, model.colour);
    WriteCubeMap(programFolder + "/Lobby/lobbycube.dds");
}

void WriteBookOfSingleChains(const std::string& path, const std::string& model, int count)
{
    ASSERT_EQ(1, BookCreateFile(path.c_str()));
    CCarousel carousel;
    ASSERT_TRUE(carousel.Open(path));
    // Starts at 1 because the created book already holds one object: a count of 4 adds three, a
    // count of 1 none.
    for (int i = 1; i < count; ++i)
    {
        ASSERT_TRUE(carousel.AddContent(model));
        carousel.InsertDown(carousel.m_pBook->nref);
        carousel.SetPath(model);
        carousel.AdvanceRef();
    }
    ASSERT_TRUE(carousel.Close());
}

int StoredCurrentRef(const std::string& path)
{
    const booktest::StoredGrid grid = booktest::ReadStoredGrid(path);
    // The title's entry 1 selects the row, and the ref is that row's element 5. A negative entry
    // turns huge in the cast, so at() throws instead of reading outside the grid.
    return grid.rows.at(static_cast<std::size_t>(grid.title.at(1))).at(5);
}

} // namespace apptest
