// Tests of the resource cache on a headless GL device: one object per key for effects, textures
// and fonts, each request adding a reference; keys that differ in flags, options, description or
// the case of a name make new objects; failures cache nothing; device events; and destroy releases
// everything it made. The effect and image files are written by the test.
#include "platform/framework/resource_cache.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// The smallest effect that serves here: one technique with one pass. Its shared matrix is the kind
// of parameter that an effect pool holds in common, and the tests load the effect without drawing
// it.
const char kEffect[] = R"(effect 1;
shared float4x4 g_mWorld;
texture2D g_txScene;
vertex vsMain <<<
    layout(location = 0) in vec3 inPosition;
    void main() { gl_Position = vec4(inPosition, 1.0) * g_mWorld; }
>>>
fragment psMain <<<
    out vec4 colour;
    void main() { colour = texture(g_txScene, vec2(0.5)); }
>>>
technique Plain { pass P0 { vertex = vsMain; fragment = psMain; } }
)";

// A 2 by 2 24-bit BMP.
void WriteBmp(const std::filesystem::path& path)
{
    const unsigned char header[54] = {
        'B', 'M', 70, 0, 0, 0, 0, 0,  0, 0, 54, 0,    0,    0, 40, 0,    0,    0, 2, 0, 0, 0, 2, 0, 0, 0, 1,
        0,   24,  0,  0, 0, 0, 0, 16, 0, 0, 0,  0x13, 0x0B, 0, 0,  0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // BMP rows are padded to a multiple of four bytes: two pixels of three bytes make 6, padded to
    // 8, so the two rows take 16 bytes.
    const unsigned char pixels[16] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(pixels), sizeof pixels);
}

// Widens each byte to one UTF-16 unit without decoding, so the path has to be plain ASCII.
std::u16string Wide(const std::filesystem::path& path)
{
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

class ResourceCacheTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the steps below need its device.
        GLTest::SetUp();
        // The test name and the process id keep tests that run at the same time out of each
        // other's files.
        folder_ =
            std::filesystem::temp_directory_path() /
            ("viveruzi_cache_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run may still be there.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "Plain.fx") << kEffect;
        // Same text under a name that differs only in case, so a separate effect for it can come
        // from the name alone and not from the contents.
        std::ofstream(folder_ / "plain.fx") << kEffect;
        WriteBmp(folder_ / "tile.bmp");
        ASSERT_EQ(S_OK, cache_.OnCreateDevice(Device()));
        ASSERT_EQ(S_OK, D3DXCreateEffectPool(&pool_));
    }
    void TearDown() override
    {
        // The cache lets go of its objects first, then the pool is released, and the base class
        // goes last because its check would count whatever is still held.
        cache_.OnLostDevice();
        cache_.OnDestroyDevice();
        platform::SafeRelease(pool_);
        std::filesystem::remove_all(folder_);
        GLTest::TearDown(); // checks that every device object was released
    }

    // Pool, defines and include handler stay the same for each call, so two requests can differ
    // only in name and flags. The caller owns the reference it gets.
    HRESULT Effect(const char* name, DWORD flags, ID3DXEffect** effect)
    {
        return cache_.CreateEffectFromFile(Device(), Wide(folder_ / name).c_str(), nullptr, nullptr, flags,
                                           pool_, effect, nullptr);
    }

    std::filesystem::path folder_;
    CDXUTResourceCache cache_;
    ID3DXEffectPool* pool_ = nullptr;
};

TEST_F(ResourceCacheTest, EffectsAreSharedByFileNameAndFlags)
{
    ID3DXEffect* first = nullptr;
    ID3DXEffect* second = nullptr;
    ID3DXEffect* otherFlags = nullptr;
    ID3DXEffect* otherCase = nullptr;
    ASSERT_EQ(S_OK, Effect("Plain.fx", D3DXFX_NOT_CLONEABLE, &first));
    ASSERT_EQ(S_OK, Effect("Plain.fx", D3DXFX_NOT_CLONEABLE, &second));
    EXPECT_EQ(first, second);
    ASSERT_EQ(S_OK, Effect("Plain.fx", 0, &otherFlags));
    EXPECT_NE(first, otherFlags);
    ASSERT_EQ(S_OK, Effect("plain.fx", D3DXFX_NOT_CLONEABLE, &otherCase));
    EXPECT_NE(first, otherCase);
    // Four requests made three objects: Plain.fx not cloneable, asked for twice, Plain.fx with
    // flags 0, and plain.fx not cloneable.
    EXPECT_EQ(3u, cache_.CountCachedObjects());

    // The cache and the two requests hold the shared effect.
    EXPECT_EQ(3u, first->AddRef() - 1);
    // Takes back the reference that the probe above added, going from 4 to 3, so the counts below
    // start from the real holders.
    first->Release();
    EXPECT_EQ(2u, first->Release());
    // The one reference left is the cache's own, as for the two other effects below.
    EXPECT_EQ(1u, second->Release());
    EXPECT_EQ(1u, otherFlags->Release());
    EXPECT_EQ(1u, otherCase->Release());
}

