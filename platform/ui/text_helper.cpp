// This file contains the text writer declared in text_helper.h: it forwards each line to its
// font's DrawTextW inside its sprite's batch (outlined when asked) and keeps the insertion point
// and colours.
#include "platform/ui/text_helper.h"

#include "platform/ui/wide_format.h"

#include <cstdarg>
#include <string>

// Draws successive lines of text from an insertion point that each draw call moves down. The
// references taken here are given back by the destructor, and either pointer may be null. Begin
// opens the sprite's batch, and the draws receive the sprite only while it is open. The one-line
// and formatted variants both end in the rectangle overload, which picks plain or outlined
// drawing.
CDXUTTextHelper::CDXUTTextHelper(ID3DXFont* font, ID3DXSprite* sprite, int lineHeight)
    : font_(font), sprite_(sprite), lineHeight_(lineHeight)
{
    if (font_)
        font_->AddRef();
    if (sprite_)
        sprite_->AddRef();
}

CDXUTTextHelper::~CDXUTTextHelper()
{
    // A batch still open must be closed before the sprite's reference is given up.
    End();
    platform::SafeRelease(font_);
    platform::SafeRelease(sprite_);
}

void CDXUTTextHelper::Begin()
{
    // The flag makes a second Begin do nothing and stays false when the sprite refuses, so lines
    // then draw without a batch.
    if (sprite_ && !spriteOpen_)
        spriteOpen_ = SUCCEEDED(sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE));
}

void CDXUTTextHelper::End()
{
    if (sprite_ && spriteOpen_)
        sprite_->End();
    spriteOpen_ = false;
}

void CDXUTTextHelper::SetInsertionPos(int x, int y)
{
    x_ = x;
    y_ = y;
}

void CDXUTTextHelper::SetForegroundColor(D3DXCOLOR color)
{
    color_ = color;
}

void CDXUTTextHelper::SetOutlineColor(D3DXCOLOR color)
{
    outline_ = color;
}

HRESULT CDXUTTextHelper::DrawTextLine(LPCWSTR text)
{
    RECT rect;
    rect.left = x_;
    rect.top = y_;
    // An empty rectangle is enough as an origin, since DT_NOCLIP lets the text run past it.
    rect.right = x_;
    rect.bottom = y_;
    return DrawTextLine(rect, DT_NOCLIP, text);
}

HRESULT CDXUTTextHelper::DrawFormattedTextLine(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const std::u16string text = platform::FormatWideV(format, args);
    va_end(args);
    return DrawTextLine(text.c_str());
}

HRESULT CDXUTTextHelper::DrawTextLine(RECT& rect, DWORD flags, LPCWSTR text)
{
    ID3DXSprite* batch = spriteOpen_ ? sprite_ : nullptr;
    INT drawn = 0;
    if (font_ && text && outline_.a > 0.0f)
        drawn = platform::DrawOutlinedText(font_, batch, text, rect, flags, static_cast<D3DCOLOR>(color_),
                                           static_cast<D3DCOLOR>(outline_));
    else if (font_ && text)
        drawn = font_->DrawTextW(batch, text, -1, &rect, flags, static_cast<D3DCOLOR>(color_));
    y_ += lineHeight_;
    // An empty string draws nothing yet succeeds; a null one fails.
    return drawn > 0 || (text && !*text) ? S_OK : E_FAIL;
}

INT platform::DrawOutlinedText(ID3DXFont* font, ID3DXSprite* sprite, LPCWSTR text, const RECT& rect,
                               DWORD flags, D3DCOLOR color, D3DCOLOR outline)
{
    if (!font || !text)
        return 0;
    constexpr int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& offset : kOffsets)
    {
        RECT shifted = rect;
        shifted.left += offset[0];
        shifted.right += offset[0];
        shifted.top += offset[1];
        shifted.bottom += offset[1];
        font->DrawTextW(sprite, text, -1, &shifted, flags, outline);
    }
    // The coloured text goes last, so that it covers the middle of the four shifted copies.
    RECT box = rect;
    return font->DrawTextW(sprite, text, -1, &box, flags, color);
}
