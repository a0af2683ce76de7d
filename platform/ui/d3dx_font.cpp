// This file contains the fonts and sprites declared in d3dx_font.h. Sections:
//   face matching    a description's face file and cell height
//   glyph texture    the face's atlas is rasterised by Dear ImGui once per description (ahead of
//                    the device on a thread of its own when prepared), grown between frames by
//                    the letters text lacked, and uploaded as a coverage texture for each font
//                    (again after each growth)
//   font and sprite  the objects, text layout and drawing into the frame's background draw list
// A creation that fails at any step frees what it made (atlas, texture) and returns the step's code.
#include "platform/ui/d3dx_font.h"

#include "platform/core/text_conversion.h"
#include "platform/graphics/gl_device.h"
#include "platform/ui/glyph_atlas.h"
#include "platform/win32/client_area.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h> // for: whether an ImGui frame is under way

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h> // for: the em-to-cell ratio of a face (negative heights)

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace platform
{
namespace
{

// ===================================================================== face matching

// Latin with its extensions, Greek, Cyrillic, punctuation, currency and letter-like symbols: what
// most names of models and files are written in, rasterised up front; other letters are added as
// text needs them.
const ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000,
                                0x206F, 0x20A0, 0x20CF, 0x2100, 0x214F, 0};
// Large text starts from Latin-1, so that its first atlas stays a few megabytes; larger cells are
// refused.
const ImWchar kLargeGlyphRanges[] = {0x0020, 0x00FF, 0};
constexpr float kLargeCellHeight = 64.0f;
constexpr float kMaxCellHeight = 256.0f;

constexpr INT kDefaultCellHeight = 16;

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The cell height (ascent plus descent) in pixels for a description's height; only a character
// height needs the face's file (0 when it cannot be read).
float CellHeight(INT height, const FontFace& face)
{
    if (height > 0)
        return static_cast<float>(height);
    if (height == 0)
        return static_cast<float>(kDefaultCellHeight);
    const std::vector<unsigned char> data = ReadFile(face.file);
    if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX))
        return 0.0f;
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), face.index);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset))
        return static_cast<float>(-height);
    const float emScale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    const float cellScale = stbtt_ScaleForPixelHeight(&info, 1.0f);
    return std::round(static_cast<float>(-height) * emScale / cellScale);
}

// ===================================================================== glyph texture

// Uploads coverage pixels (one byte each) as a GL texture that samples as white with that alpha,
// restoring the binding and unpack state it changes. A quarter of the RGBA atlas's bytes: the
// upload is on the first picture's path.
GLuint UploadTexture(const unsigned char* pixels, int width, int height, HRESULT& hr)
{
    GLint previousTexture = 0, previousAlignment = 4, previousRowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &previousRowLength);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLint whiteWithCoverage[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, whiteWithCoverage);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    const GLenum error = glGetError();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, previousRowLength);
    if (error != GL_NO_ERROR || texture == 0)
    {
        if (texture)
            glDeleteTextures(1, &texture);
        hr = error == GL_OUT_OF_MEMORY ? E_OUTOFMEMORY : E_FAIL;
        return 0;
    }
    hr = S_OK;
    return texture;
}

class Font;

// A face rasterised at one cell height: its glyphs' atlas and the atlas's pixels, kept for the
// life of the process so that a font made again with the same description (as the device objects
// are recreated) costs only the texture upload.
struct RasterisedFace
{
    std::vector<Font*> fonts; // the live fonts drawing from it; their textures follow its growth
    std::unique_ptr<ImFontAtlas> atlas;
    std::unique_ptr<GlyphAtlas> glyphs; // over atlas
    std::vector<unsigned char> pixels;  // coverage, width by height, of the glyphs' last build
    int width = 0, height = 0;
    float cellHeight = 0.0f;

    ImFont* ImGuiFont() const { return glyphs->Font(); }
    unsigned Generation() const { return glyphs->Generation(); }
};

