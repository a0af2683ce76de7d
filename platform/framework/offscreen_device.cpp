// This file contains the offscreen device. The video driver is chosen by an overriding SDL hint,
// above SDL_VIDEODRIVER too, so a desktop session's display is never used and nothing appears on
// any screen; the frame buffer is the back buffer because the device draws into the bound one.
#include "platform/framework/offscreen_device.h"

#include "platform/graphics/gl_device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace platform
{
namespace
{

bool Fail(Failure& failure, const std::string& step)
{
    failure = {FailureKind::Unreadable, step + ": " + SDL_GetError()};
    return false;
}

// Video and the GL library stay loaded until the process ends: unloading the driver would hide its
// own lifetime allocations from the leak checker's suppressions, and a picture run ends soon after.
bool StartVideoOnce(Failure& failure)
{
    static std::string error;
    static const bool started = []
    {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            error = std::string("no offscreen video: ") + SDL_GetError();
        else if (SDL_GL_LoadLibrary(nullptr) != 0)
            error = std::string("no OpenGL library: ") + SDL_GetError();
        return error.empty();
    }();
    if (!started)
        failure = {FailureKind::Unreadable, error};
    return started;
}

} // namespace

bool OffscreenDevice::Open(int pictureWidth, int pictureHeight, Failure& failure)
{
    Close();
    if (!StartVideoOnce(failure))
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window_ =
        SDL_CreateWindow("picture", 0, 0, pictureWidth, pictureHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_)
    {
        Close();
        return Fail(failure, "no offscreen window");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
    {
        Close();
        return Fail(failure, "no OpenGL 3.3 context");
    }
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(2, renderbuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, pictureWidth, pictureHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pictureWidth, pictureHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffers_[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        Close();
        failure = {FailureKind::Unreadable, "no frame buffer of " + std::to_string(pictureWidth) + " x " +
                                                std::to_string(pictureHeight) + " pixels"};
        return false;
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = static_cast<UINT>(pictureWidth);
    params.BackBufferHeight = static_cast<UINT>(pictureHeight);
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (FAILED(CreateDeviceOnCurrentContext(params, &device)))
    {
        Close();
        failure = {FailureKind::Unreadable, "no device over the OpenGL context"};
        return false;
    }
    width = pictureWidth;
    height = pictureHeight;
    return true;
}

void OffscreenDevice::Close()
{
    if (device)
        device->Release();
    device = nullptr;
    if (framebuffer_)
    {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(2, renderbuffers_);
        framebuffer_ = 0;
    }
    if (context_)
        SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    width = 0;
    height = 0;
}

std::vector<std::uint8_t> OffscreenDevice::ReadPixels() const
{
    if (!device)
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomFirst(rowBytes * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    std::vector<std::uint8_t> topFirst(bottomFirst.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(topFirst.data() + static_cast<std::size_t>(row) * rowBytes,
                    bottomFirst.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes, rowBytes);
    // The back buffer is X8R8G8B8: whatever the effects left in alpha is no part of the picture.
    for (std::size_t alpha = 3; alpha < topFirst.size(); alpha += 4)
        topFirst[alpha] = 0xFF;
    return topFirst;
}

} // namespace platform
