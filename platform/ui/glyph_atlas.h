// This file contains a Dear ImGui font atlas that grows with the text drawn from it: one face at one
// pixel size with a base set of letters, and every letter that text later needs, taken from the
// first face of fontconfig's fallback list that has it. Growth rebuilds the whole atlas, so it is
// done between frames, never while a frame's draw lists refer to the atlas. A letter that no
// installed face has (or that would take the atlas past its budget) draws as a hollow box. A failed
// build leaves the atlas without a font and says why by its result.
#pragma once

#include "platform/core/win_types.h"
#include "platform/ui/font_fallback.h"

#include <imgui.h>

#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace platform
{

class GlyphAtlas
{
public:
    // `atlas` is the caller's and must outlive this object; `baseLetters` is a Dear ImGui range list
    // (pairs of first and last letter, ended by 0), copied. Nothing is built yet.
    GlyphAtlas(ImFontAtlas* atlas, FontRequest request, FontFace face, float pixels,
               const ImWchar* baseLetters);

    // Builds the atlas from the base letters and those grown so far, leaving its RGBA pixels in the
    // atlas. D3DERR_NOTAVAILABLE when the face file cannot be read, E_OUTOFMEMORY, or E_FAIL when
    // Dear ImGui cannot rasterise the faces; the atlas is then empty and Font() null.
    HRESULT Build();
    // Notes the letters of UTF-8 text that the atlas lacks, for the next Grow. Cheap when it has them.
    void Want(std::string_view utf8);
    // Whether a Grow would add letters.
    bool WantsLetters() const { return !wanted_.empty(); }
    // Rebuilds with the wanted letters. A letter no face has, or beyond the budget, is given up for
    // good; when a fallback face cannot be rasterised, the letters it was to give are given up and
    // the atlas is built as before. Result as Build.
    HRESULT Grow();

    ImFont* Font() const { return font_; }
    // Counts the builds, so that a texture made from the pixels knows when it is stale.
    unsigned Generation() const { return generation_; }
    // The letters added to the base ones, and those given up.
    std::size_t GrownLetters() const { return grown_.size(); }
    std::size_t GivenUpLetters() const { return givenUp_.size(); }

private:
    ImFontAtlas* atlas_;
    FontRequest request_;
    FontFace face_;
    float pixels_;
    std::vector<ImWchar> baseLetters_; // pairs, without the ending 0
    std::map<char32_t, FontFace> grown_;
    std::set<char32_t> wanted_;
    std::set<char32_t> givenUp_;
    std::vector<std::vector<ImWchar>> ranges_; // per face of the last build; the atlas points into them
    ImFont* font_ = nullptr;
    unsigned generation_ = 0;
};

} // namespace platform
