// This file contains D3DXCOLOR, a colour of four floats (red, green, blue, alpha, each 0 to 1),
// and its conversion to the packed 32-bit ARGB D3DCOLOR. Components outside 0 to 1 (and NaN, as 0)
// are clamped when packed. Declarations and inline code only.
#pragma once

#include "platform/graphics/d3d9.h"

struct D3DXCOLOR
{
    FLOAT r = 0, g = 0, b = 0, a = 0;

    D3DXCOLOR() = default;
    D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : r(fr), g(fg), b(fb), a(fa) {}
    // From packed ARGB.
    explicit D3DXCOLOR(D3DCOLOR argb)
        : r(static_cast<FLOAT>((argb >> 16) & 0xffu) / 255.0f),
          g(static_cast<FLOAT>((argb >> 8) & 0xffu) / 255.0f), b(static_cast<FLOAT>(argb & 0xffu) / 255.0f),
          a(static_cast<FLOAT>((argb >> 24) & 0xffu) / 255.0f)
    {
    }
    // To packed ARGB, each component clamped to 0..1 and rounded.
    operator D3DCOLOR() const
    {
        auto byte = [](FLOAT v) -> DWORD
        { return v >= 1.0f ? 255u : (v > 0.0f ? static_cast<DWORD>(v * 255.0f + 0.5f) : 0u); };
        return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    }
    bool operator==(const D3DXCOLOR&) const = default;
};