TEST_F(ResourceCacheTest, TexturesAreSharedByFileNameAndLoadOptions)
{
    const std::u16string tile = Wide(folder_ / "tile.bmp");
    IDirect3DTexture9* a = nullptr;
    IDirect3DTexture9* b = nullptr;
    IDirect3DTexture9* oneLevel = nullptr;
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFile(Device(), tile.c_str(), &a));
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFile(Device(), tile.c_str(), &b));
    EXPECT_EQ(a, b);
    D3DXIMAGE_INFO info{};
    // Asks for a single mip level where the plain call leaves the number to its defaults. That
    // difference in options is enough for a second texture of the same file.
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFileEx(Device(), tile.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 0, &info, nullptr, &oneLevel));
    EXPECT_NE(a, oneLevel);
    EXPECT_EQ(2u, info.Width);
    EXPECT_EQ(1u, oneLevel->GetLevelCount());
    a->Release();
    b->Release();
    oneLevel->Release();
    // The callers have released their references, but the cache still holds its own, so both
    // textures stay counted.
    EXPECT_EQ(2u, cache_.CountCachedObjects());
}

TEST_F(ResourceCacheTest, TexturesDecodedAheadShareTheKeyOfTheirFile)
{
    const std::u16string tile = Wide(folder_ / "tile.bmp");
    const std::u16string copy = Wide(folder_ / "copy.bmp");
    WriteBmp(folder_ / "copy.bmp");
    // Decoding takes no device, so it can be done ahead; a device is needed only when the texture
    // is made from the result.
    const platform::PreparedTexture tileAhead = platform::PrepareTextureFromFile(tile.c_str());
    const platform::PreparedTexture copyAhead = platform::PrepareTextureFromFile(copy.c_str());
    IDirect3DTexture9* fromFile = nullptr;
    IDirect3DTexture9* ahead = nullptr;
    IDirect3DTexture9* oneLevel = nullptr;
    IDirect3DTexture9* copyFirst = nullptr;
    IDirect3DTexture9* copyThen = nullptr;
    // Made from the file first, the texture is handed out for the decoded image too, and the other way.
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFile(Device(), tile.c_str(), &fromFile));
    // The tile is already cached under its path, so the decoded image is not turned into a second
    // texture.
    ASSERT_EQ(S_OK, cache_.CreateTextureFromPrepared(Device(), tile.c_str(), tileAhead, &ahead));
    EXPECT_EQ(fromFile, ahead);
    ASSERT_EQ(S_OK, cache_.CreateTextureFromPrepared(Device(), copy.c_str(), copyAhead, &copyFirst));
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFile(Device(), copy.c_str(), &copyThen));
    EXPECT_EQ(copyFirst, copyThen);
    EXPECT_NE(copyFirst, fromFile);
    // A full mip chain for a 2 by 2 image has two levels, 2 by 2 and 1 by 1, so the decoded route
    // gives the chain that default loading asks for.
    EXPECT_EQ(2u, copyFirst->GetLevelCount());
    // Only the textures made as from the file alone are listed: not those of other options.
    ASSERT_EQ(S_OK,
              cache_.CreateTextureFromFileEx(Device(), Wide(folder_ / "tile.bmp").c_str(), D3DX_DEFAULT,
                                             D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                             D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &oneLevel));
    // The paths are expected in the order in which the textures were first made, and tile appears
    // once although it also has a one-level texture.
    EXPECT_EQ((std::vector<std::u16string>{tile, copy}), cache_.CachedTextureFiles());
    // A failed preparation caches nothing.
    const std::u16string missing = Wide(folder_ / "missing.bmp");
    // Starts as a non-null value that must not be used, so the null check below proves that the
    // failed call wrote to it.
    IDirect3DTexture9* none = reinterpret_cast<IDirect3DTexture9*>(0x1);
    EXPECT_EQ(D3DERR_NOTFOUND,
              cache_.CreateTextureFromPrepared(Device(), missing.c_str(),
                                               platform::PrepareTextureFromFile(missing.c_str()), &none));
    EXPECT_EQ(nullptr, none);
    // Five requests gave five references, though they name three textures, so the shared ones are
    // released once per request.
    for (IDirect3DTexture9* texture : {fromFile, ahead, oneLevel, copyFirst, copyThen})
        texture->Release();
    // Three are left in the cache: tile, copy and the one-level tile. The missing file added
    // nothing.
    EXPECT_EQ(3u, cache_.CountCachedObjects());
}

