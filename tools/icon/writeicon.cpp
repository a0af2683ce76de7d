// writeicon OUT.png: writes the program's icon resource as a PNG file for the desktop entry.
// Exit status 0 when the file was written; 1 with a message when the icon or the file failed,
// in which case no file is left behind.
#include "platform/framework/menu_bar.h"
#include "platform/framework/program_icon.h"
#include "platform/framework/win_user.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: writeicon OUT.png\n");
        return 2;
    }
    SDL_Surface* picture = platform::IconSurface(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    if (picture == nullptr)
    {
        std::fprintf(stderr, "writeicon: the program has no icon resource 1\n");
        return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ABGR8888, 0);
    const bool written =
        rgba != nullptr && stbi_write_png(argv[1], rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch) != 0;
    SDL_FreeSurface(rgba);
    if (!written)
    {
        std::remove(argv[1]);
        std::fprintf(stderr, "writeicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
