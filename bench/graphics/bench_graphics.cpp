// Benchmarks of the graphics layer in a GL context of SDL's offscreen driver: creating an effect
// from a file (read, parse, compile, link), loading 1024x1024 textures from PNG and DDS files
// (bytes of file per second), and decoding 4096x4096 JPEG and PNG images held in memory, short of
// GL and of mip levels (texels per second). Files are written to a temporary folder first.
#include "platform/core/text_conversion.h"
#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/d3dx_texture.h"
#include "platform/graphics/gl_device.h"
#include "platform/graphics/texture_image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The side of the PNG and DDS pictures. MakeFile's 11 mip levels follow from it (1024, 512, and so
// on down to 1), so the two must change together.
constexpr int kSide = 1024;

// One window, context and device for the whole run.
struct Context
{
    // Each step needs the one before it, and a failure leaves the later pointers null. Callers
    // therefore need to test only `device`.
    Context()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return;
        // SDL reads these attributes when it creates the window and the context, so they are set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = params.BackBufferHeight = 64;
        if (context)
            platform::CreateDeviceOnCurrentContext(params, &device);
    }
    // Tears down in the reverse order of creation: the device while its context still exists, then
    // the context, then the window.
    ~Context()
    {
        if (device)
            device->Release();
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// Built on the first call, which the benchmarks make before their timed loops, so the start of SDL
// and GL is not measured.
Context& Shared()
{
    static Context context;
    return context;
}

// The lambda runs once and the path is kept. The process id in the name keeps two runs at the same
// time out of each other's files.
std::filesystem::path Folder()
{
    static const std::filesystem::path folder = []
    {
        auto path = std::filesystem::temp_directory_path() / ("bench_graphics_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// A picture with structure, so that PNG compression has something to do.
std::vector<std::uint8_t> Picture()
{
    std::vector<std::uint8_t> rgba(std::size_t{kSide} * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // Four bytes per texel, rows from y = 0. The casts keep the low byte, so the ramps
            // wrap: at x = 100, y = 0 the second channel is 300, stored as 44. Alpha is 255
            // throughout.
            std::uint8_t* p = &rgba[(std::size_t(y) * kSide + x) * 4];
            p[0] = static_cast<std::uint8_t>(x ^ y);
            p[1] = static_cast<std::uint8_t>(x * 3 + y);
            p[2] = static_cast<std::uint8_t>((x * y) >> 4);
            p[3] = 255;
        }
    return rgba;
}

// Builds the 128 bytes before the texels: the four-byte magic and a header of 124 bytes. A
// non-zero `fourCC` describes a compressed format; zero describes plain texels of `bits` bits with
// the channel masks below.
std::vector<std::uint8_t> DdsHeader(std::uint32_t fourCC, std::uint32_t bits, std::uint32_t levels)
{
    std::vector<std::uint8_t> h(128, 0);
    // Copies the value in the host's byte order, which matches the file's little-endian fields on
    // a little-endian host.
    const auto put = [&h](std::size_t at, std::uint32_t v) { std::memcpy(&h[at], &v, 4); };
    std::memcpy(h.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1007 | 0x20000);
    put(12, kSide);
    put(16, kSide);
    put(28, levels);
    put(76, 32);
    put(80, fourCC ? 0x4 : 0x41);
    put(84, fourCC);
    put(88, bits);
    // Only uncompressed texels need masks. These put blue in the lowest byte of each 32-bit texel,
    // then green, red and alpha.
    if (!fourCC)
    {
        put(92, 0xff0000);
        put(96, 0xff00);
        put(100, 0xff);
        put(104, 0xff000000);
    }
    put(108, 0x1000);
    return h;
}

// Makes the picture for `kind`, which doubles as the file's extension, or returns the one made
// earlier in this run. Google Benchmark may call a benchmark function several times while it
// settles the number of iterations, and the later calls then skip the generation.
std::filesystem::path MakeFile(const std::string& kind)
{
    const auto path = Folder() / ("image." + kind);
    if (std::filesystem::exists(path))
        return path;
    const std::vector<std::uint8_t> rgba = Picture();
    if (kind == "png")
        stbi_write_png(path.c_str(), kSide, kSide, 4, rgba.data(), kSide * 4);
    else
    {
        const bool dxt = kind == "dxt1.dds";
        std::vector<std::uint8_t> bytes = DdsHeader(dxt ? 0x31545844u : 0u, dxt ? 0 : 32, 11);
        std::size_t payload = 0;
        // Adds up the bytes of the whole mip chain. DXT1 stores 8 bytes per block of 4x4 texels,
        // with partial blocks rounded up: side 1024 takes 256 * 256 * 8 = 524,288 bytes, and sides
        // 4, 2 and 1 take 8 bytes each.
        for (int level = 0, side = kSide; level < 11; ++level, side = std::max(1, side / 2))
            payload +=
                dxt ? std::size_t((side + 3) / 4) * ((side + 3) / 4) * 8 : std::size_t(side) * side * 4;
        std::vector<std::uint8_t> body(payload);
        // Takes bits 24 to 31 of the product, so that neighbouring bytes differ: index 1 gives 158
        // and index 2 gives 60. The texels need no meaning, as any bytes form valid DXT1 blocks or
        // plain texels.
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
        bytes.insert(bytes.end(), body.begin(), body.end());
        Write(path, bytes);
    }
    return path;
}

// Times the load of one file from path to texture, with the release of the texture included. The
// file is made and its path converted before the loop.
void LoadTexture(benchmark::State& state, const std::string& kind)
{
    IDirect3DDevice9* device = Shared().device;
    if (!device)
    {
        state.SkipWithError("no GL device");
        return;
    }
    const auto path = MakeFile(kind);
    const std::u16string wide = platform::Utf8ToWide(path.string());
    // The size of the file, not of the texels, so rates of a compressed and an uncompressed format
    // do not compare as texels per second.
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state)
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(D3DXCreateTextureFromFileW(device, wide.c_str(), &texture)))
        {
            state.SkipWithError("load failed");
            return;
        }
        texture->Release();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_LoadPngTexture(benchmark::State& state)
{
    LoadTexture(state, "png");
}
void BM_LoadDdsDxt1Texture(benchmark::State& state)
{
    LoadTexture(state, "dxt1.dds");
}
void BM_LoadDdsArgbTexture(benchmark::State& state)
{
    LoadTexture(state, "argb.dds");
}

// A large picture with the gradients, edges and grain of a photograph or a painted texture, so that
// neither coder meets only flat colour (the JPEG is about 1 bit per texel, as a photograph's).
std::vector<std::uint8_t> LargePicture(int side)
{
    std::vector<std::uint8_t> rgb(std::size_t(side) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            std::uint8_t* p = &rgb[(std::size_t(y) * side + x) * 3];
            // The top four bits of a 32-bit hash of the position, so the grain is 0 to 15: at x =
            // 1, y = 0 it is 9. The unsigned arithmetic makes the overflow well defined.
            const unsigned grain = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 28;
            p[0] = static_cast<std::uint8_t>(((x + y) >> 5) + grain);
            // Squares of 64 texels alternate between a flat 200 and a ramp in x, which gives hard
            // edges. The ramp reaches 255 at the right side, where the added grain wraps round.
            p[1] = static_cast<std::uint8_t>((((x >> 6) ^ (y >> 6)) & 1 ? 200 : x >> 4) + grain);
            p[2] = static_cast<std::uint8_t>(((x * y) >> 16) + grain);
        }
    return rgb;
}

// The callback through which stb_image_write hands over its output. It may be called many times
// for one picture, so it appends to the vector that `context` points to.
void AppendBytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Encodes the picture once in memory, then times only the decoding of those bytes.
void DecodeLargeImage(benchmark::State& state, bool jpeg)
{
    constexpr int kLargeSide = 4096;
    const std::vector<std::uint8_t> rgb = LargePicture(kLargeSide);
    std::vector<std::uint8_t> bytes;
    if (jpeg)
        stbi_write_jpg_to_func(AppendBytes, &bytes, kLargeSide, kLargeSide, 3, rgb.data(), 90);
    else
        stbi_write_png_to_func(AppendBytes, &bytes, kLargeSide, kLargeSide, 3, rgb.data(), kLargeSide * 3);
    platform::TextureRequest request;
    // One level only, so that no time goes into building smaller mip levels.
    request.mipLevels = 1;
    for (auto _ : state)
    {
        // Declared inside the loop, so each pass also pays for allocating and freeing the decoded
        // image.
        platform::DdsImage image;
        D3DXIMAGE_INFO info{};
        std::string reason;
        if (platform::PrepareTextureImage(bytes, request, &image, &info, &reason) != S_OK)
        {
            state.SkipWithError(("decode failed: " + reason).c_str());
            return;
        }
        benchmark::DoNotOptimize(image.surfaces.data());
    }
    state.SetItemsProcessed(state.iterations() * kLargeSide * kLargeSide);
    // Shown beside the time to check the compression: for these 16,777,216 texels, 2,097,152 bytes
    // would be exactly 1 bit per texel.
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_DecodeLargeJpeg(benchmark::State& state)
{
    DecodeLargeImage(state, true);
}
void BM_DecodeLargePng(benchmark::State& state)
{
    DecodeLargeImage(state, false);
}

// Times the whole creation of an effect from its source file. The pool is made once outside the
// loop and is shared by the effects of all passes.
void BM_CreateEffectFromFile(benchmark::State& state)
{
    IDirect3DDevice9* device = Shared().device;
    if (!device)
    {
        state.SkipWithError("no GL device");
        return;
    }
    const std::u16string path = platform::Utf8ToWide(std::string(VIVERUZI_TEST_DATA) + "/graphics/lit.fx");
    ID3DXEffectPool* pool = nullptr;
    D3DXCreateEffectPool(&pool);
    for (auto _ : state)
    {
        ID3DXEffect* effect = nullptr;
        if (FAILED(D3DXCreateEffectFromFileW(device, path.c_str(), nullptr, nullptr, D3DXFX_NOT_CLONEABLE,
                                             pool, &effect, nullptr)))
        {
            state.SkipWithError("effect creation failed");
            // Leaves the loop instead of returning, so that the pool is still released below.
            break;
        }
        effect->Release();
    }
    pool->Release();
}

BENCHMARK(BM_CreateEffectFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPngTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDdsDxt1Texture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDdsArgbTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLargeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLargePng)->Unit(benchmark::kMillisecond);

// Removes the files when the run ends.
struct Cleanup
{
    Cleanup() { Folder(); } // made first, so the folder's path outlives this
    ~Cleanup()
    {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }
} cleanup;

} // namespace
