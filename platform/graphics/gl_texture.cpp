// This file contains the 2D and cube texture objects over GL textures, the per-format facts and the
// DXT block decoder. Each face and level keeps a system-memory copy; a level reaches GL when it is
// unlocked or written, DXT levels decoded to 8-bit RGBA on the way. GL texture bindings and unpack
// state are restored after every upload. A failed creation deletes its GL texture.
//
// Sections: formats | DXT decoding | texture objects | creation
#include "platform/graphics/gl_texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform
{

// ===================================================================== formats

namespace
{

// Describes pixels as glTexImage2D receives them, which for DXT formats means the decoded bytes. A
// format without a mapping keeps internalFormat 0 and GL_NONE; CheckTextureArguments turns such
// formats away before a texture object exists.
struct GLUploadFormat
{
    GLint internalFormat = 0;
    GLenum format = GL_NONE;
    GLenum type = GL_NONE;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// Must name the same formats that DescribeTextureFormat marks compressed. The buffers are sized
// from that flag, while this test decides whether Upload decodes them.
bool IsDxt(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Keep the cases in step with DescribeTextureFormat: the format and type pair given here must
// consume exactly blockBytes per texel of an uncompressed format, or GL reads past the level's
// copy or shears its rows.
GLUploadFormat UploadFormatOf(D3DFORMAT format)
{
    GLUploadFormat f;
    const auto set = [&f](GLint internalFormat, GLenum glFormat, GLenum type)
    {
        f.internalFormat = internalFormat;
        f.format = glFormat;
        f.type = type;
    };
    const auto swizzle = [&f](GLint r, GLint g, GLint b, GLint a)
    {
        f.swizzle[0] = r;
        f.swizzle[1] = g;
        f.swizzle[2] = b;
        f.swizzle[3] = a;
    };
    switch (format)
    {
    // Direct3D names channels from the top bits of the word down. GL_BGRA with the reversed packed
    // type takes blue from the low 8 bits and alpha from the high 8, so the words go up without
    // reordering.
    case D3DFMT_A8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
        break;
    // The X bits may hold anything, zeros included, so alpha is swizzled to one instead of being
    // read from them. The other X formats below do the same.
    case D3DFMT_X8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case D3DFMT_A8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        break;
    case D3DFMT_X8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case D3DFMT_R8G8B8:
        set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE);
        break;
    case D3DFMT_R5G6B5:
        set(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        break;
    case D3DFMT_A1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        break;
    case D3DFMT_X1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case D3DFMT_A4R4G4B4:
        set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        break;
    case D3DFMT_X4R4G4B4:
        set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    // A single-channel GL texture stores the value in red. The swizzle makes a sample read (0, 0,
    // 0, value), so shaders find it in alpha.
    case D3DFMT_A8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        break;
    // Red is copied to all three colour channels, so a stored 128 samples as about (0.5, 0.5, 0.5,
    // 1).
    case D3DFMT_L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    // Luminance is the low byte and arrives as red; alpha is the high byte and arrives as green,
    // which the swizzle moves to its place.
    case D3DFMT_A8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN);
        break;
    // Direct3D 9 reads the channels a format lacks as one, whereas GL would give zero for green
    // and blue.
    case D3DFMT_R32F:
        set(GL_R32F, GL_RED, GL_FLOAT);
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        break;
    case D3DFMT_A16B16G16R16F:
        set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
        break;
    case D3DFMT_A32B32G32R32F:
        set(GL_RGBA32F, GL_RGBA, GL_FLOAT);
        break;
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        break;
    default:
        break;
    }
    return f;
}

} // namespace

// blockBytes counts bytes per texel for uncompressed formats and bytes per 4x4 block for
// compressed ones. Zero marks an unsupported format, and CheckTextureArguments relies on that to
// refuse it.
TextureFormatInfo DescribeTextureFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R32F:
        return {false, 4};
    case D3DFMT_R8G8B8:
        return {false, 3};
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
        return {false, 2};
    case D3DFMT_A8:
    case D3DFMT_L8:
        return {false, 1};
    case D3DFMT_A16B16G16R16F:
        return {false, 8};
    case D3DFMT_A32B32G32R32F:
        return {false, 16};
    case D3DFMT_DXT1:
        return {true, 8};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return {true, 16};
    default:
        return {false, 0};
    }
}