// Keeps the coverage of the atlas's last build and lets the atlas drop its own copies. Every
// letter of the atlas, the box too, is white (the text's colour tints it), so its alpha is all
// that its RGBA pixels hold.
HRESULT TakeAtlasPixels(RasterisedFace& face)
{
    unsigned char* pixels = nullptr;
    face.atlas->GetTexDataAsRGBA32(&pixels, &face.width, &face.height);
    if (!pixels)
        return E_OUTOFMEMORY;
    const std::size_t count = static_cast<std::size_t>(face.width) * static_cast<std::size_t>(face.height);
    face.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        face.pixels[i] = pixels[i * 4 + 3];
    face.atlas->ClearTexData();
    return S_OK;
}

// Matches, reads and rasterises the face for a description; null with the step's code on failure.
std::shared_ptr<RasterisedFace> RasteriseFace(const D3DXFONT_DESCW& desc, HRESULT& hr)
{
    const FontFace face = MatchFontFace(desc);
    hr = D3DERR_NOTAVAILABLE;
    if (face.file.empty())
        return nullptr;
    auto made = std::make_shared<RasterisedFace>();
    made->cellHeight = CellHeight(desc.Height, face);
    if (made->cellHeight == 0.0f)
        return nullptr;
    hr = D3DERR_INVALIDCALL;
    if (!(made->cellHeight >= 1.0f && made->cellHeight <= kMaxCellHeight))
        return nullptr;

    made->atlas = std::make_unique<ImFontAtlas>();
    made->atlas->Flags |= ImFontAtlasFlags_NoMouseCursors;
    made->glyphs =
        std::make_unique<GlyphAtlas>(made->atlas.get(), FontRequestOf(desc), face, made->cellHeight,
                                     made->cellHeight > kLargeCellHeight ? kLargeGlyphRanges : kGlyphRanges);
    hr = made->glyphs->Build();
    if (SUCCEEDED(hr))
        hr = TakeAtlasPixels(*made);
    return SUCCEEDED(hr) ? made : nullptr;
}

std::u16string_view FaceNameOf(const D3DXFONT_DESCW& desc)
{
    return std::u16string_view(desc.FaceName,
                               std::find(desc.FaceName, desc.FaceName + LF_FACESIZE, u'\0') - desc.FaceName);
}

// What of a description decides the rasterised face: the face's name, height, weight and slant.
bool SameFace(const D3DXFONT_DESCW& a, const D3DXFONT_DESCW& b)
{
    return a.Height == b.Height && a.Weight == b.Weight && (a.Italic != 0) == (b.Italic != 0) &&
           FaceNameOf(a) == FaceNameOf(b);
}

// The rasterised faces by description, made on first use or ahead of it. Fonts are made on the
// thread that owns the GL context; the lock lets the preparation ahead fill the cache meanwhile.
// The preparation's thread is the last member, so that it has ended before the faces go.
struct FaceCache
{
    std::mutex lock;
    std::vector<std::pair<D3DXFONT_DESCW, std::shared_ptr<RasterisedFace>>> faces;
    std::mutex aheadLock;
    std::jthread ahead;
};

FaceCache& Faces()
{
    static FaceCache cache;
    return cache;
}

std::shared_ptr<RasterisedFace> FindOrRasteriseFace(const D3DXFONT_DESCW& desc, HRESULT& hr)
{
    FaceCache& cache = Faces();
    const std::lock_guard<std::mutex> held(cache.lock);
    auto& faces = cache.faces;
    for (const auto& [key, face] : faces)
        if (SameFace(key, desc))
        {
            hr = S_OK;
            return face;
        }
    std::shared_ptr<RasterisedFace> made = RasteriseFace(desc, hr);
    if (made)
        faces.emplace_back(desc, made);
    return made;
}

std::shared_ptr<RasterisedFace> RasterisedFaceFor(const D3DXFONT_DESCW& desc, HRESULT& hr)
{
    FinishFontFacesAhead();
    return FindOrRasteriseFace(desc, hr);
}

bool ImGuiFrameUnderway()
{
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context && context->WithinFrameScope;
}

