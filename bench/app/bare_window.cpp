// This file contains the bare window the first picture is measured against: a program that opens an
// SDL2 window with an OpenGL 3.3 core context, clears it, swaps once and exits, linking nothing but
// SDL2, and says on stderr when its frame is presented. It is the floor a viewer's start-up can reach
// on the same X server. A window or context that cannot be made ends it with status 1 and the reason.
#include <SDL.h>

#include <cstdio>

namespace
{

using ClearColorFunction = void (*)(float, float, float, float);
using ClearFunction = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x00004000; // GL_COLOR_BUFFER_BIT

int Fail(const char* what)
{
    std::fprintf(stderr, "bare_window: %s: %s\n", what, SDL_GetError());
    SDL_Quit();
    return 1;
}

} // namespace

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail("SDL_Init");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
        return Fail("SDL_CreateWindow");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return Fail("SDL_GL_CreateContext");
    // The two calls are taken from the driver as any GL program takes them, without a loader library.
    const auto clearColor = reinterpret_cast<ClearColorFunction>(SDL_GL_GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<ClearFunction>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear)
        return Fail("glClear");
    clearColor(0.2f, 0.3f, 0.4f, 1.0f);
    clear(kColorBufferBit);
    SDL_GL_SwapWindow(window);
    // The moment the start-up benchmark measures, as the viewer writes it.
    std::fputs("first frame presented\n", stderr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
