// This file contains the text writer declared in text_helper.h: it forwards each line to its
// font's DrawTextW inside its sprite's batch and keeps the insertion point and colour.
#include "platform/framework/text_helper.h"

#include "platform/framework/wide_format.h"

#include <cstdarg>
#include <string>

// Holds its own reference to the font and the sprite, either of which may be null, until the
// destructor.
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
    // Must come before the releases, since closing an open batch still needs the sprite.
    End();
    platform::SafeRelease(font_);
    platform::SafeRelease(sprite_);
}

void CDXUTTextHelper::Begin()
{
    // A repeated Begin opens no second batch, and a failed one leaves the flag false, so End
    // closes only what was opened.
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

HRESULT CDXUTTextHelper::DrawTextLine(LPCWSTR text)
{
    // The rectangle has no area and only marks the insertion point; DT_NOCLIP lets the text run
    // past it.
    RECT rect;
    rect.left = x_;
    rect.top = y_;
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
    const INT drawn = font_ && text ? font_->DrawTextW(spriteOpen_ ? sprite_ : nullptr, text, -1, &rect,
                                                       flags, static_cast<D3DCOLOR>(color_))
                                    : 0;
    // Moves down even after a failed draw or one into the caller's own rectangle: y_ 10 with
    // lineHeight_ 15 becomes 25.
    y_ += lineHeight_;
    // Empty text counts as success, even without a font; null text fails.
    return drawn > 0 || (text && !*text) ? S_OK : E_FAIL;
}
