// This file contains the face search declared in font_fallback.h over fontconfig. Fallback lists
// are kept per request for the life of the process: sorting every installed face costs a few
// milliseconds, far more than a frame may spend per letter. A request whose sort fails keeps an
// empty list, so its letters are looked up once and drawn as missing.
#include "platform/ui/font_fallback.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{
namespace
{

// The pattern of a request with the configuration's and the defaults' substitutions, as fontconfig
// wants it for matching and sorting; null when it cannot be made.
FcPattern* MakePattern(const FontRequest& request)
{
    if (!FcInit())
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    const std::string family = request.family.empty() ? std::string("sans-serif") : request.family;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (request.weight > 0)
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::min(request.weight, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

FontFace FaceOf(FcPattern* font)
{
    FontFace face;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
    {
        face.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
            face.index = index;
    }
    return face;
}

struct CharSetRelease
{
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};

struct FallbackEntry
{
    FontFace face;
    std::unique_ptr<FcCharSet, CharSetRelease> letters;
};

struct FallbackList
{
    FontRequest request;
    std::vector<FallbackEntry> entries;
};

bool SameRequest(const FontRequest& a, const FontRequest& b)
{
    return a.family == b.family && a.weight == b.weight && a.italic == b.italic;
}

// Only scalable faces with a character set are kept: the atlas rasterises outlines, and a face
// whose letters are unknown cannot be chosen for one.
std::vector<FallbackEntry> SortFallbacks(const FontRequest& request)
{
    std::vector<FallbackEntry> entries;
    FcPattern* pattern = MakePattern(request);
    if (!pattern)
        return entries;
    FcResult result = FcResultNoMatch;
    // Trimmed: a face that adds no letter to those before it can never be the first to have one.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted)
        return entries;
    for (int i = 0; i < sorted->nfont; ++i)
    {
        FcCharSet* letters = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &letters) != FcResultMatch || !letters)
            continue;
        if (FcPatternGetBool(sorted->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
            continue;
        FontFace face = FaceOf(sorted->fonts[i]);
        if (face.file.empty())
            continue;
        entries.push_back(
            {std::move(face), std::unique_ptr<FcCharSet, CharSetRelease>(FcCharSetCopy(letters))});
    }
    FcFontSetDestroy(sorted);
    return entries;
}

} // namespace

FontFace MatchFace(const FontRequest& request)
{
    FcPattern* pattern = MakePattern(request);
    if (!pattern)
        return {};
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return {};
    FontFace face = FaceOf(match);
    FcPatternDestroy(match);
    return face;
}

FontFace FindFaceForLetter(const FontRequest& request, char32_t letter)
{
    // Fonts are made and grown on the thread that owns the GL context, but the lock keeps the lists
    // sound should that ever change.
    static std::mutex lock;
    static std::vector<FallbackList> lists;
    const std::lock_guard<std::mutex> held(lock);
    auto list = std::find_if(lists.begin(), lists.end(),
                             [&](const FallbackList& known) { return SameRequest(known.request, request); });
    if (list == lists.end())
    {
        lists.push_back({request, SortFallbacks(request)});
        list = lists.end() - 1;
    }
    for (const FallbackEntry& entry : list->entries)
        if (FcCharSetHasChar(entry.letters.get(), static_cast<FcChar32>(letter)))
            return entry.face;
    return {};
}

} // namespace platform
