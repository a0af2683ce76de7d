// This file contains a device that draws without a window on the screen: SDL's offscreen video
// driver (EGL through Mesa, no display needed) with a hidden GL 3.3 core context, a frame buffer of
// the asked size and the device over it, for pictures made from the command line. A failed Open
// says why and leaves nothing open; Close releases everything, in any state.
#pragma once

#include "platform/core/failure.h"
#include "platform/graphics/d3d9.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace platform
{

struct OffscreenDevice
{
    OffscreenDevice() = default;
    ~OffscreenDevice() { Close(); }
    OffscreenDevice(const OffscreenDevice&) = delete;
    OffscreenDevice& operator=(const OffscreenDevice&) = delete;

    // Starts SDL's offscreen video, makes the context, a width x height frame buffer (colour RGBA8,
    // depth 24 with stencil 8) and the device drawing into it. False with `failure` (Unreadable,
    // with SDL's or GL's words) when any step fails; everything made is released again.
    bool Open(int width, int height, Failure& failure);
    // Releases the device, the frame buffer, the context and the window (SDL's video stays up for
    // the process); safe when nothing is open.
    void Close();
    // The frame buffer's pixels as R, G, B, A bytes (alpha opaque), rows top first; empty without an
    // open device.
    std::vector<std::uint8_t> ReadPixels() const;

    IDirect3DDevice9* device = nullptr;
    int width = 0;
    int height = 0;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned renderbuffers_[2] = {};
};

} // namespace platform