TEST_F(ResourceCacheTest, FontsAreSharedByDescription)
{
    ID3DXFont* overlay = nullptr;
    ID3DXFont* again = nullptr;
    ID3DXFont* lighter = nullptr;
    ASSERT_EQ(S_OK, cache_.CreateFont(Device(), 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Arial", &overlay));
    ASSERT_EQ(S_OK, cache_.CreateFont(Device(), 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Arial", &again));
    // Differs from the two requests above in weight alone, which is enough to make another font.
    ASSERT_EQ(S_OK,
              cache_.CreateFont(Device(), 18, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Arial", &lighter));
    EXPECT_EQ(overlay, again);
    EXPECT_NE(overlay, lighter);
    // The events are sent while the callers still hold their fonts, so the cache has to pass
    // through loss and reset with live fonts in use.
    EXPECT_EQ(S_OK, cache_.OnLostDevice());
    EXPECT_EQ(S_OK, cache_.OnResetDevice(Device()));
    overlay->Release();
    again->Release();
    lighter->Release();
}

TEST_F(ResourceCacheTest, FailedRequestsCacheNothingAndLeaveTheOutPointerNull)
{
    ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(0x1);
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DERR_NOTFOUND, cache_.CreateEffectFromFile(Device(), Wide(folder_ / "missing.fx").c_str(),
                                                           nullptr, nullptr, 0, pool_, &effect, &errors));
    EXPECT_EQ(nullptr, effect);
    platform::SafeRelease(errors);
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(0x1);
    // The file exists but holds effect text, so this fails at decoding and not at finding the
    // file. Any failure code is accepted.
    EXPECT_TRUE(FAILED(cache_.CreateTextureFromFile(Device(), Wide(folder_ / "Plain.fx").c_str(), &texture)));
    EXPECT_EQ(nullptr, texture);
    EXPECT_EQ(E_POINTER, cache_.CreateTextureFromFile(Device(), nullptr, &texture));
    EXPECT_EQ(0u, cache_.CountCachedObjects());
}

TEST_F(ResourceCacheTest, DestroyReleasesEverythingTheCacheMade)
{
    // Taken as a baseline, because the fixture has already set things up on the device; the end is
    // compared with this number and not with zero.
    const ULONG before = platform::CountLiveDeviceObjects(Device());
    ID3DXEffect* effect = nullptr;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(S_OK, Effect("Plain.fx", 0, &effect));
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFile(Device(), Wide(folder_ / "tile.bmp").c_str(), &texture));
    // With the callers' references gone, the cache is the sole owner, so the destroy event below
    // must bring about the last releases.
    effect->Release();
    texture->Release();
    EXPECT_GT(platform::CountLiveDeviceObjects(Device()), before) << "the cache keeps what it made";
    // TearDown sends the same event again, so it also has to work on a cache that is already
    // empty.
    EXPECT_EQ(S_OK, cache_.OnDestroyDevice());
    EXPECT_EQ(0u, cache_.CountCachedObjects());
    EXPECT_EQ(before, platform::CountLiveDeviceObjects(Device()));
}

TEST_F(ResourceCacheTest, LostDeviceDropsDefaultPoolTexturesOnly)
{
    const std::u16string tile = Wide(folder_ / "tile.bmp");
    IDirect3DTexture9* managed = nullptr;
    IDirect3DTexture9* defaultPool = nullptr;
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFile(Device(), tile.c_str(), &managed));
    // Pool and level count both differ from the plain request, so this is a second entry for the
    // same file.
    ASSERT_EQ(S_OK, cache_.CreateTextureFromFileEx(Device(), tile.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                   D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 0, nullptr, nullptr, &defaultPool));
    // Released before the device is lost, so no caller's reference keeps the default-pool texture
    // alive.
    managed->Release();
    defaultPool->Release();
    EXPECT_EQ(2u, cache_.CountCachedObjects());
    // Direct3D 9 requires default-pool resources to be released before a reset, while managed ones
    // survive it. Of the two entries the managed one stays.
    cache_.OnLostDevice();
    EXPECT_EQ(1u, cache_.CountCachedObjects());
}

TEST(GlobalResourceCache, IsOneObject)
{
    // Compares addresses, so a function that returned a new or copied cache for each call would
    // fail.
    EXPECT_EQ(&DXUTGetGlobalResourceCache(), &DXUTGetGlobalResourceCache());
}

} // namespace