// Bytes in one row of texels, or one row of blocks for DXT. A DXT1 level 10 texels wide has (10 +
// 3) / 4 = 3 blocks, so 24 bytes. Uncompressed rows have no padding: 5 texels of D3DFMT_R8G8B8
// take 15 bytes, which is why uploads need an unpack alignment of 1.
std::size_t LevelPitch(D3DFORMAT format, UINT width)
{
    const TextureFormatInfo info = DescribeTextureFormat(format);
    if (info.compressed)
        return std::size_t{std::max(1u, (width + 3) / 4)} * info.blockBytes;
    return std::size_t{width} * info.blockBytes;
}

// Counts rows of LevelPitch bytes, so the product of the two is the size of a level's copy. A DXT
// level 2 texels high still occupies one whole row of blocks.
UINT LevelRows(D3DFORMAT format, UINT height)
{
    return DescribeTextureFormat(format).compressed ? std::max(1u, (height + 3) / 4) : height;
}

// Counts halvings of the larger side until it reaches 1, rounding down. For 256x64 that is 8
// halvings and 9 levels; for 100x20 the sides run 100, 50, 25, 12, 6, 3, 1, giving 7.
UINT FullMipCount(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT extent = std::max(width, height); extent > 1; extent >>= 1)
        ++levels;
    return levels;
}

// ===================================================================== DXT decoding

