// This file contains the text objects of the graphics library as the program calls them: fonts
// (ID3DXFont) found by face name, height and weight through fontconfig and rasterised into a Dear
// ImGui font atlas of their own that grows, between frames, by the letters their text needs (from
// fontconfig's fallback faces where the chosen one lacks them), and sprites (ID3DXSprite) that gather the
// text drawn between Begin and End into one batch. Text is drawn into the background draw list of the current
// ImGui frame (over the scene, under the menus), at back-buffer coordinates below the menu bar; it appears
// when the frame is rendered. A failed creation returns its code and leaves the out-pointer null; nothing is
// half-made.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/unknown.h"
#include "platform/ui/font_fallback.h"
#include "platform/win32/win_rect.h"

#include <string>
#include <vector>

// Font weights, character sets, precisions, qualities and pitches of a font description.
constexpr UINT FW_DONTCARE = 0;
constexpr UINT FW_THIN = 100;
constexpr UINT FW_LIGHT = 300;
constexpr UINT FW_NORMAL = 400;
constexpr UINT FW_MEDIUM = 500;
constexpr UINT FW_SEMIBOLD = 600;
constexpr UINT FW_BOLD = 700;
constexpr UINT FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr UINT LF_FACESIZE = 32;

// DrawTextW format flags.
constexpr DWORD DT_TOP = 0x00000000;
constexpr DWORD DT_LEFT = 0x00000000;
constexpr DWORD DT_CENTER = 0x00000001;
constexpr DWORD DT_RIGHT = 0x00000002;
constexpr DWORD DT_VCENTER = 0x00000004;
constexpr DWORD DT_BOTTOM = 0x00000008;
constexpr DWORD DT_SINGLELINE = 0x00000020;
constexpr DWORD DT_EXPANDTABS = 0x00000040;
constexpr DWORD DT_NOCLIP = 0x00000100;
constexpr DWORD DT_CALCRECT = 0x00000400;

// Sprite Begin flags (the batch is always alpha-blended and kept in drawing order).
constexpr DWORD D3DXSPRITE_DONOTSAVESTATE = 0x00000001;
constexpr DWORD D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 0x00000002;
constexpr DWORD D3DXSPRITE_OBJECTSPACE = 0x00000004;
constexpr DWORD D3DXSPRITE_BILLBOARD = 0x00000008;
constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x00000010;
constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 0x00000020;
constexpr DWORD D3DXSPRITE_SORT_DEPTH_FRONTTOBACK = 0x00000040;
constexpr DWORD D3DXSPRITE_SORT_DEPTH_BACKTOFRONT = 0x00000080;

struct D3DXFONT_DESCW
{
    INT Height = 0;     // > 0: cell height in pixels; < 0: character (em) height; 0: 16-pixel cell
    UINT Width = 0;     // average character width; 0 keeps the face's proportions (others are not honoured)
    UINT Weight = 0;    // FW_*; FW_DONTCARE takes the face's regular weight
    UINT MipLevels = 0; // accepted; text is drawn at its own size
    BOOL Italic = FALSE;
    BYTE CharSet = DEFAULT_CHARSET; // accepted; any letter is taken from a face that has it
    BYTE OutputPrecision = OUT_DEFAULT_PRECIS;
    BYTE Quality = DEFAULT_QUALITY; // accepted; text is always antialiased
    BYTE PitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    WCHAR FaceName[LF_FACESIZE] = {}; // empty: the desktop's sans-serif face
};
using LPD3DXFONT_DESCW = D3DXFONT_DESCW*;

struct ID3DXSprite : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0; // adds a reference to the device
    // Opens the batch. D3DERR_INVALIDCALL when it is open already or no ImGui frame is under way.
    virtual HRESULT Begin(DWORD Flags) = 0;
    // Text is in the frame's draw list as soon as it is drawn; D3DERR_INVALIDCALL outside Begin/End.
    virtual HRESULT Flush() = 0;
    // Closes the batch. D3DERR_INVALIDCALL when it is not open.
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;  // closes an open batch
    virtual HRESULT OnResetDevice() = 0; // nothing to rebuild
};
using LPD3DXSPRITE = ID3DXSprite*;

