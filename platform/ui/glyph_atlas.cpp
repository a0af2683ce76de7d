// This file contains the growing atlas declared in glyph_atlas.h. Each build reads the face files
// it merges and lets the atlas free them once the glyphs are rasterised, so an atlas holds its
// pixels and glyph tables only, never a fallback face's file. A build that fails leaves the atlas
// cleared, and the caller's font object draws nothing until a later build succeeds.
#include "platform/ui/glyph_atlas.h"

#include "platform/graphics/d3d9.h"

#include <imgui_internal.h> // for: ImTextCharFromUtf8, the UTF-8 decoding Dear ImGui draws with

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

namespace platform
{
namespace
{

// The box stands for every letter the atlas cannot draw: Dear ImGui draws its fallback letter,
// the replacement character, for each of them.
constexpr ImWchar kBoxLetter = IM_UNICODE_CODEPOINT_INVALID;

// Grown letters may fill this many atlas pixels (at the atlas's cell size): 64 MiB of RGBA at most,
// some eight thousand letters at the labels' size, so that a collection with names in every script
// still shows them while a hostile run of distinct letters cannot exhaust memory.
constexpr double kGrowthPixelBudget = 16.0 * 1024.0 * 1024.0;

// The face file read into memory from Dear ImGui's allocator, which the atlas frees; null when it
// cannot be read or is too large for the atlas's sizes.
void* ReadFaceData(const std::string& path, int& size)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    const std::streamoff length = in.tellg();
    if (length <= 0 || length > INT_MAX)
        return nullptr;
    void* data = ImGui::MemAlloc(static_cast<std::size_t>(length));
    if (!data)
        return nullptr;
    in.seekg(0);
    if (!in.read(static_cast<char*>(data), length))
    {
        ImGui::MemFree(data);
        return nullptr;
    }
    size = static_cast<int>(length);
    return data;
}

bool SameFace(const FontFace& a, const FontFace& b)
{
    return a.file == b.file && a.index == b.index;
}

// Rings the box's rectangle of the RGBA pixels (white, as every glyph is; the text's colour tints it).
void DrawBox(unsigned char* pixels, int atlasWidth, const ImFontAtlasCustomRect& rect, int line)
{
    for (int y = 0; y < rect.Height; ++y)
        for (int x = 0; x < rect.Width; ++x)
        {
            const bool edge = x < line || y < line || x >= rect.Width - line || y >= rect.Height - line;
            unsigned char* pixel =
                pixels +
                (static_cast<std::size_t>(rect.Y + y) * static_cast<std::size_t>(atlasWidth) + rect.X + x) *
                    4;
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = edge ? 255 : 0;
        }
}

} // namespace

GlyphAtlas::GlyphAtlas(ImFontAtlas* atlas, FontRequest request, FontFace face, float pixels,
                       const ImWchar* baseLetters)
    : atlas_(atlas), request_(std::move(request)), face_(std::move(face)), pixels_(pixels)
{
    for (const ImWchar* range = baseLetters; range && range[0] && range[1]; range += 2)
    {
        baseLetters_.push_back(range[0]);
        baseLetters_.push_back(range[1]);
    }
}

HRESULT GlyphAtlas::Build()
{
    atlas_->Clear();
    font_ = nullptr;
    ++generation_;

    // The chosen face first, then one merged source per fallback face with the letters it gives.
    std::vector<FontFace> faces{face_};
    ranges_.assign(1, baseLetters_);
    for (const auto& grown : grown_)
    {
        const auto letter = grown.first;
        const FontFace& face = grown.second;
        const auto known =
            std::find_if(faces.begin(), faces.end(), [&](const FontFace& f) { return SameFace(f, face); });
        const std::size_t source = static_cast<std::size_t>(known - faces.begin());
        if (known == faces.end())
        {
            faces.push_back(face);
            ranges_.emplace_back();
        }
        ranges_[source].push_back(static_cast<ImWchar>(letter));
        ranges_[source].push_back(static_cast<ImWchar>(letter));
    }
    for (std::vector<ImWchar>& ranges : ranges_)
        ranges.push_back(0);

    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        int size = 0;
        void* data = ReadFaceData(faces[i].file, size);
        // A fallback face gone since it was chosen leaves its letters to the box.
        if (!data && i > 0)
            continue;
        if (!data)
        {
            atlas_->Clear();
            return D3DERR_NOTAVAILABLE;
        }
        ImFontConfig config;
        config.FontNo = faces[i].index;
        config.PixelSnapH = true;
        config.OversampleH = 2;
        config.OversampleV = 1;
        config.MergeMode = i > 0;
        ImFont* font = atlas_->AddFontFromMemoryTTF(data, size, pixels_, &config, ranges_[i].data());
        if (i == 0)
            font_ = font;
    }
    if (!font_)
    {
        atlas_->Clear();
        return E_FAIL;
    }

    // The box sits on the baseline at about the height of a capital, with a little space each side.
    const int line = std::max(1, static_cast<int>(std::lround(pixels_ / 24.0f)));
    const int boxWidth = std::max(3 * line, static_cast<int>(std::lround(pixels_ * 0.5f)));
    const int boxHeight = std::max(4 * line, static_cast<int>(std::lround(pixels_ * 0.6f)));
    const float side = std::round(pixels_ * 0.08f);
    const int box = atlas_->AddCustomRectFontGlyph(
        font_, kBoxLetter, boxWidth, boxHeight, static_cast<float>(boxWidth) + 2.0f * side,
        ImVec2(side, std::round(pixels_ * 0.78f) - static_cast<float>(boxHeight)));
    if (!atlas_->Build())
    {
        atlas_->Clear();
        font_ = nullptr;
        return E_FAIL;
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas_->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels)
    {
        atlas_->Clear();
        font_ = nullptr;
        return E_OUTOFMEMORY;
    }
    DrawBox(pixels, width, *atlas_->GetCustomRectByIndex(box), line);
    // The faces' files are not needed once their glyphs are in the pixels.
    atlas_->ClearInputData();
    return S_OK;
}

void GlyphAtlas::Want(std::string_view utf8)
{
    if (!font_)
        return;
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end)
    {
        unsigned int letter = 0;
        const int used = ImTextCharFromUtf8(&letter, at, end);
        if (used <= 0)
            break;
        at += used;
        // Letters beyond the atlas's 16-bit range are drawn as the box by Dear ImGui itself.
        if (letter < 0x20 || letter > IM_UNICODE_CODEPOINT_MAX ||
            font_->FindGlyphNoFallback(static_cast<ImWchar>(letter)))
            continue;
        if (grown_.count(letter) || givenUp_.count(letter))
            continue;
        wanted_.insert(letter);
    }
}

HRESULT GlyphAtlas::Grow()
{
    if (wanted_.empty())
        return S_OK;
    const auto budget =
        static_cast<std::size_t>(kGrowthPixelBudget / std::max(1.0, double(pixels_) * double(pixels_)));
    std::vector<char32_t> added;
    for (const char32_t letter : wanted_)
    {
        FontFace face = grown_.size() < budget ? FindFaceForLetter(request_, letter) : FontFace{};
        if (face.file.empty())
        {
            givenUp_.insert(letter);
            continue;
        }
        grown_.emplace(letter, std::move(face));
        added.push_back(letter);
    }
    wanted_.clear();
    if (added.empty())
        return S_OK;
    const HRESULT hr = Build();
    if (SUCCEEDED(hr))
        return hr;
    for (const char32_t letter : added)
    {
        grown_.erase(letter);
        givenUp_.insert(letter);
    }
    return Build();
}

} // namespace platform