namespace
{

struct Rgba
{
    std::uint8_t r, g, b, a;
};

// Repeats the top bits of each channel in the freed low bits, so the full range is reached: red 31
// becomes 248 | 7 = 255 and red 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
Rgba Expand565(std::uint16_t c)
{
    const unsigned r = (c >> 11) & 31u, g = (c >> 5) & 63u, b = c & 31u;
    return {static_cast<std::uint8_t>((r << 3) | (r >> 2)), static_cast<std::uint8_t>((g << 2) | (g >> 4)),
            static_cast<std::uint8_t>((b << 3) | (b >> 2)), 255};
}

// Weighted average, rounded down. The weights must add up to total, which keeps the result within
// a byte: 255 and 0 with weights 2 and 1 of 3 give 170.
std::uint8_t Mix(unsigned a, unsigned b, unsigned wa, unsigned wb, unsigned total)
{
    return static_cast<std::uint8_t>((a * wa + b * wb) / total);
}

// The four colours of a colour block; threeColour allows the transparent third entry of DXT1.
void ColourPalette(const std::uint8_t* block, bool threeColour, Rgba palette[4])
{
    // Assembled from bytes, low byte first, so the result does not depend on the host's byte order
    // or on the alignment of the block.
    const auto c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
    const auto c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
    const Rgba a = Expand565(c0), b = Expand565(c1);
    palette[0] = a;
    palette[1] = b;
    // The order of the packed 16-bit endpoints selects the mode, so the comparison must use c0 and
    // c1, not the expanded colours. Equal endpoints in DXT1 fall to the three-colour mode. The
    // other DXT formats use four colours whatever the order, because their alpha is stored
    // separately.
    if (c0 > c1 || !threeColour)
    {
        palette[2] = {Mix(a.r, b.r, 2, 1, 3), Mix(a.g, b.g, 2, 1, 3), Mix(a.b, b.b, 2, 1, 3), 255};
        palette[3] = {Mix(a.r, b.r, 1, 2, 3), Mix(a.g, b.g, 1, 2, 3), Mix(a.b, b.b, 1, 2, 3), 255};
    }
    else
    {
        palette[2] = {Mix(a.r, b.r, 1, 1, 2), Mix(a.g, b.g, 1, 1, 2), Mix(a.b, b.b, 1, 1, 2), 255};
        palette[3] = {0, 0, 0, 0};
    }
}

// Decodes one 4x4 block into texels[16], row by row.
void DecodeBlock(D3DFORMAT format, const std::uint8_t* block, Rgba texels[16])
{
    // A DXT1 block is 8 bytes of colour data. The other formats have 16-byte blocks with 8 bytes
    // of alpha first, so their colour half starts at byte 8.
    const bool dxt1 = format == D3DFMT_DXT1;
    const std::uint8_t* colour = dxt1 ? block : block + 8;
    Rgba palette[4];
    ColourPalette(colour, dxt1, palette);
    // Holds 2 bits per texel, with texel 0 in the lowest bits; texel 5, the second of the second
    // row, uses bits 10 and 11.
    const std::uint32_t indices =
        static_cast<std::uint32_t>(colour[4]) | (static_cast<std::uint32_t>(colour[5]) << 8) |
        (static_cast<std::uint32_t>(colour[6]) << 16) | (static_cast<std::uint32_t>(colour[7]) << 24);
    for (unsigned i = 0; i < 16; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3u];
    // Explicit alpha of 4 bits per texel, low half of each byte first. Multiplying by 17 maps
    // 0..15 evenly onto 0..255, for example 8 to 136. DXT2 shares this path with DXT3, so colours
    // already multiplied by alpha are left that way.
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3)
    {
        for (unsigned i = 0; i < 16; ++i)
        {
            const unsigned nibble = (block[i / 2] >> ((i % 2) * 4)) & 15u;
            texels[i].a = static_cast<std::uint8_t>(nibble * 17);
        }
    }
    else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5)
    {
        // The endpoint order picks the alpha table, as in the colour block. With 255 and 0 there
        // are six steps between them, the first (255 * 6 + 0) / 7 = 218. With 0 and 255 there are
        // four, the first 51, and the last two entries are fixed at 0 and 255.
        const unsigned a0 = block[0], a1 = block[1];
        std::uint8_t alphas[8] = {static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
        if (a0 > a1)
            for (unsigned i = 1; i < 7; ++i)
                alphas[i + 1] = Mix(a0, a1, 7 - i, i, 7);
        else
        {
            for (unsigned i = 1; i < 5; ++i)
                alphas[i + 1] = Mix(a0, a1, 5 - i, i, 5);
            alphas[6] = 0;
            alphas[7] = 255;
        }
        // Sixteen 3-bit indices fill 48 bits and cross byte boundaries, so they are gathered into
        // one 64-bit value before being split. Texel 15 uses bits 45 to 47.
        std::uint64_t bits = 0;
        for (unsigned i = 0; i < 6; ++i)
            bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
        for (unsigned i = 0; i < 16; ++i)
            texels[i].a = alphas[(bits >> (3 * i)) & 7u];
    }
}

} // namespace

// Reads whole blocks, row by row, and writes tightly packed RGBA. The caller provides LevelPitch *
// LevelRows bytes of blocks and width * height * 4 bytes of output; neither size is checked here.
void DecodeDxt(D3DFORMAT format, const std::uint8_t* blocks, UINT width, UINT height, std::uint8_t* rgba)
{
    const UINT blockBytes = DescribeTextureFormat(format).blockBytes;
    const UINT across = std::max(1u, (width + 3) / 4), down = std::max(1u, (height + 3) / 4);
    Rgba texels[16];
    for (UINT by = 0; by < down; ++by)
        for (UINT bx = 0; bx < across; ++bx)
        {
            DecodeBlock(format, blocks + (std::size_t{by} * across + bx) * blockBytes, texels);
            // Blocks on the right and bottom edges can reach past the level, and the extra texels
            // are dropped. At width 6 there are two blocks across, and the second writes columns 4
            // and 5 alone. Without these limits, small mip levels would overrun the output.
            for (UINT y = 0; y < 4 && by * 4 + y < height; ++y)
                for (UINT x = 0; x < 4 && bx * 4 + x < width; ++x)
                {
                    const Rgba& t = texels[y * 4 + x];
                    std::uint8_t* out = rgba + (std::size_t{by * 4 + y} * width + bx * 4 + x) * 4;
                    out[0] = t.r;
                    out[1] = t.g;
                    out[2] = t.b;
                    out[3] = t.a;
                }
        }
}

