// This file contains the program's icon resources: icon 1 is the program's own icon, a 32 by 32
// picture drawn by code (a ring of eight lights on a blue disc), so no image file has to be found
// at run time. The same shapes draw the icon at any other size and describe it as a vector
// picture, so the desktop's icons are the window's. A failed allocation leaves the icon absent
// (LoadIconW answers none).
#pragma once

#include "platform/core/win_types.h"

#include <SDL.h>

#include <array>

namespace platform
{

// Edge length of the program's icon resource in pixels, and of the grid its shapes are laid on.
constexpr int kProgramIconSize = 32;

struct IconCircle
{
    float cx, cy, radius; // on the 32 by 32 grid, y downwards
};

struct IconColour
{
    float r, g, b; // 0 to 1
};

// The program's icon as shapes: a disc shaded from `discTop` at the grid's top edge to
// `discBottom` at its bottom edge, and lights of one colour painted over it in order.
struct ProgramIconShapes
{
    IconCircle disc;
    IconColour discTop;
    IconColour discBottom;
    IconColour light;
    std::array<IconCircle, 8> lights; // the first is the one in front, larger
};

// The shapes of the program's icon (always the same).
const ProgramIconShapes& ProgramIconDesign();

// Draws the program's icon at `size` by `size` pixels as 32-bit RGBA; the caller frees it. Null
// when `size` is not positive or the surface cannot be made.
SDL_Surface* DrawProgramIcon(int size);

// The picture behind an icon handle (32-bit RGBA, owned by the icon); null for a null or unknown handle.
SDL_Surface* IconSurface(HICON icon);

} // namespace platform
