// This file contains the state one device shares with the objects made for it: the live-object
// tally, the back-buffer parameters and viewport, what is bound for drawing, and the hook an effect
// pass sets to send its values before each draw. It is internal to platform/graphics. Objects keep
// it alive after the device itself is gone; they then skip their GL work, since the context that
// made them may be gone too.
#pragma once

#include "platform/graphics/d3d9.h"
#include "platform/graphics/unknown.h"

#include <epoxy/gl.h>

#include <functional>
#include <memory>

namespace platform
{

class VertexDeclaration;
class VertexBuffer;
class IndexBuffer;

constexpr UINT kMaxStreams = 8;

struct DeviceCore
{
    std::shared_ptr<LiveObjectTally> tally = std::make_shared<LiveObjectTally>();
    IDirect3DDevice9* device = nullptr; // null once the device object is gone
    D3DPRESENT_PARAMETERS params{};
    D3DVIEWPORT9 viewport{};
    GLint maxTextureSize = 0;
    bool inScene = false;

    // Bound for drawing; not owned: each object unbinds itself when it dies.
    VertexDeclaration* declaration = nullptr;
    struct Stream
    {
        VertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    } streams[kMaxStreams];
    IndexBuffer* indices = nullptr;

    // Set by the effect pass that is begun; run before every draw so values set inside the pass count.
    std::function<void()> beforeDraw;

    bool Alive() const { return device != nullptr; }
};

// The core of a device made by this layer; none for any other.
std::shared_ptr<DeviceCore> CoreOf(IDirect3DDevice9* device);

// Clears pending GL errors so that the next check sees only the calls made after it.
void ClearGLErrors();
// The result code for the first pending GL error (clearing all): S_OK, D3DERR_OUTOFVIDEOMEMORY or
// D3DERR_INVALIDCALL.
HRESULT TakeGLError();

} // namespace platform
