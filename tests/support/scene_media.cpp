// This file contains the media writers of the scene tests: temporary documents folders, cube models
// as X text, one-texel DDS files and chain books built through the carousel. Failures end the test
// with a message naming the file.
#include "tests/support/scene_media.h"

#include "book/book_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace scenetest
{

MediaFolder::MediaFolder()
{
    std::random_device random;
    // The random number and the process id together keep folders apart, both within one program
    // and between programs running at once.
    root_ = fs::temp_directory_path() /
            ("scene-test-" + std::to_string(random()) + "-" + std::to_string(getpid()));
    fs::create_directories(ProgramFolder() / "Lobby");
    // Copied before setenv replaces it, since the pointer from getenv need not survive that. A
    // variable that was set but empty is remembered as such, and only an absent one is unset again
    // at the end.
    if (const char* saved = std::getenv("XDG_DOCUMENTS_DIR"))
        savedDocuments_ = saved;
    // This changes the environment of the whole process, so folders that overlap in time must be
    // destroyed in the reverse order of their making to restore the right value.
    setenv("XDG_DOCUMENTS_DIR", Documents().c_str(), 1);
    WriteTexelCube((ProgramFolder() / "Lobby" / "lobbycube.dds").string(), 0xFF808080u);
}

MediaFolder::~MediaFolder()
{
    if (savedDocuments_)
        setenv("XDG_DOCUMENTS_DIR", savedDocuments_->c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(root_, error);
}

// Creates the folders leading to the file but not the file, so the caller can write to the path at
// once.
std::string MediaFolder::File(const std::string& relative) const
{
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    return path.string();
}

// The eight corners are shared by all faces, and the same face table serves positions and normals.
// The triangles come in pairs per side, in the order -z, +z, -y, +y, -x, +x, which the material
// assignment relies on. In each list the last entry ends with a semicolon where the others have a
// comma.
std::string CubeModelText(const CubeModel& model)
{
    static const int corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Two triangles per face, wound clockwise seen from outside.
    static const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    std::ostringstream x;
    x << "xof 0303txt 0032\n\nMesh {\n 8;\n";
    for (int v = 0; v < 8; ++v)
    {
        for (int c = 0; c < 3; ++c)
            x << " " << model.centre[c] + model.halfSize * static_cast<float>(corners[v][c]) << ";";
        x << (v < 7 ? ",\n" : ";\n");
    }
    x << " 12;\n";
    for (int f = 0; f < 12; ++f)
        x << " 3;" << faces[f][0] << "," << faces[f][1] << "," << faces[f][2] << ";"
          << (f < 11 ? ",\n" : ";\n");
    if (model.normals)
    {
        // One normal per corner, pointing away from the centre.
        x << " MeshNormals {\n  8;\n";
        // 0.57735 is 1 / sqrt(3), which gives the diagonal (1, 1, 1) unit length.
        for (int v = 0; v < 8; ++v)
        {
            for (int c = 0; c < 3; ++c)
                x << " " << static_cast<float>(corners[v][c]) * 0.57735f << ";";
            x << (v < 7 ? ",\n" : ";\n");
        }
        x << "  12;\n";
        for (int f = 0; f < 12; ++f)
            x << "  3;" << faces[f][0] << "," << faces[f][1] << "," << faces[f][2] << ";"
              << (f < 11 ? ",\n" : ";\n");
        x << " }\n";
    }
    x << " MeshTextureCoords {\n  8;\n";
    // Maps -1 to 0 and 1 to 1 from x and y alone, so the texture fills the two z sides and is
    // smeared along z on the other four.
    for (int v = 0; v < 8; ++v)
        x << "  " << (corners[v][0] + 1) / 2 << ";" << (corners[v][1] + 1) / 2 << ";"
          << (v < 7 ? ",\n" : ";\n");
    x << " }\n";
    const std::size_t count = model.materials.size();
    x << " MeshMaterialList {\n  " << count << ";\n  12;\n";
    // Halving the triangle number gives the side, and the sides take the materials in turn: two
    // materials alternate 0, 1, 0, 1, 0, 1. The list must hold at least one, as its size is the
    // divisor.
    for (int f = 0; f < 12; ++f)
        x << "  " << (static_cast<std::size_t>(f / 2) % count) << (f < 11 ? ",\n" : ";\n");
    for (const CubeModel::Material& material : model.materials)
    {
        x << "  Material {\n   1.0;1.0;1.0;1.0;;\n   8.0;\n   0.0;0.0;0.0;;\n   0.0;0.0;0.0;;\n";
        if (!material.texture.empty())
            x << "   TextureFilename { \"" << material.texture << "\"; }\n";
        // The parameter default sits inside the effect block, so a default name without an effect
        // is not written.
        if (!material.effect.empty())
        {
            x << "   EffectInstance {\n    \"" << material.effect << "\";\n";
            if (!material.effectDefaultName.empty())
                x << "    EffectParamFloats { \"" << material.effectDefaultName
                  << "\"; 4; 0.5, 0.25, 1.0, 1.0; }\n";
            x << "   }\n";
        }
        x << "  }\n";
    }
    x << " }\n}\n";
    return x.str();
}

// Binary mode matters because the DDS writer sends its bytes through here too. A failed assertion
// returns from this function only, and the caller carries on with the failure recorded.
void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    file << text;
    ASSERT_TRUE(file.good()) << "cannot write " << path;
}

void WriteCubeModel(const std::string& path, const CubeModel& model)
{
    WriteText(path, CubeModelText(model));
}

namespace
{

// Lowest byte first, as DDS stores its words, whatever the host's order: 0xFF808080 becomes 80 80
// 80 FF.
void PutWord(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// After the four-byte magic come 31 words, the 124 bytes that the header states as its own size.
// One texel of 4 bytes follows per face, so a texture takes 132 bytes and a cube 152. Adding or
// dropping a word would shift the pixels.
void WriteTexelDds(const std::string& path, std::uint32_t argb, bool cube)
{
    std::string bytes = "DDS ";
    PutWord(bytes, 124);
    PutWord(bytes, 0x1u | 0x2u | 0x4u | 0x1000u | 0x20000u); // caps, height, width, pixel format, mips
    PutWord(bytes, 1);                                       // height
    PutWord(bytes, 1);                                       // width
    PutWord(bytes, 4);                                       // pitch
    PutWord(bytes, 0);                                       // depth
    PutWord(bytes, 1);                                       // mip levels
    for (int i = 0; i < 11; ++i)
        PutWord(bytes, 0);
    PutWord(bytes, 32);           // pixel format size
    PutWord(bytes, 0x40u | 0x1u); // RGB with alpha
    PutWord(bytes, 0);
    PutWord(bytes, 32);
    // The masks for red, green, blue and alpha match the layout of the argb value, so it can be
    // written as a word unchanged.
    PutWord(bytes, 0x00FF0000u);
    PutWord(bytes, 0x0000FF00u);
    PutWord(bytes, 0x000000FFu);
    PutWord(bytes, 0xFF000000u);
    PutWord(bytes, cube ? (0x1000u | 0x8u) : 0x1000u);
    // Marks the file as a cube map with all six faces present, which must agree with the six
    // texels written below.
    PutWord(bytes, cube ? (0x200u | 0xFC00u) : 0u);
    PutWord(bytes, 0);
    PutWord(bytes, 0);
    PutWord(bytes, 0);
    for (int face = 0; face < (cube ? 6 : 1); ++face)
        PutWord(bytes, argb);
    WriteText(path, bytes);
}

} // namespace

void WriteTexelTexture(const std::string& path, std::uint32_t argb)
{
    WriteTexelDds(path, argb, false);
}

void WriteTexelCube(const std::string& path, std::uint32_t argb)
{
    WriteTexelDds(path, argb, true);
}

// Creates the book file and leaves it open in the carousel. Each failed check returns at once, so
// the book may then be half built.
void MakeChainBook(CCarousel& carousel, const std::string& bookPath,
                   const std::vector<std::string>& modelPaths)
{
    ASSERT_FALSE(modelPaths.empty());
    ASSERT_EQ(1, BookCreateFile(bookPath.c_str()));
    ASSERT_TRUE(carousel.Open(bookPath));
    // The new book's one cell is replaced by the models: add them to its right, then drop it.
    for (const std::string& path : modelPaths)
    {
        ASSERT_TRUE(carousel.AddContent(path));
        carousel.InsertRight(carousel.m_pBook->nref);
        carousel.AdvanceRef();
    }
    carousel.MoveRight();
    carousel.DeleteCurrent();
    carousel.ReadContent();
    // The book starts with one cell, so N models make N + 1, and the count is N only once the
    // original cell is gone.
    ASSERT_EQ(static_cast<int>(modelPaths.size()), carousel.GetChainCount());
}

// Follows Linux's link to the running program, so the result does not depend on the working
// directory. If the link cannot be read the path is empty.
fs::path ExecutableFolder()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

} // namespace scenetest
