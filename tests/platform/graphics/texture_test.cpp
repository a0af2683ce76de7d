// Tests of textures: created textures with lock and unlock, DDS files (uncompressed, DXT1, DXT3,
// DXT5 with known texels, mip chains, cube maps seen from inside in the left-handed orientation),
// BMP, PNG, JPG and TGA files through the loader, images beyond the texture bounds drawn scaled
// down (halved, or from a DDS file's smaller levels), and hostile DDS headers, which must be refused
// with an error and no crash.
#include "tests/support/dds_builder.h"
#include "tests/support/draw_helpers.h"
#include "tests/support/gl_test_context.h"

#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/d3dx_texture.h"
#include "platform/graphics/dds_reader.h"
#include "platform/graphics/device_core.h"
#include "platform/graphics/gl_texture.h"
#include "platform/graphics/texture_image.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

using test::GLTest;

struct Rgba
{
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// Level 0 of a 2D texture as GL holds it, RGBA bytes, rows from the top.
std::vector<Rgba> ReadLevel(IDirect3DTexture9* texture, UINT level = 0)
{
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
    std::vector<Rgba> texels(std::size_t{desc.Width} * desc.Height);
    glBindTexture(GL_TEXTURE_2D, platform::GLTextureName(texture));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

class Textures : public GLTest
{
protected:
    IDirect3DTexture9* LoadFile(const std::string& path, HRESULT expected = S_OK)
    {
        IDirect3DTexture9* texture = nullptr;
        const std::u16string wide = test::Wide(path);
        EXPECT_EQ(D3DXCreateTextureFromFileW(Device(), wide.c_str(), &texture), expected);
        return texture;
    }
    test::TempFolder folder_;
};

TEST_F(Textures, CreatedTextureTakesTheTexelWrittenThroughItsLock)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Width, 1u);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    EXPECT_EQ(locked.Pitch, 4);
    D3DLOCKED_RECT twice{};
    EXPECT_EQ(texture->LockRect(0, &twice, nullptr, 0), D3DERR_INVALIDCALL);
    *static_cast<D3DCOLOR*>(locked.pBits) = D3DCOLOR_ARGB(0x80, 0x10, 0x20, 0x30);
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(ReadLevel(texture)[0], (Rgba{0x10, 0x20, 0x30, 0x80}));

    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(Textures, CreationRefusesBadSizesAndUnknownFormats)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(Device()->CreateTexture(0, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Device()->CreateTexture(1u << 20, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Device()->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL); // a 4x4 chain has 3 levels
    EXPECT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(Device()->CreateTexture(8, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    texture->Release();
}

// Two DXT1 blocks: four-colour mode (red, blue and the two thirds between) and three-colour mode
// (blue, red, their half and transparent black).
TEST_F(Textures, Dxt1DecodesToKnownTexels)
{
    std::vector<std::uint8_t> blocks = {
        0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00, // c0 red > c1 blue; row 0: indices 0 1 2 3
        0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00, // c0 blue < c1 red
    };
    const std::string path = folder_.Write(
        "dxt1.dds", test::BuildDds(test::DxtFields('1', 8, 4), blocks).data(), 128 + blocks.size());
    IDirect3DTexture9* texture = LoadFile(path);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    const std::vector<Rgba> t = ReadLevel(texture);
    EXPECT_EQ(t[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(t[1], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(t[2], (Rgba{170, 0, 85, 255}));
    EXPECT_EQ(t[3], (Rgba{85, 0, 170, 255}));
    EXPECT_EQ(t[8], (Rgba{255, 0, 0, 255})); // second row: index 0
    EXPECT_EQ(t[4], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(t[5], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(t[6], (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(t[7], (Rgba{0, 0, 0, 0}));
    texture->Release();
}

// Two DXT5 blocks over green: eight-alpha mode (255 to 0) and six-alpha mode with 0 and 255.
TEST_F(Textures, Dxt5DecodesToKnownTexels)
{
    // Alpha indices of row 0: 0, 1, 2, 7 -> bits 000 001 010 111.
    const std::uint32_t rowBits = 0u | 1u << 3 | 2u << 6 | 7u << 9;
    std::vector<std::uint8_t> blocks;
    for (const auto& [a0, a1] : {std::pair{255, 0}, std::pair{0, 255}})
    {
        blocks.push_back(static_cast<std::uint8_t>(a0));
        blocks.push_back(static_cast<std::uint8_t>(a1));
        blocks.push_back(static_cast<std::uint8_t>(rowBits & 0xff));
        blocks.push_back(static_cast<std::uint8_t>(rowBits >> 8));
        blocks.insert(blocks.end(), {0, 0, 0, 0});
        blocks.insert(blocks.end(), {0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0}); // green, all index 0
    }
    const auto file = test::BuildDds(test::DxtFields('5', 8, 4), blocks);
    IDirect3DTexture9* texture = LoadFile(folder_.Write("dxt5.dds", file.data(), file.size()));
    ASSERT_NE(texture, nullptr);
    const std::vector<Rgba> t = ReadLevel(texture);
    EXPECT_EQ(t[0], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(t[1].a, 0);
    EXPECT_EQ(t[2].a, 218); // (6 * 255) / 7
    EXPECT_EQ(t[3].a, 36);  // 255 / 7
    EXPECT_EQ(t[4].a, 0);
    EXPECT_EQ(t[5].a, 255);
    EXPECT_EQ(t[6].a, 51); // 255 / 5
    EXPECT_EQ(t[7].a, 255);
    EXPECT_EQ(t[8].a, 255); // second row, index 0
    texture->Release();
}

TEST_F(Textures, Dxt3TakesItsExplicitAlpha)
{
    std::vector<std::uint8_t> block = {0x10, 0xF0, 0,    0,    0, 0, 0, 0,  // alphas 0, 1, 0, 15 ...
                                       0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}; // red
    const auto file = test::BuildDds(test::DxtFields('3', 4, 4), block);
    IDirect3DTexture9* texture = LoadFile(folder_.Write("dxt3.dds", file.data(), file.size()));
    ASSERT_NE(texture, nullptr);
    const std::vector<Rgba> t = ReadLevel(texture);
    EXPECT_EQ(t[0], (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(t[1].a, 17);
    EXPECT_EQ(t[3].a, 255);
    texture->Release();
}

TEST_F(Textures, DdsMipChainKeepsTheFileLevels)
{
    test::DdsFields f = test::DxtFields('1', 8, 8);
    f.mipCount = 3; // 8x8, 4x4, 2x2: 4 + 1 + 1 blocks
    std::vector<std::uint8_t> blocks(6 * 8, 0);
    blocks[5 * 8 + 1] = 0xF8; // the 2x2 level is red
    const auto file = test::BuildDds(f, blocks);
    IDirect3DTexture9* texture = LoadFile(folder_.Write("mips.dds", file.data(), file.size()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), S_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(ReadLevel(texture, 2)[3], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(ReadLevel(texture, 0)[0], (Rgba{0, 0, 0, 255}));
    texture->Release();
}

TEST_F(Textures, UncompressedDdsConvertsThroughItsMasksAndGetsAFullChain)
{
    test::DdsFields f;
    f.width = 2;
    f.height = 2;
    f.bitCount = 24;
    // 24-bit b, g, r bytes, rows from the top.
    const std::vector<std::uint8_t> texels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    const auto file = test::BuildDds(f, texels);
    IDirect3DTexture9* texture = LoadFile(folder_.Write("rgb24.dds", file.data(), file.size()));
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    const std::vector<Rgba> t = ReadLevel(texture);
    EXPECT_EQ(t[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(t[1], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(t[2], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(t[3], (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(ReadLevel(texture, 1)[0], (Rgba{128, 128, 128, 255}));
    texture->Release();
}

TEST_F(Textures, ImageFilesLoadWithTheirTopRowFirst)
{
    // 2x2: red, green over blue, white (with alpha 128 where the format keeps it).
    const std::uint8_t rgba[] = {255, 0, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 255, 255, 128};
    const std::string base = folder_.Path("image");
    ASSERT_TRUE(stbi_write_png((base + ".png").c_str(), 2, 2, 4, rgba, 8));
    ASSERT_TRUE(stbi_write_bmp((base + ".bmp").c_str(), 2, 2, 4, rgba));
    ASSERT_TRUE(stbi_write_tga((base + ".tga").c_str(), 2, 2, 4, rgba));
    ASSERT_TRUE(stbi_write_jpg((base + ".jpg").c_str(), 2, 2, 4, rgba, 100));
    for (const char* extension : {".png", ".bmp", ".tga", ".jpg"})
    {
        SCOPED_TRACE(extension);
        IDirect3DTexture9* texture = LoadFile(base + extension);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLevelCount(), 2u);
        const std::vector<Rgba> t = ReadLevel(texture);
        const int tolerance = std::string(extension) == ".jpg" ? 60 : 0;
        EXPECT_NEAR(t[0].r, 255, tolerance);
        EXPECT_NEAR(t[0].b, 0, tolerance);
        EXPECT_NEAR(t[2].b, 255, tolerance);
        EXPECT_NEAR(t[2].r, 0, tolerance);
        texture->Release();
    }
    D3DXIMAGE_INFO info{};
    const std::u16string png = test::Wide(base + ".png");
    ASSERT_EQ(D3DXGetImageInfoFromFileW(png.c_str(), &info), S_OK);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.Width, 2u);
}

TEST_F(Textures, MissingAndUnreadableFilesGiveErrorCodes)
{
    EXPECT_EQ(LoadFile(folder_.Path("absent.png"), D3DERR_NOTFOUND), nullptr);
    EXPECT_EQ(LoadFile(folder_.Write("text.png", std::string("not an image at all")), D3DXERR_INVALIDDATA),
              nullptr);
    EXPECT_EQ(LoadFile(folder_.Write("empty.dds", std::string()), D3DXERR_INVALIDDATA), nullptr);
    IDirect3DCubeTexture9* cube = nullptr;
    const auto flat = test::BuildDds(test::DdsFields{}, std::vector<std::uint8_t>(64, 0));
    const std::u16string path = test::Wide(folder_.Write("flat.dds", flat.data(), flat.size()));
    EXPECT_EQ(D3DXCreateCubeTextureFromFileW(Device(), path.c_str(), &cube), D3DXERR_INVALIDDATA);
    EXPECT_EQ(cube, nullptr);
}

TEST_F(Textures, ImagesOfOtherKindsThanTheFourAreRefused)
{
    // A whole 1x1 binary PNM, which a decoder built with every stb_image format would take.
    const std::string pnm("P6 1 1 255\n\x10\x20\x30", 14);
    EXPECT_EQ(LoadFile(folder_.Write("pixel.png", pnm), D3DXERR_INVALIDDATA), nullptr);
}

// A PNG that is only its signature and a header of the given size: enough for the size checks,
// which must refuse it before any texel is decoded.
std::string PngHeader(std::uint32_t width, std::uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    auto big = [&](std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((v >> shift) & 0xFF);
    };
    big(13);
    png += "IHDR";
    big(width);
    big(height);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    big(0); // the checksum, which the decoder does not read
    return png;
}

long PeakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(Textures, HostileImagesAreRefusedBeforeTheyAreDecoded)
{
    const std::string fifo = folder_.Path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A strip longer than the decoder takes, but of few texels: refused from its header.
    std::vector<std::uint8_t> strip(std::size_t{20000} * 2 * 4, 200);
    ASSERT_TRUE(stbi_write_png(folder_.Path("strip.png").c_str(), 20000, 2, 4, strip.data(), 20000 * 4));
    struct Case
    {
        std::string path;
        HRESULT expected;
        std::string report; // what the debug output says of it, when it is refused for its size
    } cases[] = {
        {fifo, D3DERR_NOTFOUND, ""},
        {folder_.Write("huge.png", PngHeader(16384, 16384)), E_OUTOFMEMORY,
         "16384x16384 (1342177280 bytes decoded and halved), more than the 536870912 bytes"},
        {folder_.Write("beyond_the_decoded_bound.png", PngHeader(12000, 12000)), E_OUTOFMEMORY,
         "12000x12000 (720000000 bytes decoded and halved)"},
        // 484 MB decoded, within the bound alone, but not with the half made beside it.
        {folder_.Write("halved_beyond_the_decoded_bound.png", PngHeader(11000, 11000)), E_OUTOFMEMORY,
         "11000x11000 (605000000 bytes decoded and halved)"},
        // Within the decoded bound, so it is decoded to be scaled down; its texels are never taken.
        {folder_.Write("twice_the_texel_bound.png", PngHeader(8192, 8192)), D3DXERR_INVALIDDATA, ""},
        {folder_.Path("strip.png"), D3DXERR_INVALIDDATA, ""},
    };
    const long before = PeakKilobytes();
    ::setenv("VIVERUZI_DEBUG", "1", 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadFile(c.path, c.expected), nullptr);
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        const std::u16string wide = test::Wide(c.path);
        IDirect3DCubeTexture9* cube = nullptr;
        EXPECT_EQ(D3DXCreateCubeTextureFromFileW(Device(), wide.c_str(), &cube), c.expected);
        EXPECT_EQ(cube, nullptr);
    }
    ::unsetenv("VIVERUZI_DEBUG");
    // A decode of the 16384x16384 image alone would have taken 1 GiB, of the 8192x8192 one 256 MiB.
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
}

// Fuzzer finds: files the image decoder must refuse rather than read.
TEST_F(Textures, FuzzFindsAreRefusedWithInvalidData)
{
    // JPEGs whose Huffman tables count more than 256 codes, where a decoder of fixed tables would
    // write past its 257 entries: a third table of 788 codes, a table that runs past its segment,
    // one whose counts run past the end of the file, and one whose start marker follows fill
    // bytes; and a damaged stream whose scans use a quantisation table the file never defines,
    // which a decoder that does not check decodes from whatever memory held.
    for (const char* name : {"fuzz_jpeg_huffman_overflow.jpg", "fuzz_jpeg_table_past_segment_end.jpg",
                             "fuzz_jpeg_table_past_file_end.jpg", "fuzz_jpeg_fill_before_start.jpg",
                             "fuzz_jpeg_bit_reader_run_dry.jpg"})
        EXPECT_EQ(LoadFile(test::DataPath(name), D3DXERR_INVALIDDATA), nullptr) << name;
    // PNGs a decoder would size a 2 GiB buffer for (an image data chunk declaring more bytes than
    // the file holds), or copy through a null buffer (an empty first image data chunk).
    for (const char* name : {"fuzz_png_chunk_longer_than_file.png", "fuzz_png_empty_first_data.png"})
        EXPECT_EQ(LoadFile(test::DataPath(name), D3DXERR_INVALIDDATA), nullptr) << name;
}

TEST_F(Textures, ImageWithinTheTexelBoundStillLoads)
{
    std::vector<std::uint8_t> rgba(std::size_t{4096} * 16 * 4, 90);
    ASSERT_TRUE(stbi_write_png(folder_.Path("band.png").c_str(), 4096, 16, 4, rgba.data(), 4096 * 4));
    IDirect3DTexture9* texture = LoadFile(folder_.Path("band.png"));
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 4096u);
    texture->Release();
}

// A TGA of four quadrants, each of one colour (B, G, R), run-length coded so that even an 8192x8192
// file is a few megabytes and the test never holds the picture.
std::vector<std::uint8_t> QuadrantsTga(std::uint16_t width, std::uint16_t height,
                                       const std::array<std::array<std::uint8_t, 3>, 4>& bgr)
{
    std::vector<std::uint8_t> file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const std::uint16_t v : {width, height})
        file.insert(file.end(), {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)});
    file.insert(file.end(), {24, 0x20}); // 24 bits, rows from the top
    for (int y = 0; y < height; ++y)
        for (int half = 0; half < 2; ++half)
        {
            const auto& colour = bgr[std::size_t(2 * (y >= height / 2) + half)];
            for (int left = width / 2; left > 0; left -= 128)
            {
                file.push_back(static_cast<std::uint8_t>(0x80 | (std::min(left, 128) - 1)));
                file.insert(file.end(), colour.begin(), colour.end());
            }
        }
    return file;
}

// The texture drawn over the whole target, unlit and unfiltered; the colours at the centres of its
// four quarters (top left, top right, bottom left, bottom right).
std::array<test::Pixel, 4> DrawQuarters(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                                        const std::function<test::Pixel(int, int)>& readPixel)
{
    std::array<test::Pixel, 4> seen{};
    ID3DXEffect* effect = nullptr;
    const std::u16string fx = test::Wide(test::DataPath("textured.fx"));
    EXPECT_EQ(D3DXCreateEffectFromFileW(device, fx.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
              S_OK);
    if (!effect)
        return seen;
    IDirect3DVertexDeclaration9* declaration = test::MakeMeshDeclaration(device);
    EXPECT_EQ(device->SetVertexDeclaration(declaration), S_OK);
    const D3DXMATRIX world = test::Identity(), view = test::CameraView(),
                     projection = test::CameraProjection();
    EXPECT_EQ(effect->SetMatrix("g_mWorld", &world), S_OK);
    EXPECT_EQ(effect->SetMatrix("g_mView", &view), S_OK);
    EXPECT_EQ(effect->SetMatrix("g_mProj", &projection), S_OK);
    EXPECT_EQ(effect->SetTexture("g_txScene", texture), S_OK);
    const test::TestMesh square = test::MakeSquare(device, -4, -4, 4, 4);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0), S_OK);
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(effect->BeginPass(0), S_OK);
    EXPECT_EQ(square.Draw(), S_OK);
    effect->EndPass();
    effect->End();
    seen = {readPixel(16, 16), readPixel(48, 16), readPixel(16, 48), readPixel(48, 48)};
    declaration->Release();
    effect->Release();
    return seen;
}

// An image beyond the texel bound, or beyond the device's largest texture (made small here rather
// than the file large), is drawn halved until it fits, its quarters where they were, and the debug
// output says so. The 8192x8192 image is decoded whole (256 MiB) and halved once.
TEST_F(Textures, ImagesBeyondTheTextureBoundsAreDrawnScaledDown)
{
    const std::array<std::array<std::uint8_t, 3>, 4> bgr = {
        {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}}}; // red, green, blue, yellow
    const struct
    {
        const char* name;
        std::uint16_t width, height;
        GLint deviceExtent; // 0: the device's own
        UINT drawnWidth, drawnHeight;
        const char* report;
    } cases[] = {
        {"beyond the texel bound", 8192, 8192, 0, 4096, 4096,
         "8192x8192 drawn as 4096x4096, beyond the 33554432 texels a texture may have"},
        {"above the device's largest texture", 256, 128, 64, 64, 32,
         "256x128 drawn as 64x32, above the largest texture of 64x64 the device takes"},
    };
    const auto core = platform::CoreOf(Device());
    ASSERT_NE(core, nullptr);
    const GLint ownExtent = core->maxTextureSize;
    ASSERT_GE(ownExtent, 4096);
    ::setenv("VIVERUZI_DEBUG", "1", 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = QuadrantsTga(c.width, c.height, bgr);
        const std::string path = folder_.Write("quarters.tga", file.data(), file.size());
        core->maxTextureSize = c.deviceExtent ? c.deviceExtent : ownExtent;
        const long before = PeakKilobytes();
        ::testing::internal::CaptureStderr();
        IDirect3DTexture9* texture = LoadFile(path);
        const std::string report = ::testing::internal::GetCapturedStderr();
        const long grown = PeakKilobytes() - before;
        core->maxTextureSize = ownExtent;
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Width, c.drawnWidth);
        EXPECT_EQ(desc.Height, c.drawnHeight);
        EXPECT_EQ(texture->GetLevelCount(), platform::FullMipCount(c.drawnWidth, c.drawnHeight));
        // The decoded 256 MiB, the 64 MiB half made beside it, its chain and what GL keeps of them
        // (here about 320 MiB): never a second copy of the whole image.
        EXPECT_LT(grown, 448 * 1024) << "KiB";
        std::printf("%s: the peak grew by %ld KiB\n", c.name, grown);
        const auto quarters =
            DrawQuarters(Device(), texture, [this](int x, int y) { return ReadPixel(x, y); });
        for (std::size_t q = 0; q < 4; ++q)
        {
            SCOPED_TRACE(::testing::Message() << "quarter " << q);
            EXPECT_EQ(quarters[q].r, bgr[q][2]);
            EXPECT_EQ(quarters[q].g, bgr[q][1]);
            EXPECT_EQ(quarters[q].b, bgr[q][0]);
        }
        texture->Release();
    }
    ::unsetenv("VIVERUZI_DEBUG");
}

// A DDS file beyond the bounds starts at the first level of its chain that fits, unfiltered; below
// its chain its last level is halved, decompressed first when it is DXT.
TEST_F(Textures, DdsBeyondTheBoundsStartsAtItsFirstLevelThatFits)
{
    // DXT1 levels of one colour each (RGB 565): level 1 red, level 2 green, the others blue.
    const auto chain = [](std::uint32_t extent, std::uint32_t levels)
    {
        test::DdsFields f = test::DxtFields('1', extent, extent);
        f.mipCount = levels;
        std::vector<std::uint8_t> payload;
        for (std::uint32_t level = 0; level < levels; ++level)
        {
            const std::uint16_t colour = level == 1 ? 0xF800 : level == 2 ? 0x07E0 : 0x001F;
            const std::uint32_t blocks = std::max(1u, (extent >> level) / 4);
            for (std::uint64_t b = 0; b < std::uint64_t{blocks} * blocks; ++b)
                payload.insert(payload.end(), {static_cast<std::uint8_t>(colour & 0xFF),
                                               static_cast<std::uint8_t>(colour >> 8),
                                               static_cast<std::uint8_t>(colour & 0xFF),
                                               static_cast<std::uint8_t>(colour >> 8), 0, 0, 0, 0});
        }
        return test::BuildDds(f, payload);
    };
    test::DdsFields flat;
    flat.width = flat.height = 8;
    std::vector<std::uint8_t> grey;
    for (int texel = 0; texel < 8 * 8; ++texel)
        grey.insert(grey.end(), {0x80, 0x80, 0x80, 0xFF});
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> file;
        GLint deviceExtent; // 0: the device's own
        UINT width, levels;
        D3DFORMAT format;
        Rgba topLeft;
    } cases[] = {
        {"8192x8192 with its chain, beyond the texel bound",
         chain(8192, 14),
         0,
         4096,
         13,
         D3DFMT_DXT1,
         {255, 0, 0, 255}},
        {"16x16 with its chain, above a device of 4", chain(16, 5), 4, 4, 3, D3DFMT_DXT1, {0, 255, 0, 255}},
        {"16x16 with two levels, above a device of 4",
         chain(16, 2),
         4,
         4,
         3,
         D3DFMT_A8R8G8B8,
         {255, 0, 0, 255}},
        {"16x16 of one compressed level, above a device of 4",
         chain(16, 1),
         4,
         4,
         3,
         D3DFMT_A8R8G8B8,
         {0, 0, 255, 255}},
        {"8x8 of 32 bits without its chain, above a device of 4",
         test::BuildDds(flat, grey),
         4,
         4,
         3,
         D3DFMT_X8R8G8B8,
         {128, 128, 128, 255}},
    };
    const auto core = platform::CoreOf(Device());
    ASSERT_NE(core, nullptr);
    const GLint ownExtent = core->maxTextureSize;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.Write("chain.dds", c.file.data(), c.file.size());
        core->maxTextureSize = c.deviceExtent ? c.deviceExtent : ownExtent;
        IDirect3DTexture9* texture = LoadFile(path);
        core->maxTextureSize = ownExtent;
        ASSERT_NE(texture, nullptr);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(texture->GetLevelCount(), c.levels);
        EXPECT_EQ(ReadLevel(texture)[0], c.topLeft);
        texture->Release();
    }
    // A cube map is scaled as a 2D texture is, all six faces alike.
    test::DdsFields cube = flat;
    cube.caps2 = 0x200 | 0xFC00;
    const auto cubeFile = test::BuildDds(cube, std::vector<std::uint8_t>(6 * 8 * 8 * 4, 90));
    const std::u16string cubePath = test::Wide(folder_.Write("cube.dds", cubeFile.data(), cubeFile.size()));
    core->maxTextureSize = 4;
    IDirect3DCubeTexture9* cubeTexture = nullptr;
    EXPECT_EQ(D3DXCreateCubeTextureFromFileW(Device(), cubePath.c_str(), &cubeTexture), S_OK);
    core->maxTextureSize = ownExtent;
    ASSERT_NE(cubeTexture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(cubeTexture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(cubeTexture->GetLevelCount(), 3u);
    cubeTexture->Release();
}

void AppendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Images held in memory (inside a model file) go through the decoder and the bounds of files.
TEST_F(Textures, ImageBytesInMemoryLoadAsTheirFileWould)
{
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string png, jpg;
    ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, 2, 2, 4, rgba, 8));
    ASSERT_TRUE(stbi_write_jpg_to_func(AppendBytes, &jpg, 2, 2, 4, rgba, 100));
    for (const std::string* image : {&png, &jpg})
    {
        SCOPED_TRACE(image == &png ? "png" : "jpg");
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemory(Device(), image->data(), static_cast<UINT>(image->size()),
                                                    &texture),
                  S_OK);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetLevelCount(), 2u);
        const std::vector<Rgba> t = ReadLevel(texture);
        const int tolerance = image == &jpg ? 60 : 0;
        EXPECT_NEAR(t[0].r, 255, tolerance);
        EXPECT_NEAR(t[0].b, 0, tolerance);
        EXPECT_NEAR(t[2].b, 255, tolerance);
        texture->Release();
    }
    struct Case
    {
        const char* name;
        std::string bytes;
        HRESULT expected;
    } cases[] = {
        {"cut short", png.substr(0, png.size() / 2), D3DXERR_INVALIDDATA},
        {"not an image", "not an image at all", D3DXERR_INVALIDDATA},
        {"beyond the decoded bound", PngHeader(16384, 16384), E_OUTOFMEMORY},
        {"no bytes", "", D3DERR_INVALIDCALL},
    };
    const long before = PeakKilobytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemory(Device(), c.bytes.data(),
                                                    static_cast<UINT>(c.bytes.size()), &texture),
                  c.expected);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024) << "the large image was decoded";
}

// A texture file read and decoded away from the device must make the texture, or give the code and
// the report, that the device's own read of the file gives, the device's size bound included.
TEST_F(Textures, FileDecodedAheadOfTheDeviceMakesWhatTheFileMakes)
{
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 37);
    ASSERT_TRUE(stbi_write_png(folder_.Path("square.png").c_str(), 8, 8, 4, rgba.data(), 32));
    ASSERT_TRUE(stbi_write_bmp(folder_.Path("wide.bmp").c_str(), 8, 2, 4, rgba.data()));
    std::string png;
    ASSERT_TRUE(stbi_write_png_to_func(AppendBytes, &png, 8, 8, 4, rgba.data(), 32));
    test::DdsFields chain = test::DxtFields('1', 8, 8);
    chain.mipCount = 3;
    std::vector<std::uint8_t> blocks(6 * 8, 0);
    blocks[5 * 8 + 1] = 0xF8;
    const auto mips = test::BuildDds(chain, blocks);
    const auto one = test::BuildDds(test::DxtFields('1', 8, 8), std::vector<std::uint8_t>(4 * 8, 0));
    test::DdsFields cube;
    cube.width = cube.height = 2;
    cube.caps2 = 0x200 | 0xFC00;
    const auto cubeFile = test::BuildDds(cube, std::vector<std::uint8_t>(6 * 4 * 4, 90));
    const struct
    {
        const char* name;
        std::string path;
        GLint deviceExtent; // 0: the device's own
    } cases[] = {
        {"png", folder_.Path("square.png"), 0},
        {"bmp", folder_.Path("wide.bmp"), 0},
        {"dds with its own chain", folder_.Write("mips.dds", mips.data(), mips.size()), 0},
        {"missing", folder_.Path("absent.png"), 0},
        {"not an image", folder_.Write("text.png", std::string("not an image at all")), 0},
        {"cut short", folder_.Write("short.png", png.substr(0, png.size() / 2)), 0},
        {"a cube map", folder_.Write("cube.dds", cubeFile.data(), cubeFile.size()), 0},
        {"beyond the decoded bound", folder_.Write("huge.png", PngHeader(16384, 16384)), 0},
        {"larger than the device takes", folder_.Path("square.png"), 4},
        {"dds with its own chain, larger than the device takes", folder_.Path("mips.dds"), 4},
        {"dds of one compressed level, larger than the device takes",
         folder_.Write("one.dds", one.data(), one.size()), 4},
        {"only a header", folder_.Write("header.png", PngHeader(8, 8)), 0},
        {"only a header, larger than the device takes", folder_.Path("header.png"), 4},
    };
    const auto core = platform::CoreOf(Device());
    ASSERT_NE(core, nullptr);
    const GLint ownExtent = core->maxTextureSize;
    ::setenv("VIVERUZI_DEBUG", "1", 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::u16string path = test::Wide(c.path);
        const platform::PreparedTexture prepared = platform::PrepareTextureFromFile(path.c_str());
        core->maxTextureSize = c.deviceExtent ? c.deviceExtent : ownExtent;
        IDirect3DTexture9* fromFile = nullptr;
        IDirect3DTexture9* ahead = nullptr;
        ::testing::internal::CaptureStderr();
        const HRESULT fileResult = D3DXCreateTextureFromFileW(Device(), path.c_str(), &fromFile);
        const std::string fileReport = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        const HRESULT aheadResult = platform::CreatePreparedTexture(Device(), path.c_str(), prepared, &ahead);
        const std::string aheadReport = ::testing::internal::GetCapturedStderr();
        core->maxTextureSize = ownExtent;
        EXPECT_EQ(fileResult, aheadResult);
        EXPECT_EQ(fileReport, aheadReport);
        EXPECT_EQ(fromFile == nullptr, ahead == nullptr);
        if (fromFile && ahead)
        {
            ASSERT_EQ(fromFile->GetLevelCount(), ahead->GetLevelCount());
            for (UINT level = 0; level < fromFile->GetLevelCount(); ++level)
                EXPECT_EQ(ReadLevel(fromFile, level), ReadLevel(ahead, level)) << "level " << level;
        }
        platform::SafeRelease(fromFile);
        platform::SafeRelease(ahead);
    }
    ::unsetenv("VIVERUZI_DEBUG");
}

// Each face of a 2x2 cube map has its own red and one green per quarter; looking from the centre
// along a face's axis with the face's up and right, each quarter is where it is in the picture.
TEST_F(Textures, CubeFacesAreSeenInTheirDirectionsUprightFromInside)
{
    test::DdsFields f;
    f.width = f.height = 2;
    f.caps2 = 0x200 | 0xFC00;
    std::vector<std::uint8_t> payload;
    for (int face = 0; face < 6; ++face)
        for (int quarter = 0; quarter < 4; ++quarter)
            payload.insert(payload.end(), {200, static_cast<std::uint8_t>(30 + 60 * quarter),
                                           static_cast<std::uint8_t>(20 + 40 * face), 255});
    const auto file = test::BuildDds(f, payload);
    IDirect3DCubeTexture9* cube = nullptr;
    const std::u16string path = test::Wide(folder_.Write("cube.dds", file.data(), file.size()));
    ASSERT_EQ(D3DXCreateCubeTextureFromFileW(Device(), path.c_str(), &cube), S_OK);

    ID3DXEffect* effect = nullptr;
    const std::u16string fx = test::Wide(test::DataPath("cube_lookup.fx"));
    ASSERT_EQ(D3DXCreateEffectFromFileW(Device(), fx.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
              S_OK);
    ASSERT_EQ(effect->SetTexture("g_txEnvMap", cube), S_OK);
    IDirect3DVertexDeclaration9* declaration = test::MakeMeshDeclaration(Device());
    ASSERT_EQ(Device()->SetVertexDeclaration(declaration), S_OK);
    const test::TestMesh screen = test::MakeSquare(Device(), -1, -1, 1, 1);

    struct Face
    {
        D3DXVECTOR3 forward, up, right;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                           {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}}, {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
                           {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},  {{0, 0, -1}, {0, 1, 0}, {-1, 0, 0}}};
    for (int face = 0; face < 6; ++face)
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            SCOPED_TRACE(::testing::Message() << "face " << face << " quarter " << quarter);
            const float across = quarter % 2 ? 0.5f : -0.5f, down = quarter / 2 ? 0.5f : -0.5f;
            const D3DXVECTOR3 d = faces[face].forward + faces[face].right * across - faces[face].up * down;
            const D3DXVECTOR4 direction(d.x, d.y, d.z, 0);
            ASSERT_EQ(effect->SetVector("g_vDirection", &direction), S_OK);
            UINT passes = 0;
            ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
            ASSERT_EQ(effect->BeginPass(0), S_OK);
            ASSERT_EQ(screen.Draw(), S_OK);
            effect->EndPass();
            effect->End();
            const test::Pixel p = ReadPixel(32, 32);
            EXPECT_EQ(p.r, 20 + 40 * face);
            EXPECT_EQ(p.g, 30 + 60 * quarter);
        }
    declaration->Release();
    effect->Release();
    cube->Release();
}

// ===================================================================== hostile headers

struct HostileCase
{
    const char* name;
    std::vector<std::uint8_t> bytes;
};

std::vector<HostileCase> HostileFiles()
{
    const std::vector<std::uint8_t> block(8, 0);
    std::vector<HostileCase> cases;
    const auto add = [&cases](const char* name, test::DdsFields f, std::vector<std::uint8_t> payload) {
        cases.push_back({name, test::BuildDds(f, payload)});
    };
    const test::DdsFields dxt = test::DxtFields('1', 4, 4);
    auto shortFile = test::BuildDds(dxt, block);
    shortFile.resize(100);
    cases.push_back({"shorter than a header", shortFile});
    auto wrongMagic = test::BuildDds(dxt, block);
    wrongMagic[3] = 'X';
    cases.push_back({"wrong magic", wrongMagic});
    test::DdsFields f = dxt;
    f.size = 100;
    add("wrong header size", f, block);
    f = dxt;
    f.pixelSize = 0;
    add("wrong pixel format size", f, block);
    f = dxt;
    f.width = 0;
    add("zero width", f, block);
    f = dxt;
    f.width = f.height = 16384;
    add("huge extent without its payload", f, block);
    f = dxt;
    f.width = 1u << 20;
    add("extent beyond the limit", f, block);
    f = dxt;
    f.mipCount = 40;
    add("more levels than the chain has", f, std::vector<std::uint8_t>(8 * 40, 0));
    f = dxt;
    f.mipCount = 3;
    add("payload one byte short of the chain", f, std::vector<std::uint8_t>(8 * 3 - 1, 0));
    f = dxt;
    f.fourCC = test::FourCC('A', 'T', 'I', '2');
    add("unknown compression", f, block);
    f = dxt;
    f.fourCC = test::FourCC('D', 'X', '1', '0');
    add("extended header", f, std::vector<std::uint8_t>(64, 0));
    f = dxt;
    f.caps2 = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000; // five faces
    add("cube map with five faces", f, std::vector<std::uint8_t>(8 * 6, 0));
    f = test::DxtFields('1', 8, 4);
    f.caps2 = 0x200 | 0xFC00;
    add("cube map that is not square", f, std::vector<std::uint8_t>(16 * 6, 0));
    f = dxt;
    f.caps2 = 0x200000;
    add("volume texture", f, block);
    test::DdsFields rgb;
    rgb.bitCount = 12;
    add("twelve bits per texel", rgb, std::vector<std::uint8_t>(64, 0));
    rgb = test::DdsFields{};
    rgb.bitCount = 24;
    rgb.masks[0] = 0xff000000;
    add("mask outside the texel", rgb, std::vector<std::uint8_t>(48, 0));
    rgb = test::DdsFields{};
    rgb.masks[1] = 0x00f0f000;
    add("mask with a gap", rgb, std::vector<std::uint8_t>(64, 0));
    rgb = test::DdsFields{};
    rgb.pixelFlags = 0;
    add("no pixel format", rgb, std::vector<std::uint8_t>(64, 0));
    return cases;
}

TEST(DdsReader, HostileHeadersAreRefusedWithInvalidData)
{
    for (const HostileCase& c : HostileFiles())
    {
        SCOPED_TRACE(c.name);
        platform::DdsImage image;
        EXPECT_EQ(platform::ReadDds(c.bytes.data(), c.bytes.size(), &image), D3DXERR_INVALIDDATA);
        EXPECT_TRUE(image.surfaces.empty());
    }
}

TEST(DdsReader, EveryTruncationOfAValidFileIsRefused)
{
    test::DdsFields f = test::DxtFields('5', 8, 8);
    f.mipCount = 4;
    const auto file = test::BuildDds(f, std::vector<std::uint8_t>(16 * (4 + 1 + 1 + 1), 7));
    platform::DdsImage image;
    ASSERT_EQ(platform::ReadDds(file.data(), file.size(), &image), S_OK);
    EXPECT_EQ(image.levels, 4u);
    for (std::size_t size = 0; size < file.size(); ++size)
        ASSERT_EQ(platform::ReadDds(file.data(), size, &image), D3DXERR_INVALIDDATA) << size;
}

} // namespace
