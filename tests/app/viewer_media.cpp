// This file contains the writers of the viewer tests' media. The cube model is written in the text
// form of the .x format with its faces wound clockwise seen from outside, as the format's
// left-handed convention has it; its texture and the cube map are uncompressed 32-bit DDS files.
#include "viewer_media.h"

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

// A failure is recorded without ending the test, so the caller goes on; the stream is checked
// once, after the write, which also catches a file that did not open.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        ADD_FAILURE() << "cannot write " << path;
}

void PutWord(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

struct SampleModel
{
    const char* folder;
    const char* file;
    Colour colour;
};

// Both the writer and SampleColour read this table. The lookup goes by file name without the
// folder, so file names must be unique across folders, and the colours must differ for a picture
// to tell the models apart.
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

// A DDS header for a 1 by 1, one-level, 32-bit texture; `cube` asks for all six cube faces.
std::string DdsHeader(bool cube)
{
    std::string dds = "DDS ";
    PutWord(dds, 124);                          // header size
    PutWord(dds, 0x1u | 0x2u | 0x4u | 0x1000u); // caps, height, width, pixel format
    PutWord(dds, 1);                            // height
    PutWord(dds, 1);                            // width
    PutWord(dds, 4);                            // pitch
    PutWord(dds, 0);                            // depth
    PutWord(dds, 1);                            // mip levels
    for (int i = 0; i < 11; ++i)
        PutWord(dds, 0);
    PutWord(dds, 32);                              // pixel format size
    PutWord(dds, 0x40u | 0x1u);                    // RGB with alpha
    PutWord(dds, 0);                               // no FourCC
    PutWord(dds, 32);                              // bits per texel
    PutWord(dds, 0x00FF0000u);                     // red mask
    PutWord(dds, 0x0000FF00u);                     // green mask
    PutWord(dds, 0x000000FFu);                     // blue mask
    PutWord(dds, 0xFF000000u);                     // alpha mask
    PutWord(dds, cube ? 0x1000u | 0x8u : 0x1000u); // texture (complex for a cube)
    PutWord(dds, cube ? 0x200u | 0xFC00u : 0u);    // cube map with all six faces
    PutWord(dds, 0);
    PutWord(dds, 0);
    PutWord(dds, 0);
    return dds;
}

// Packs opaque alpha, red, green and blue from the highest byte down, rounding to the nearest
// step: {1, 0.5, 0} gives 255, 128 and 0, so 0xFFFF8000. Components must lie between 0 and 1, as a
// larger one would spill into the channel above it.
std::uint32_t Texel(Colour colour)
{
    const auto channel = [](float value) { return static_cast<std::uint32_t>(value * 255.0f + 0.5f); };
    return 0xFF000000u | (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

} // namespace

void WriteCubeModel(const std::string& path, Colour colour)
{
    // The model's look comes from its texture alone: a 1 by 1 texture of the colour beside it.
    const std::filesystem::path model(path);
    const std::string texture = model.stem().string() + ".dds";
    std::string dds = DdsHeader(false);
    PutWord(dds, Texel(colour));
    WriteFile((model.parent_path() / texture).string(), dds);

    std::ostringstream x;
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
    std::string dds = DdsHeader(true);
    for (int face = 0; face < 6; ++face)
        PutWord(dds, 0xFF202020u);
    WriteFile(path, dds);
}

// The match is exact, including case, and takes the bare file name, not a path.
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

} // namespace apptest