ImU32 ImGuiColor(D3DCOLOR argb)
{
    return IM_COL32((argb >> 16) & 0xffu, (argb >> 8) & 0xffu, argb & 0xffu, (argb >> 24) & 0xffu);
}

// ===================================================================== font and sprite

class Sprite final : public Counted<ID3DXSprite>
{
public:
    explicit Sprite(IDirect3DDevice9* device) : Counted(DeviceObjectTally(device)), device_(device) {}

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (!ppDevice)
            return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return S_OK;
    }
    HRESULT Begin(DWORD) override
    {
        if (open_ || !ImGuiFrameUnderway())
            return D3DERR_INVALIDCALL;
        open_ = true;
        list_ = ImGui::GetBackgroundDrawList();
        return S_OK;
    }
    HRESULT Flush() override { return open_ ? S_OK : D3DERR_INVALIDCALL; }
    HRESULT End() override
    {
        if (!open_)
            return D3DERR_INVALIDCALL;
        open_ = false;
        list_ = nullptr;
        return S_OK;
    }
    HRESULT OnLostDevice() override
    {
        open_ = false;
        list_ = nullptr;
        return S_OK;
    }
    HRESULT OnResetDevice() override { return S_OK; }

    // The open batch's draw list, if the frame it was opened in is still under way.
    ImDrawList* OpenList() const { return open_ && ImGuiFrameUnderway() ? list_ : nullptr; }

private:
    IDirect3DDevice9* device_;
    bool open_ = false;
    ImDrawList* list_ = nullptr;
};

class Font final : public Counted<ID3DXFont>
{
public:
    Font(IDirect3DDevice9* device, const D3DXFONT_DESCW& desc)
        : Counted(DeviceObjectTally(device)), device_(device), desc_(desc)
    {
    }
    ~Font() override
    {
        if (face_)
        {
            const std::lock_guard<std::mutex> held(Faces().lock);
            std::erase(face_->fonts, this);
        }
        // The texture belongs to the context it was made in; with that one gone, so is the texture.
        if (texture_ && context_ && SDL_GL_GetCurrentContext() == context_)
            glDeleteTextures(1, &texture_);
    }

    HRESULT Create()
    {
        HRESULT hr = S_OK;
        face_ = RasterisedFaceFor(desc_, hr);
        if (!face_)
            return hr;
        cellHeight_ = face_->cellHeight;
        desc_.Height = static_cast<INT>(cellHeight_);
        context_ = SDL_GL_GetCurrentContext();
        {
            const std::lock_guard<std::mutex> held(Faces().lock);
            face_->fonts.push_back(this);
        }
        return UploadGlyphs();
    }

