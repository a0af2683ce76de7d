// This file contains the byte buffer of d3dx_buffer.h. A failed allocation returns E_OUTOFMEMORY
// and leaves nothing behind.
#include "platform/graphics/d3dx_buffer.h"

#include <cstddef>
#include <memory>
#include <new>

namespace
{

// Hands out zero-filled, reference-counted memory: D3DXCreateBuffer allocates max_align_t units
// and moves them into a Buffer, which frees them when it is destroyed.
class Buffer final : public platform::Counted<ID3DXBuffer>
{
public:
    Buffer(std::unique_ptr<std::max_align_t[]> bytes, DWORD size) : bytes_(std::move(bytes)), size_(size) {}
    LPVOID GetBufferPointer() override { return bytes_.get(); }
    DWORD GetBufferSize() override { return size_; }

private:
    std::unique_ptr<std::max_align_t[]> bytes_;
    DWORD size_;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer)
{
    if (!ppBuffer)
        return E_POINTER;
    *ppBuffer = nullptr;
    std::unique_ptr<std::max_align_t[]> bytes;
    if (NumBytes > 0)
    {
        // Rounds up to whole units: with 16-byte units, 17 bytes give (17 + 15) / 16 = 2. The sum
        // is done in size_t, which is wider than DWORD on 64-bit targets and cannot wrap there.
        const std::size_t units =
            (std::size_t{NumBytes} + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
        bytes.reset(new (std::nothrow) std::max_align_t[units]());
        if (!bytes)
            return E_OUTOFMEMORY;
    }
    *ppBuffer = new (std::nothrow) Buffer(std::move(bytes), NumBytes);
    return *ppBuffer ? S_OK : E_OUTOFMEMORY;
}
