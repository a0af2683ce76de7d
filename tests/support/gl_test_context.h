// This file contains the GL context that graphics tests draw in: a hidden SDL window with a GL 3.3
// core context (SDL's offscreen driver needs no display), a frame buffer of its own to draw into
// and read back, and a device made over it. A context that cannot be made fails the test that
// asked for it; nothing is left behind when the fixture ends.
#pragma once

#include "platform/graphics/d3d9.h"
#include "platform/graphics/gl_device.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace test
{

struct Pixel
{
    std::uint8_t r, g, b, a;
};

// A window, a context, a frame buffer of width x height (colour RGBA8, depth 24 with stencil 8)
// and a device over it. Rows are counted from the top, as the device's viewport counts them.
class GLTestContext
{
public:
    GLTestContext(int width = 64, int height = 64) : width_(width), height_(height) {}
    ~GLTestContext() { Close(); }
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    // Makes everything; returns false (with a test failure) when any step fails.
    bool Open()
    {
        if (!StartVideoOnce())
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("test", 0, 0, width_, height_, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_)
        {
            ADD_FAILURE() << "SDL_CreateWindow: " << SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_)
        {
            ADD_FAILURE() << "SDL_GL_CreateContext: " << SDL_GetError();
            return false;
        }
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers_[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            ADD_FAILURE() << "frame buffer incomplete";
            return false;
        }
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = static_cast<UINT>(width_);
        params.BackBufferHeight = static_cast<UINT>(height_);
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        const HRESULT hr = platform::CreateDeviceOnCurrentContext(params, &device_);
        if (FAILED(hr))
        {
            ADD_FAILURE() << "CreateDeviceOnCurrentContext: " << hr;
            return false;
        }
        return true;
    }

    // Releases the device and asserts that nothing made for it is still alive.
    void Close()
    {
        if (device_)
        {
            EXPECT_EQ(device_->Release(), 0u) << "objects made for the device were not released";
            device_ = nullptr;
        }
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
    }

    IDirect3DDevice9* Device() const { return device_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pixel at column x and row y (row 0 at the top).
    Pixel ReadPixel(int x, int y) const
    {
        Pixel p{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
        return p;
    }

private:
    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {};
    IDirect3DDevice9* device_ = nullptr;

    // Video and the GL library stay loaded for the whole process: unloading the driver between
    // tests would hide its own lifetime allocations from the leak checker's suppressions.
    static bool StartVideoOnce()
    {
        static const bool started = []
        {
            if (SDL_Init(SDL_INIT_VIDEO) != 0)
            {
                ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
                return false;
            }
            if (SDL_GL_LoadLibrary(nullptr) != 0)
            {
                ADD_FAILURE() << "SDL_GL_LoadLibrary: " << SDL_GetError();
                return false;
            }
            return true;
        }();
        return started;
    }
};

// Fixture for tests that draw: a 64x64 context opened before each test.
class GLTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(gl_.Open()); }
    void TearDown() override { gl_.Close(); }
    IDirect3DDevice9* Device() const { return gl_.Device(); }
    Pixel ReadPixel(int x, int y) const { return gl_.ReadPixel(x, y); }

    GLTestContext gl_;
};

} // namespace test