    // Follows a growth of the face between frames. A font whose GL context is not current then
    // uploads at its next drawing instead.
    void FollowGrowth()
    {
        if (context_ == SDL_GL_GetCurrentContext())
            UploadGlyphs();
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (!ppDevice)
            return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return S_OK;
    }
    HRESULT GetDescW(D3DXFONT_DESCW* pDesc) override
    {
        if (!pDesc)
            return D3DERR_INVALIDCALL;
        *pDesc = desc_;
        return S_OK;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                  D3DCOLOR color) override
    {
        if (!text || !rect || !face_->ImGuiFont())
            return 0;
        const std::u16string_view wide = count < 0
                                             ? std::u16string_view(text)
                                             : std::u16string_view(text, static_cast<std::size_t>(count));
        const std::string utf8 = WideToUtf8(wide);
        face_->glyphs->Want(utf8);

        std::vector<std::string_view> lines;
        std::string single;
        if (format & DT_SINGLELINE)
        {
            single = utf8;
            std::erase_if(single, [](char c) { return c == '\r' || c == '\n'; });
            lines.push_back(single);
        }
        else
        {
            std::string_view rest = utf8;
            for (;;)
            {
                const std::size_t end = rest.find('\n');
                std::string_view line = rest.substr(0, end);
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                lines.push_back(line);
                if (end == std::string_view::npos)
                    break;
                rest.remove_prefix(end + 1);
            }
        }
        float widest = 0.0f;
        std::vector<float> widths;
        for (std::string_view line : lines)
        {
            const float w =
                face_->ImGuiFont()
                    ->CalcTextSizeA(cellHeight_, FLT_MAX, 0.0f, line.data(), line.data() + line.size())
                    .x;
            widths.push_back(w);
            widest = std::max(widest, w);
        }
        const INT height = static_cast<INT>(lines.size()) * static_cast<INT>(cellHeight_);
        if (format & DT_CALCRECT)
        {
            rect->right = rect->left + static_cast<LONG>(std::ceil(widest));
            rect->bottom = rect->top + height;
            return height;
        }

        ImDrawList* list = nullptr;
        if (auto* ours = dynamic_cast<Sprite*>(sprite))
            list = ours->OpenList();
        if (!list && ImGuiFrameUnderway())
            list = ImGui::GetBackgroundDrawList();
        if (!list || (texturedGeneration_ != face_->Generation() && FAILED(UploadGlyphs())))
            return 0;

        LONG top = rect->top;
        if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
            top = rect->top + (rect->bottom - rect->top - height) / 2;
        else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
            top = rect->bottom - height;

        const ClientArea area = GetClientArea();
        const bool clip = (format & DT_NOCLIP) == 0;
        if (clip)
        {
            const ImGuiPoint a =
                ClientToImGui(area, static_cast<float>(rect->left), static_cast<float>(rect->top));
            const ImGuiPoint b =
                ClientToImGui(area, static_cast<float>(rect->right), static_cast<float>(rect->bottom));
            list->PushClipRect(ImVec2(a.x, a.y), ImVec2(b.x, b.y), true);
        }
        // The atlas is shared by every font of this description, each with its own texture.
        face_->atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture_)));
        list->PushTextureID(face_->atlas->TexID);
        const float size = cellHeight_ / area.pixelsPerPoint;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            float x = static_cast<float>(rect->left);
            if (format & DT_CENTER)
                x += std::floor((static_cast<float>(rect->right - rect->left) - widths[i]) / 2.0f);
            else if (format & DT_RIGHT)
                x = static_cast<float>(rect->right) - std::ceil(widths[i]);
            const float y = static_cast<float>(top) + static_cast<float>(i) * cellHeight_;
            const ImGuiPoint at = ClientToImGui(area, std::round(x), y);
            list->AddText(face_->ImGuiFont(), size, ImVec2(at.x, at.y), ImGuiColor(color), lines[i].data(),
                          lines[i].data() + lines[i].size());
        }
        list->PopTextureID();
        if (clip)
            list->PopClipRect();
        return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top + height - rect->top
                                                                               : height;
    }

private:
    // Makes the texture from the face's pixels, replacing the one of an earlier build; a failure
    // leaves no texture (the font draws nothing until an upload succeeds).
    HRESULT UploadGlyphs()
    {
        if (texture_ && SDL_GL_GetCurrentContext() == context_)
            glDeleteTextures(1, &texture_);
        texture_ = 0;
        HRESULT hr = S_OK;
        texture_ = UploadTexture(face_->pixels.data(), face_->width, face_->height, hr);
        if (SUCCEEDED(hr))
            texturedGeneration_ = face_->Generation();
        return hr;
    }

    IDirect3DDevice9* device_;
    D3DXFONT_DESCW desc_;
    std::shared_ptr<RasterisedFace> face_;
    GLuint texture_ = 0;
    unsigned texturedGeneration_ = 0;
    SDL_GLContext context_ = nullptr;
    float cellHeight_ = static_cast<float>(kDefaultCellHeight);
};

} // namespace

FontRequest FontRequestOf(const D3DXFONT_DESCW& desc)
{
    FontRequest request;
    request.family = WideToUtf8(FaceNameOf(desc));
    request.weight = desc.Weight == FW_DONTCARE ? 0 : static_cast<int>(std::min(desc.Weight, 1000u));
    request.italic = desc.Italic != FALSE;
    return request;
}

FontFace MatchFontFace(const D3DXFONT_DESCW& desc)
{
    return MatchFace(FontRequestOf(desc));
}

