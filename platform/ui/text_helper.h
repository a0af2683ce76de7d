// This file contains CDXUTTextHelper, the text writer: lines of text drawn one under the other
// from an insertion point, in a colour, with one font and one sprite batch. Begin opens the
// sprite's batch and End closes it, so all lines between them are one batch. The writer holds a
// reference to its font and sprite while it lives. Drawing fails (E_FAIL) without a font or when
// the font draws nothing; the insertion point still moves down by the line height.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3dx_color.h"
#include "platform/ui/d3dx_font.h"

class CDXUTTextHelper
{
public:
    // `lineHeight` pixels separate the insertion points of consecutive lines.
    CDXUTTextHelper(ID3DXFont* font, ID3DXSprite* sprite, int lineHeight);
    ~CDXUTTextHelper();
    CDXUTTextHelper(const CDXUTTextHelper&) = delete;
    CDXUTTextHelper& operator=(const CDXUTTextHelper&) = delete;

    // Opens the sprite's batch (without a sprite, each line is drawn on its own).
    void Begin();
    // Closes the batch Begin opened.
    void End();
    // Back-buffer pixel where the next line's top-left corner goes.
    void SetInsertionPos(int x, int y);
    void SetForegroundColor(D3DXCOLOR color);
    // Later lines get a one-pixel outline of `color` around every glyph, so they stay legible on
    // any background; an alpha of 0 (the default) draws none.
    void SetOutlineColor(D3DXCOLOR color);
    // Draws the text unclipped at the insertion point, then moves the point down by the line
    // height (a text with line breaks is laid out by the font's own line spacing).
    HRESULT DrawTextLine(LPCWSTR text);
    // As DrawTextLine with printf-style formatting (see wide_format.h).
    HRESULT DrawFormattedTextLine(LPCWSTR format, ...);
    // Draws the text in `rect` with the DT_* flags; the insertion point moves down as above.
    HRESULT DrawTextLine(RECT& rect, DWORD flags, LPCWSTR text);

private:
    ID3DXFont* font_ = nullptr;
    ID3DXSprite* sprite_ = nullptr;
    int lineHeight_ = 15;
    int x_ = 0;
    int y_ = 0;
    D3DXCOLOR color_{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR outline_{0.0f, 0.0f, 0.0f, 0.0f};
    bool spriteOpen_ = false;
};

namespace platform
{
// The outline that keeps light text legible on light models: the text drawn in `outline` one
// pixel to each side and above and below, then in `color` in place. Returns what the last draw
// returned (the text's height, 0 when nothing was drawn).
INT DrawOutlinedText(ID3DXFont* font, ID3DXSprite* sprite, LPCWSTR text, const RECT& rect, DWORD flags,
                     D3DCOLOR color, D3DCOLOR outline);
} // namespace platform