struct ID3DXFont : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0; // adds a reference to the device
    // The description the font was made from, with Height the cell height in pixels.
    virtual HRESULT GetDescW(D3DXFONT_DESCW* pDesc) = 0;
    // Draws `count` units of text (-1: up to the terminator) in `rect` (back-buffer pixels) with
    // the DT_* format, in `sprite`'s batch when one is given and open, or on its own. Lines break
    // at '\n' (not with DT_SINGLELINE) and follow the font's line spacing. DT_CALCRECT only sets
    // rect->right and rect->bottom to the text's extent. A letter the atlas lacks draws as a box
    // until GrowFontAtlases has added it, and for good when no installed face has it. Returns the height of
    // the text in pixels, or 0 when nothing could be drawn (no text, no rectangle, no ImGui frame under way).
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;  // the glyph texture survives a reset
    virtual HRESULT OnResetDevice() = 0; // nothing to rebuild
};
using LPD3DXFONT = ID3DXFont*;

// Makes a font for `device` from the description: the face fontconfig matches for the face name,
// weight and slant, rasterised at the requested height. The font counts as one of the device's
// live objects. E_POINTER without a description or out-pointer, D3DERR_INVALIDCALL without a
// device, with no GL context current or for a cell taller than 256 pixels, D3DERR_NOTAVAILABLE when no face
// file can be found or read, E_OUTOFMEMORY or E_FAIL when the glyphs cannot be rasterised or uploaded.
HRESULT D3DXCreateFontIndirectW(IDirect3DDevice9* device, const D3DXFONT_DESCW* desc, ID3DXFont** font);
// As D3DXCreateFontIndirectW with the description given field by field (a longer face name is cut).
HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font);
// Makes a sprite for `device`, counted as one of its live objects. E_POINTER without an
// out-pointer, D3DERR_INVALIDCALL without a device.
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

namespace platform
{

// The face file fontconfig picks for a description (what D3DXCreateFontIndirectW loads); empty
// when none is found.
FontFace MatchFontFace(const D3DXFONT_DESCW& desc);
// What the description asks fontconfig for: its face name, weight and slant.
FontRequest FontRequestOf(const D3DXFONT_DESCW& desc);

// Starts matching and rasterising the faces of `descriptions` on a thread of its own, so that fonts
// created later with these descriptions (same face name, height, weight and slant) find them
// ready instead of rasterising them while the first picture waits. A face that fails is left to
// its font's creation, which fails as it would have; without a thread, or while a Dear ImGui
// context exists, nothing is prepared. A call while a preparation runs waits for it first.
void PrepareFontFacesAhead(std::vector<D3DXFONT_DESCW> descriptions);
// Waits for the preparation under way, if any. Dear ImGui's allocator counts into the current
// context without a lock, so a context is created only after this (CreateImGuiContext calls it).
void FinishFontFacesAhead();

// Adds to the fonts' atlases the letters their text lacked since the last call, each from the
// face fontconfig's fallback list gives for it, and the fonts' textures with them (a font of a GL
// context that is not current, at its next drawing). Called between frames: it changes the glyphs
// that a frame's draw lists point at. A face that fails to grow keeps the letters it had (the new
// ones stay boxes), or, when even those cannot be rebuilt, draws nothing. True when any changed.
bool GrowFontAtlases();
// Whether text drawn since the last GrowFontAtlases lacked letters that a growth may add.
bool FontAtlasesWantLetters();

// The cell height in pixels of a font (its line spacing).
INT FontLineHeight(ID3DXFont* font);

// A font description from its fields, as the field-by-field creation calls take them (a longer
// face name is cut; no face name leaves it empty).
D3DXFONT_DESCW MakeFontDesc(INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic, DWORD charSet,
                            DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);

} // namespace platform