void PrepareFontFacesAhead(std::vector<D3DXFONT_DESCW> descriptions)
{
    FinishFontFacesAhead();
    // With a context, the thread's allocations would count into it while its owner runs.
    if (ImGui::GetCurrentContext())
        return;
    FaceCache& cache = Faces();
    const std::lock_guard<std::mutex> held(cache.aheadLock);
    try
    {
        cache.ahead = std::jthread(
            [descriptions = std::move(descriptions)]
            {
                for (const D3DXFONT_DESCW& desc : descriptions)
                {
                    // A face that fails here fails again, and is reported, when its font is created.
                    HRESULT hr = S_OK;
                    FindOrRasteriseFace(desc, hr);
                }
            });
    }
    catch (const std::system_error&)
    {
        // Without a thread the faces are rasterised as their fonts are created, as before.
    }
}

void FinishFontFacesAhead()
{
    FaceCache& cache = Faces();
    const std::lock_guard<std::mutex> held(cache.aheadLock);
    if (cache.ahead.joinable())
        cache.ahead.join();
}

bool GrowFontAtlases()
{
    FaceCache& cache = Faces();
    const std::lock_guard<std::mutex> held(cache.lock);
    bool grown = false;
    for (const auto& [desc, face] : cache.faces)
    {
        if (!face->glyphs->WantsLetters())
            continue;
        const unsigned before = face->Generation();
        HRESULT hr = face->glyphs->Grow();
        if (SUCCEEDED(hr) && face->Generation() != before)
            hr = TakeAtlasPixels(*face);
        if (face->Generation() == before)
            continue;
        grown = true;
        if (FAILED(hr))
        {
            // The atlas is empty now: what the fonts still hold of the face cannot be drawn from it.
            face->pixels.clear();
            face->width = face->height = 0;
        }
        for (Font* font : face->fonts)
            font->FollowGrowth();
    }
    return grown;
}

bool FontAtlasesWantLetters()
{
    FaceCache& cache = Faces();
    const std::lock_guard<std::mutex> held(cache.lock);
    return std::any_of(cache.faces.begin(), cache.faces.end(),
                       [](const auto& entry) { return entry.second->glyphs->WantsLetters(); });
}

INT FontLineHeight(ID3DXFont* font)
{
    D3DXFONT_DESCW desc;
    return font && SUCCEEDED(font->GetDescW(&desc)) ? desc.Height : 0;
}

D3DXFONT_DESCW MakeFontDesc(INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic, DWORD charSet,
                            DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName)
{
    D3DXFONT_DESCW desc{};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = static_cast<BYTE>(charSet);
    desc.OutputPrecision = static_cast<BYTE>(outputPrecision);
    desc.Quality = static_cast<BYTE>(quality);
    desc.PitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
    {
        std::size_t i = 0;
        for (; i + 1 < LF_FACESIZE && faceName[i]; ++i)
            desc.FaceName[i] = faceName[i];
        desc.FaceName[i] = 0;
    }
    return desc;
}

} // namespace platform

HRESULT D3DXCreateFontIndirectW(IDirect3DDevice9* device, const D3DXFONT_DESCW* desc, ID3DXFont** font)
{
    if (!desc || !font)
        return E_POINTER;
    *font = nullptr;
    if (!device || !SDL_GL_GetCurrentContext())
        return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) platform::Font(device, *desc);
    if (!made)
        return E_OUTOFMEMORY;
    const HRESULT hr = made->Create();
    if (FAILED(hr))
    {
        made->Release();
        return hr;
    }
    *font = made;
    return S_OK;
}

HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font)
{
    const D3DXFONT_DESCW desc = platform::MakeFontDesc(height, width, weight, mipLevels, italic, charSet,
                                                       outputPrecision, quality, pitchAndFamily, faceName);
    return D3DXCreateFontIndirectW(device, &desc, font);
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!sprite)
        return E_POINTER;
    *sprite = nullptr;
    if (!device)
        return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) platform::Sprite(device);
    if (!made)
        return E_OUTOFMEMORY;
    *sprite = made;
    return S_OK;
}
