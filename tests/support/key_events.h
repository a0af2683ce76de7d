// This file contains a key press and release pushed onto SDL's event queue as the window system
// reports them, for tests that drive the loop with real key events rather than window messages:
// the modifier state at the event and at the time it is handled can differ, as on a desktop.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

namespace apptest
{

// A press and release of `key` for the current GL window, with `mods` held at the events.
inline void PushKeyTap(SDL_Keycode key, SDL_Scancode scancode, Uint16 mods)
{
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mods;
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }
}

} // namespace apptest
