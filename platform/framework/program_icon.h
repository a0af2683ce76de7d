// This file contains the program's icon resources: icon 1 is the program's own icon, a 32 by 32
// picture drawn by code (a ring of eight lights on a blue disc), so no image file has to be found
// at run time. A failed allocation leaves the icon absent (LoadIconW answers none).
#pragma once

#include "platform/core/win_types.h"

#include <SDL.h>

namespace platform
{

// Edge length of the program's icon in pixels.
constexpr int kProgramIconSize = 32;
// The picture behind an icon handle (32-bit RGBA, owned by the icon); null for a null or unknown handle.
SDL_Surface* IconSurface(HICON icon);

} // namespace platform