// ===================================================================== texture objects

namespace
{

// Restores the texture binding of the active unit and the unpack state after an upload.
class UploadGuard
{
public:
    // Construct it before binding the texture to be uploaded, since it saves whatever is bound at
    // that moment. Alignment 1 and row length 0 match the unpadded rows of the copies. The unpack
    // buffer must be unbound because GL would otherwise take the pixel pointer as an offset into
    // it.
    explicit UploadGuard(GLenum target) : target_(target)
    {
        glGetIntegerv(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D,
                      &binding_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    // Guards may nest: during Create, the one inside Upload puts the new texture back, and the
    // outer one then restores the caller's binding. This also runs on the early error returns.
    ~UploadGuard()
    {
        glBindTexture(target_, static_cast<GLuint>(binding_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
    }
    // A copy would restore the saved state a second time, possibly after someone else had changed
    // it.
    UploadGuard(const UploadGuard&) = delete;
    UploadGuard& operator=(const UploadGuard&) = delete;

private:
    GLenum target_;
    GLint binding_ = 0, alignment_ = 4, rowLength_ = 0, unpackBuffer_ = 0;
};

// What 2D and cube textures share: size, format, levels and the copies of every face and level.
class TextureImpl
{
public:
    TextureImpl(std::shared_ptr<DeviceCore> core, GLenum target, UINT width, UINT height, UINT levels,
                UINT faces, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : core_(std::move(core)), target_(target), width_(width), height_(height), levels_(levels),
          faces_(faces), usage_(usage), format_(format), pool_(pool)
    {
    }
    // GL is called only while the core reports itself alive, so a texture may outlive the device.
    // This also cleans up after a failed Create; name_ stays 0 if no GL texture was generated.
    ~TextureImpl()
    {
        if (core_->Alive() && name_)
            glDeleteTextures(1, &name_);
    }
    TextureImpl(const TextureImpl&) = delete;
    TextureImpl& operator=(const TextureImpl&) = delete;

    // Allocates the copies and the GL texture; every level is sent zeroed, or only allocated.
    HRESULT Create(bool sendZeros)
    {
        // The copies are allocated before any GL call, so running out of memory here leaves
        // nothing in GL to undo.
        try
        {
            surfaces_.resize(std::size_t{faces_} * levels_);
            locked_.assign(surfaces_.size(), 0);
            for (UINT face = 0; face < faces_; ++face)
                for (UINT level = 0; level < levels_; ++level)
                    Surface(face, level)
                        .assign(LevelPitch(format_, MipExtent(width_, level)) *
                                    LevelRows(format_, MipExtent(height_, level)),
                                0);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        UploadGuard guard(target_);
        ClearGLErrors();
        glGenTextures(1, &name_);
        if (!name_)
            return D3DERR_OUTOFVIDEOMEMORY;
        glBindTexture(target_, name_);
        const GLUploadFormat f = UploadFormatOf(format_);
        glTexParameteri(target_, GL_TEXTURE_BASE_LEVEL, 0);
        // GL's default maximum level is far higher than a short chain provides, and a mipmapped
        // texture with missing levels counts as incomplete. With 3 levels the limit is 2.
        glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_ - 1));
        glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, levels_ > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = target_ == GL_TEXTURE_CUBE_MAP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(target_, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(target_, GL_TEXTURE_WRAP_T, wrap);
        // The swizzle belongs to the texture object, so setting it once is enough; later uploads
        // replace the pixels and leave it in place.
        glTexParameteriv(target_, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
        if (const HRESULT hr = TakeGLError(); FAILED(hr))
            return hr;
        // Without sendZeros the GL contents stay undefined until a level is written or unlocked
        // after a writable lock, although the system-memory copy already holds zeros.
        for (UINT face = 0; face < faces_; ++face)
            for (UINT level = 0; level < levels_; ++level)
                if (const HRESULT hr = Upload(face, level, sendZeros); FAILED(hr))
                    return hr;
        return S_OK;
    }

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
    {
        if (!desc || level >= levels_)
            return D3DERR_INVALIDCALL;
        *desc = D3DSURFACE_DESC{format_,
                                D3DRTYPE_SURFACE,
                                usage_,
                                pool_,
                                D3DMULTISAMPLE_NONE,
                                0,
                                MipExtent(width_, level),
                                MipExtent(height_, level)};
        return S_OK;
    }

    // Hands out a pointer straight into the level's copy, which stays valid because the copies are
    // not resized after Create. Only whole levels can be locked, so a rectangle is refused, as is
    // a second lock of the same level. For DXT the pitch spans one row of blocks.
    HRESULT Lock(UINT face, UINT level, D3DLOCKED_RECT* locked, const tagRECT* rect, DWORD flags)
    {
        if (!locked)
            return D3DERR_INVALIDCALL;
        // Cleared before the other checks, so a refused lock leaves a null pointer and not an old
        // one.
        locked->pBits = nullptr;
        locked->Pitch = 0;
        if (rect || face >= faces_ || level >= levels_ || locked_[Index(face, level)])
            return D3DERR_INVALIDCALL;
        locked_[Index(face, level)] = (flags & D3DLOCK_READONLY) ? 2 : 1;
        locked->pBits = Surface(face, level).data();
        locked->Pitch = static_cast<INT>(LevelPitch(format_, MipExtent(width_, level)));
        return S_OK;
    }

    // The mark is cleared before the upload, so the level is unlocked even when the upload fails,
    // and its copy keeps the new bytes. A read-only lock skips the upload, so changes made through
    // it do not reach GL at this point.
    HRESULT Unlock(UINT face, UINT level)
    {
        if (face >= faces_ || level >= levels_ || !locked_[Index(face, level)])
            return D3DERR_INVALIDCALL;
        const bool readOnly = locked_[Index(face, level)] == 2;
        locked_[Index(face, level)] = 0;
        return readOnly ? S_OK : Upload(face, level);
    }

    // The size must match the whole level exactly, counted in the texture's own format, so DXT
    // data is passed as blocks. A locked level is refused because the lock holder has a pointer
    // into the same bytes.
    HRESULT Write(UINT face, UINT level, const std::uint8_t* bytes, std::size_t size)
    {
        if (face >= faces_ || level >= levels_ || size != Surface(face, level).size() ||
            locked_[Index(face, level)])
            return D3DERR_INVALIDCALL;
        std::memcpy(Surface(face, level).data(), bytes, size);
        return Upload(face, level);
    }

    DWORD Levels() const { return levels_; }
    GLuint Name() const { return name_; }
    GLenum Target() const { return target_; }
    const std::shared_ptr<DeviceCore>& Core() const { return core_; }

private:
    // All levels of one face come together: with 5 levels, face 2 level 3 is entry 13. Callers
    // check the ranges first.
    std::size_t Index(UINT face, UINT level) const { return std::size_t{face} * levels_ + level; }
    std::vector<std::uint8_t>& Surface(UINT face, UINT level) { return surfaces_[Index(face, level)]; }

    // Sends a level's copy to GL; with send false GL only allocates the level.
    HRESULT Upload(UINT face, UINT level, bool send = true)
    {
        // Once the core is no longer alive, the copy is still updated and the call succeeds, but
        // GL is left alone.
        if (!core_->Alive())
            return S_OK;
        const UINT w = MipExtent(width_, level), h = MipExtent(height_, level);
        const GLUploadFormat f = UploadFormatOf(format_);
        const std::uint8_t* pixels = Surface(face, level).data();
        std::vector<std::uint8_t> decoded;
        // A null pointer makes glTexImage2D reserve storage without reading pixels. This depends
        // on the guard below having unbound any unpack buffer.
        if (!send)
            pixels = nullptr;
        else if (IsDxt(format_))
        {
            try
            {
                decoded.resize(std::size_t{w} * h * 4);
            }
            catch (const std::bad_alloc&)
            {
                return E_OUTOFMEMORY;
            }
            DecodeDxt(format_, pixels, w, h, decoded.data());
            pixels = decoded.data();
        }
        // GL numbers the six face targets consecutively in the order +X, -X, +Y, -Y, +Z, -Z, the
        // same order as D3DCUBEMAP_FACES, so the face index can be added. Binding still uses the
        // cube target itself.
        const GLenum target =
            target_ == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target_;
        UploadGuard guard(target_);
        ClearGLErrors();
        glBindTexture(target_, name_);
        glTexImage2D(target, static_cast<GLint>(level), f.internalFormat, static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, f.format, f.type, pixels);
        return TakeGLError();
    }

    // Shared ownership keeps the core readable for as long as the texture exists, which the
    // destructor and Upload need for their Alive checks.
    std::shared_ptr<DeviceCore> core_;
    GLenum target_;
    UINT width_, height_, levels_, faces_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    GLuint name_ = 0;
    std::vector<std::vector<std::uint8_t>> surfaces_;
    std::vector<std::uint8_t> locked_; // 0 free, 1 locked for writing, 2 locked read-only
};

class Texture2D final : public Counted<IDirect3DTexture9>, public TextureStorage
{
public:
    Texture2D(const std::shared_ptr<DeviceCore>& core, UINT width, UINT height, UINT levels, DWORD usage,
              D3DFORMAT format, D3DPOOL pool)
        : Counted(core->tally), impl_(core, GL_TEXTURE_2D, width, height, levels, 1u, usage, format, pool)
    {
    }
    TextureImpl& Impl() { return impl_; }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return DeviceOfCore(impl_.Core(), ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return impl_.Levels(); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override
    {
        return impl_.GetLevelDesc(Level, pDesc);
    }
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const tagRECT* pRect, DWORD Flags) override
    {
        return impl_.Lock(0, Level, pLockedRect, pRect, Flags);
    }
    HRESULT UnlockRect(UINT Level) override { return impl_.Unlock(0, Level); }
    GLuint GLName() const override { return impl_.Name(); }
    GLenum GLTarget() const override { return impl_.Target(); }

    // The returned device carries an added reference that the caller must release. On failure the
    // out-pointer is left untouched. TextureCube uses this too.
    static HRESULT DeviceOfCore(const std::shared_ptr<DeviceCore>& core, IDirect3DDevice9** ppDevice)
    {
        if (!ppDevice || !core->device)
            return D3DERR_INVALIDCALL;
        *ppDevice = core->device;
        core->device->AddRef();
        return S_OK;
    }

private:
    TextureImpl impl_;
};

// Differs from Texture2D in having six square faces, with edge serving as both width and height.
// Face values are passed on unchecked because TextureImpl tests them against its face count.
class TextureCube final : public Counted<IDirect3DCubeTexture9>, public TextureStorage
{
public:
    TextureCube(const std::shared_ptr<DeviceCore>& core, UINT edge, UINT levels, DWORD usage,
                D3DFORMAT format, D3DPOOL pool)
        : Counted(core->tally), impl_(core, GL_TEXTURE_CUBE_MAP, edge, edge, levels, 6u, usage, format, pool)
    {
    }
    TextureImpl& Impl() { return impl_; }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        return Texture2D::DeviceOfCore(impl_.Core(), ppDevice);
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return impl_.Levels(); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override
    {
        return impl_.GetLevelDesc(Level, pDesc);
    }
    HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const tagRECT* pRect,
                     DWORD Flags) override
    {
        return impl_.Lock(FaceType, Level, pLockedRect, pRect, Flags);
    }
    HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override
    {
        return impl_.Unlock(FaceType, Level);
    }
    GLuint GLName() const override { return impl_.Name(); }
    GLenum GLTarget() const override { return impl_.Target(); }

private:
    TextureImpl impl_;
};

// Finds the shared part by the object's real type. Null, or a texture of another class, gives
// null, which WriteTextureLevel reports as an invalid call.
TextureImpl* ImplOf(IDirect3DBaseTexture9* texture)
{
    if (auto* t = dynamic_cast<Texture2D*>(texture))
        return &t->Impl();
    if (auto* c = dynamic_cast<TextureCube*>(texture))
        return &c->Impl();
    return nullptr;
}

// Checks the common arguments and works out the level count.
HRESULT CheckTextureArguments(const std::shared_ptr<DeviceCore>& core, UINT width, UINT height, UINT* levels,
                              DWORD usage, D3DFORMAT format)
{
    if (!core || !core->Alive())
        return D3DERR_INVALIDCALL;
    if (width == 0 || height == 0 || width > static_cast<UINT>(core->maxTextureSize) ||
        height > static_cast<UINT>(core->maxTextureSize))
        return D3DERR_INVALIDCALL;
    // Unsupported usages and formats return D3DERR_NOTAVAILABLE, while impossible sizes, level
    // counts or a missing device return D3DERR_INVALIDCALL, so callers can tell the two apart.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_NOTAVAILABLE;
    if (DescribeTextureFormat(format).blockBytes == 0)
        return D3DERR_NOTAVAILABLE;
    const UINT full = FullMipCount(width, height);
    // Zero asks for the full chain, and the count is written back for the caller to construct
    // with. For 256x256 it becomes 9, and a request for 10 is refused.
    if (*levels == 0)
        *levels = full;
    if (*levels > full)
        return D3DERR_INVALIDCALL;
    return S_OK;
}

} // namespace

// ===================================================================== creation

TextureStorage* StorageOf(IDirect3DBaseTexture9* texture)
{
    // A cast across the class, from the Direct3D interface to its sibling base TextureStorage, so
    // it needs the runtime type; a static cast between the two would not compile.
    return texture ? dynamic_cast<TextureStorage*>(texture) : nullptr;
}

namespace
{

// Object is the texture class, and sizes are its constructor arguments after the core, in the same
// order. Construction makes no GL calls; Create does that work and can report failure.
template <class Object, class Interface, class... Sizes>
HRESULT MakeTexture(const std::shared_ptr<DeviceCore>& core, bool sendZeros, Interface** out, Sizes... sizes)
{
    auto* texture = new (std::nothrow) Object(core, sizes...);
    if (!texture)
        return E_OUTOFMEMORY;
    if (const HRESULT hr = texture->Impl().Create(sendZeros); FAILED(hr))
    {
        // Dropping the reference destroys the half-made object, and its destructor deletes the GL
        // texture if one was generated. The caller's pointer has not been set yet and stays null.
        texture->Release();
        return hr;
    }
    *out = texture;
    return S_OK;
}

} // namespace

HRESULT CreateTextureObject(const std::shared_ptr<DeviceCore>& core, UINT width, UINT height, UINT levels,
                            DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** out,
                            bool sendZeros)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    // levels is this function's own copy; the check replaces a zero in it with the full count
    // before the object is built.
    if (const HRESULT hr = CheckTextureArguments(core, width, height, &levels, usage, format); FAILED(hr))
        return hr;
    return MakeTexture<Texture2D>(core, sendZeros, out, width, height, levels, usage, format, pool);
}

HRESULT CreateCubeTextureObject(const std::shared_ptr<DeviceCore>& core, UINT edge, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** out, bool sendZeros)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (const HRESULT hr = CheckTextureArguments(core, edge, edge, &levels, usage, format); FAILED(hr))
        return hr;
    return MakeTexture<TextureCube>(core, sendZeros, out, edge, levels, usage, format, pool);
}

// Face must be 0 for a 2D texture, which has a single face. The bytes are copied before the
// upload, so the caller may free them afterwards.
HRESULT WriteTextureLevel(IDirect3DBaseTexture9* texture, UINT face, UINT level, const std::uint8_t* bytes,
                          std::size_t size)
{
    TextureImpl* impl = ImplOf(texture);
    if (!impl || !bytes)
        return D3DERR_INVALIDCALL;
    return impl->Write(face, level, bytes, size);
}

} // namespace platform
