// This file contains the device over OpenGL: creation on the current context, reset, clear, scenes,
// viewports, vertex declarations, vertex and index buffers with their system-memory copies, and
// indexed drawing through the GL program of the current effect pass. Depth runs from 0 to 1 and
// front faces wind clockwise, as the program's matrices expect. A failed creation step returns its
// code and deletes what it made; the GL state a call changes beyond the drawing state is restored.
//
// Sections: helpers | vertex declarations | buffers | the device | public functions
#include "platform/graphics/gl_device.h"

#include "platform/graphics/device_core.h"
#include "platform/graphics/gl_texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace platform
{

// ===================================================================== helpers

void ClearGLErrors()
{
    // The count of 32 bounds the loop, because glGetError can go on reporting an error, for
    // example when the context is lost, and an open loop would then hang.
    for (int guard = 0; guard < 32 && glGetError() != GL_NO_ERROR; ++guard)
    {
    }
}

// Keeps the oldest pending error, as it belongs to the call that failed first, and drains the rest
// so that they are not blamed on a later call. Errors other than GL_OUT_OF_MEMORY come back as
// D3DERR_INVALIDCALL.
HRESULT TakeGLError()
{
    const GLenum first = glGetError();
    ClearGLErrors();
    if (first == GL_NO_ERROR)
        return S_OK;
    return first == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
}

// Gives the fixed shader location for a declaration element, or -1 when there is none.
// CheckStreams and BindAttributes both skip elements that get -1, so an unmapped usage is ignored
// at draw time instead of failing the draw.
int AttributeLocation(BYTE usage, BYTE usageIndex)
{
    switch (usage)
    {
    case D3DDECLUSAGE_POSITION:
        return usageIndex == 0 ? static_cast<int>(kAttribPosition) : -1;
    case D3DDECLUSAGE_NORMAL:
        return usageIndex == 0 ? static_cast<int>(kAttribNormal) : -1;
    case D3DDECLUSAGE_TEXCOORD:
        // Set 0 has a constant of its own; sets 1 to 7 are counted from kAttribTexCoord1, so those
        // seven locations must stay consecutive. Set 3, for example, gives kAttribTexCoord1 + 2.
        if (usageIndex == 0)
            return static_cast<int>(kAttribTexCoord0);
        return usageIndex <= 7 ? static_cast<int>(kAttribTexCoord1 + usageIndex - 1) : -1;
    case D3DDECLUSAGE_COLOR:
        return usageIndex == 0 ? static_cast<int>(kAttribColor0)
                               : (usageIndex == 1 ? static_cast<int>(kAttribColor1) : -1);
    case D3DDECLUSAGE_TANGENT:
        return usageIndex == 0 ? static_cast<int>(kAttribTangent) : -1;
    case D3DDECLUSAGE_BINORMAL:
        return usageIndex == 0 ? static_cast<int>(kAttribBinormal) : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return usageIndex == 0 ? static_cast<int>(kAttribBlendWeight) : -1;
    case D3DDECLUSAGE_BLENDINDICES:
        return usageIndex == 0 ? static_cast<int>(kAttribBlendIndices) : -1;
    default:
        return -1;
    }
}

namespace
{

// How GL reads one element. The first three fields go to glVertexAttribPointer as they are; bytes
// is the element's size in the buffer, which CheckStreams uses to find where the last vertex ends.
struct AttribFormat
{
    GLint size; // components, or GL_BGRA for colours stored b, g, r, a
    GLenum type;
    GLboolean normalized;
    UINT bytes;
};

// Returns false and leaves out untouched for a type with no GL counterpart.
// CreateVertexDeclaration refuses such types, so a type added here becomes usable in declarations
// at once and its byte count must be right.
bool DescribeDeclType(BYTE type, AttribFormat* out)
{
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1:
        *out = {1, GL_FLOAT, GL_FALSE, 4};
        return true;
    case D3DDECLTYPE_FLOAT2:
        *out = {2, GL_FLOAT, GL_FALSE, 8};
        return true;
    case D3DDECLTYPE_FLOAT3:
        *out = {3, GL_FLOAT, GL_FALSE, 12};
        return true;
    case D3DDECLTYPE_FLOAT4:
        *out = {4, GL_FLOAT, GL_FALSE, 16};
        return true;
    // A D3DCOLOR is a 0xAARRGGBB word, which lies in little-endian memory as b, g, r, a. GL_BGRA
    // in place of a component count swaps red and blue back, and GL accepts it only with
    // normalized set.
    case D3DDECLTYPE_D3DCOLOR:
        *out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4};
        return true;
    // Not normalized: a byte of 255 reaches the shader as 255.0, as bone indices need. The UBYTE4N
    // case below turns the same byte into 1.0.
    case D3DDECLTYPE_UBYTE4:
        *out = {4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
        return true;
    case D3DDECLTYPE_SHORT2:
        *out = {2, GL_SHORT, GL_FALSE, 4};
        return true;
    case D3DDECLTYPE_SHORT4:
        *out = {4, GL_SHORT, GL_FALSE, 8};
        return true;
    case D3DDECLTYPE_UBYTE4N:
        *out = {4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
        return true;
    case D3DDECLTYPE_SHORT2N:
        *out = {2, GL_SHORT, GL_TRUE, 4};
        return true;
    case D3DDECLTYPE_SHORT4N:
        *out = {4, GL_SHORT, GL_TRUE, 8};
        return true;
    case D3DDECLTYPE_USHORT2N:
        *out = {2, GL_UNSIGNED_SHORT, GL_TRUE, 4};
        return true;
    case D3DDECLTYPE_USHORT4N:
        *out = {4, GL_UNSIGNED_SHORT, GL_TRUE, 8};
        return true;
    // The three 10-bit fields and the 2 spare bits share one 32-bit word. GL takes this packed
    // type only as four components, so the size is 4 although the element is 4 bytes in all.
    case D3DDECLTYPE_UDEC3:
        *out = {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE, 4};
        return true;
    case D3DDECLTYPE_DEC3N:
        *out = {4, GL_INT_2_10_10_10_REV, GL_TRUE, 4};
        return true;
    case D3DDECLTYPE_FLOAT16_2:
        *out = {2, GL_HALF_FLOAT, GL_FALSE, 4};
        return true;
    case D3DDECLTYPE_FLOAT16_4:
        *out = {4, GL_HALF_FLOAT, GL_FALSE, 8};
        return true;
    default:
        return false;
    }
}

// Restores the vertex array and array buffer bindings when a draw or an upload is done.
class BufferBindingGuard
{
public:
    // Reads the bindings at construction, so it must be made before the first bind it is meant to
    // undo. The element array binding is not saved because it is part of the vertex array object
    // and comes back with it.
    BufferBindingGuard()
    {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    }
    ~BufferBindingGuard()
    {
        glBindVertexArray(static_cast<GLuint>(vertexArray_));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    }
    // A copy would restore the same bindings a second time, over whatever had been bound in
    // between.
    BufferBindingGuard(const BufferBindingGuard&) = delete;
    BufferBindingGuard& operator=(const BufferBindingGuard&) = delete;

private:
    GLint vertexArray_ = 0;
    GLint arrayBuffer_ = 0;
};

// Shared body of the GetDevice methods. The caller receives a reference of its own and must
// release it.
HRESULT DeviceOf(const std::shared_ptr<DeviceCore>& core, IDirect3DDevice9** ppDevice)
{
    if (!ppDevice)
        return D3DERR_INVALIDCALL;
    *ppDevice = core->device;
    // The core outlives the device, and its pointer is null from then on; the caller gets a null
    // pointer together with the error.
    if (!*ppDevice)
        return D3DERR_INVALIDCALL;
    (*ppDevice)->AddRef();
    return S_OK;
}

} // namespace

// ===================================================================== vertex declarations

class VertexDeclaration final : public Counted<IDirect3DVertexDeclaration9>
{
public:
    // The elements must include the end marker, since Count() subtracts it. The base class is
    // initialised before core_, so core->tally is read before core is moved from.
    VertexDeclaration(std::shared_ptr<DeviceCore> core, std::vector<D3DVERTEXELEMENT9> elements)
        : Counted(core->tally), core_(std::move(core)), elements_(std::move(elements))
    {
    }
    // The core holds a plain pointer without a reference, so a bound declaration has to take
    // itself out or the next draw would follow a dangling pointer.
    ~VertexDeclaration() override
    {
        if (core_->declaration == this)
            core_->declaration = nullptr;
    }

    // Meant to be called twice: first with a null pElement to learn the count, then with an array
    // of that many entries. The count includes the end marker, so a position and a normal give 3.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override
    {
        if (!pNumElements)
            return D3DERR_INVALIDCALL;
        *pNumElements = static_cast<UINT>(elements_.size());
        if (pElement)
            std::copy(elements_.begin(), elements_.end(), pElement);
        return S_OK;
    }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return DeviceOf(core_, ppDevice); }

    // The elements without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }
    // The bound for loops over Elements(), which stops them before the end marker. It cannot wrap
    // below zero, because CreateVertexDeclaration stores at least the marker.
    std::size_t Count() const { return elements_.size() - 1; }

private:
    std::shared_ptr<DeviceCore> core_;
    std::vector<D3DVERTEXELEMENT9> elements_; // with the end marker
};

// ===================================================================== buffers

// A GL buffer with a system-memory copy; Lock hands out the copy, Unlock sends the locked range.
template <class Interface, class Desc> class GLBuffer : public Counted<Interface>
{
public:
    // Takes ownership of the GL name. The bytes must be as long as the GL store behind that name,
    // because Lock checks its ranges against the copy alone and Unlock writes the same ranges to
    // GL.
    GLBuffer(std::shared_ptr<DeviceCore> core, GLuint name, std::vector<std::uint8_t> bytes, Desc desc)
        : Counted<Interface>(core->tally), core_(std::move(core)), name_(name), bytes_(std::move(bytes)),
          desc_(desc)
    {
    }
    // When the device is gone the name is left alone: its context may have gone with it, and
    // another context could use the same number for a different buffer.
    ~GLBuffer() override
    {
        if (core_->Alive() && name_)
            glDeleteBuffers(1, &name_);
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return DeviceOf(core_, ppDevice); }
    // Hands out a pointer into the system-memory copy, so nothing is read back from GL and
    // D3DLOCK_READONLY is the only flag that matters. The pointer stays good after Unlock, but
    // writes made then are not sent.
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override
    {
        if (!ppbData)
            return D3DERR_INVALIDCALL;
        *ppbData = nullptr;
        // One lock at a time: the range is kept in single fields, and a second lock would
        // overwrite the first one's range before it was sent.
        if (locked_)
            return D3DERR_INVALIDCALL;
        const std::size_t size = bytes_.size();
        if (OffsetToLock > size)
            return D3DERR_INVALIDCALL;
        // Offset 0 with size 0 means the whole buffer. A size of 0 at any other offset is an empty
        // range, which Unlock then does not upload.
        const std::size_t length = (OffsetToLock == 0 && SizeToLock == 0) ? size : SizeToLock;
        // Compared by subtraction, which cannot wrap because the offset was checked above. In a
        // 100-byte buffer, offset 40 allows a length of 60 and refuses 61.
        if (length > size - OffsetToLock)
            return D3DERR_INVALIDCALL;
        locked_ = true;
        lockOffset_ = OffsetToLock;
        lockLength_ = length;
        // Kept for Unlock, which neither uploads nor advances the generation after a read-only
        // lock. A caller that writes under this flag changes the copy only.
        readOnly_ = (Flags & D3DLOCK_READONLY) != 0;
        *ppbData = bytes_.data() + OffsetToLock;
        return S_OK;
    }
    // Ends the lock and uploads just the locked range. If GL reports an error the code is
    // returned, but the copy keeps the new bytes and the buffer is no longer locked.
    HRESULT Unlock() override
    {
        if (!locked_)
            return D3DERR_INVALIDCALL;
        locked_ = false;
        if (readOnly_ || lockLength_ == 0)
            return S_OK;
        // Advanced before the device is checked, because the copy has changed whether or not GL
        // can still be told, and values cached from the copy must be worked out again.
        ++generation_;
        if (!core_->Alive())
            return S_OK;
        BufferBindingGuard guard;
        glBindVertexArray(0);
        // Without this an error left by earlier GL calls would be returned as the result of this
        // upload.
        ClearGLErrors();
        glBindBuffer(GL_ARRAY_BUFFER, name_);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(lockOffset_),
                        static_cast<GLsizeiptr>(lockLength_), bytes_.data() + lockOffset_);
        return TakeGLError();
    }
    HRESULT GetDesc(Desc* pDesc) override
    {
        if (!pDesc)
            return D3DERR_INVALIDCALL;
        *pDesc = desc_;
        return S_OK;
    }
    D3DRESOURCETYPE GetType() override { return desc_.Type; }

    GLuint Name() const { return name_; }
    std::size_t Size() const { return bytes_.size(); }
    // Counts the writes that reached the copy, so that what is derived from it can be cached.
    std::uint64_t Generation() const { return generation_; }
    const std::uint8_t* Bytes() const { return bytes_.data(); }

protected:
    // Shared, so the core is still there when a buffer dies after its device. The derived
    // destructors reach through it to unbind themselves.
    std::shared_ptr<DeviceCore> core_;

private:
    GLuint name_;
    std::vector<std::uint8_t> bytes_;
    Desc desc_;
    bool locked_ = false;
    bool readOnly_ = false;
    std::size_t lockOffset_ = 0;
    std::size_t lockLength_ = 0;
    // Starts at 1 while IndexBuffer's wholeMaxGeneration_ starts at 0, so the first call of
    // WholeMax always computes its value.
    std::uint64_t generation_ = 1;
};

class VertexBuffer final : public GLBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>
{
public:
    using GLBuffer::GLBuffer;
    // The same buffer may be bound to several streams, so each one is looked at. A stream left
    // without a buffer makes CheckStreams refuse any draw that reads it.
    ~VertexBuffer() override
    {
        for (auto& stream : core_->streams)
            if (stream.buffer == this)
                stream.buffer = nullptr;
    }
};

class IndexBuffer final : public GLBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>
{
public:
    // Does not take the index format from desc: format_ stays at 16 bits until SetFormat is
    // called, which both creation functions do straight after making the buffer.
    IndexBuffer(std::shared_ptr<DeviceCore> core, GLuint name, std::vector<std::uint8_t> bytes,
                D3DINDEXBUFFER_DESC desc)
        : GLBuffer(std::move(core), name, std::move(bytes), desc)
    {
    }
    // Runs before the base destructor deletes the GL name, so the core never points at an index
    // buffer whose store is gone.
    ~IndexBuffer() override
    {
        if (core_->indices == this)
            core_->indices = nullptr;
    }

    UINT IndexBytes() const { return GetFormat() == D3DFMT_INDEX32 ? 4u : 2u; }
    D3DFORMAT GetFormat() const { return format_; }
    // Must be called before the first draw: IndexBytes() follows from the format, and WholeMax()
    // keeps its cached value until the next write, not until the next format change.
    void SetFormat(D3DFORMAT format) { format_ = format; }

    // The largest index among count indices from first.
    std::uint32_t MaxIndex(std::size_t first, std::size_t count) const
    {
        // The caller must have checked that first + count lies inside the buffer. A count of 0
        // gives 0.
        std::uint32_t largest = 0;
        const std::uint8_t* at = Bytes() + first * IndexBytes();
        for (std::size_t i = 0; i < count; ++i)
        {
            // Copied with memcpy because the bytes are plain storage, not an array of integers of
            // this width.
            std::uint32_t value = 0;
            if (IndexBytes() == 4)
                std::memcpy(&value, at + i * 4, 4);
            else
            {
                std::uint16_t shortValue = 0;
                std::memcpy(&shortValue, at + i * 2, 2);
                value = shortValue;
            }
            largest = std::max(largest, value);
        }
        return largest;
    }

    // The largest index of the whole buffer, worked out again only after a write.
    std::uint32_t WholeMax() const
    {
        // A static buffer is scanned once however often it is drawn, while each writing Unlock
        // costs one full scan at the next indexed draw.
        if (wholeMaxGeneration_ != Generation())
        {
            // The division drops a trailing partial index: a 7-byte buffer of 16-bit indices is
            // read as 3.
            wholeMax_ = MaxIndex(0, Size() / IndexBytes());
            wholeMaxGeneration_ = Generation();
        }
        return wholeMax_;
    }

private:
    D3DFORMAT format_ = D3DFMT_INDEX16;
    // Mutable because WholeMax is const and still has to store its result.
    mutable std::uint32_t wholeMax_ = 0;
    mutable std::uint64_t wholeMaxGeneration_ = 0;
};

namespace
{

// A buffer whose copy and GL store hold `bytes` (desc.Size of them).
template <class Buffer, class Desc>
HRESULT MakeFilledBuffer(const std::shared_ptr<DeviceCore>& core, std::vector<std::uint8_t> bytes, Desc desc,
                         Buffer** out)
{
    *out = nullptr;
    // The size in the descriptor is what GetDesc reports, and the size of bytes is what Lock and
    // the draw checks use, so the two must agree before anything is made.
    const UINT length = desc.Size;
    if (length == 0 || bytes.size() != length)
        return D3DERR_INVALIDCALL;
    BufferBindingGuard guard;
    glBindVertexArray(0);
    // Clears the slate so that the check after glBufferData covers just the generation, binding
    // and filling of this buffer.
    ClearGLErrors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // GL copies the data during this call, which is why the vector can be moved into the object
    // afterwards. The usage is a hint for where to place the store; a static buffer can still be
    // locked and written.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(length), bytes.data(),
                 (desc.Usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (const HRESULT hr = TakeGLError(); FAILED(hr) || name == 0)
    {
        // Covers both failures, as glDeleteBuffers ignores a name of 0.
        glDeleteBuffers(1, &name);
        return FAILED(hr) ? hr : D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = new (std::nothrow) Buffer(core, name, std::move(bytes), desc);
    // No object exists yet to own the GL name, so it has to be deleted here. Once the object is
    // made, its destructor does this.
    if (!*out)
    {
        glDeleteBuffers(1, &name);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Makes a zero-filled buffer, so a caller that locks it before writing reads zeros and GL holds
// the same. The descriptor's Size must equal length, or MakeFilledBuffer refuses it.
template <class Buffer, class Desc>
HRESULT MakeBuffer(const std::shared_ptr<DeviceCore>& core, UINT length, Desc desc, Buffer** out)
{
    *out = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    std::vector<std::uint8_t> bytes;
    // The length comes straight from the caller and may be close to 4 GB; a failed allocation
    // becomes a result code instead of an exception crossing the interface.
    try
    {
        bytes.assign(length, 0);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return MakeFilledBuffer(core, std::move(bytes), desc, out);
}

// Used for a live device and for a bare context alike, so a program that asks before creating the
// device gets the answer the device will give.
void FillCaps(GLint maxTextureSize, D3DCAPS9* pCaps)
{
    *pCaps = D3DCAPS9{};
    pCaps->DeviceType = D3DDEVTYPE_HAL;
    pCaps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    pCaps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    pCaps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    pCaps->MaxTextureWidth = static_cast<DWORD>(maxTextureSize);
    pCaps->MaxTextureHeight = static_cast<DWORD>(maxTextureSize);
    pCaps->MaxVertexBlendMatrices = 4;
    // 715827882, the most triangles a list can have under the limit in GLPrimitive: three times
    // that is 2147483646, and one triangle more would pass 0x7fffffff.
    pCaps->MaxPrimitiveCount = 0x7fffffff / 3;
    pCaps->MaxVertexIndex = 0xffffffff;
    // The same constant that SetStreamSource and CreateVertexDeclaration check stream numbers
    // against.
    pCaps->MaxStreams = kMaxStreams;
    pCaps->MaxStreamStride = 255;
    pCaps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    pCaps->MaxVertexShaderConst = 256;
    pCaps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    pCaps->NumSimultaneousRTs = 1;
}

// Turns a primitive count into the number of vertices or indices GL has to read: 5 triangles are
// 15 as a list but 7 as a strip or fan. indexCount is written only when the count is accepted.
GLenum GLPrimitive(D3DPRIMITIVETYPE type, UINT primitives, GLsizei* indexCount)
{
    // 64 bits wide, because the product can pass 32: 1431655766 triangles need 4294967298 indices,
    // which would wrap to 2 and slip through the checks that follow.
    std::uint64_t count = 0;
    GLenum mode = GL_NONE;
    switch (type)
    {
    case D3DPT_POINTLIST:
        mode = GL_POINTS;
        count = primitives;
        break;
    case D3DPT_LINELIST:
        mode = GL_LINES;
        count = 2ull * primitives;
        break;
    case D3DPT_LINESTRIP:
        mode = GL_LINE_STRIP;
        count = primitives + 1ull;
        break;
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        count = 3ull * primitives;
        break;
    case D3DPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        count = primitives + 2ull;
        break;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        count = primitives + 2ull;
        break;
    default:
        return GL_NONE;
    }
    // Zero primitives are refused here, since a strip of none would otherwise still ask for 2
    // vertices. The upper limit is the largest GLsizei.
    if (primitives == 0 || count > 0x7fffffffull)
        return GL_NONE;
    *indexCount = static_cast<GLsizei>(count);
    return mode;
}

// ===================================================================== the device

class Device final : public IDirect3DDevice9
{
public:
    // Setting the back pointer is what makes Alive() true for the objects that share this core. It
    // holds no reference, and the destructor clears it.
    explicit Device(std::shared_ptr<DeviceCore> core) : core_(std::move(core)) { core_->device = this; }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        // Read before the delete, because this device may hold the last reference to the core and
        // the tally.
        const ULONG live = core_->tally->live;
        if (left == 0)
            delete this;
        // Adds the live objects to the device's own references. A final release that returns 2
        // therefore means the device is gone but two objects made for it are still held; 0 means
        // nothing is left.
        return left + live;
    }

    HRESULT TestCooperativeLevel() override { return S_OK; }

    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override
    {
        if (!pCaps)
            return D3DERR_INVALIDCALL;
        FillCaps(core_->maxTextureSize, pCaps);
        return S_OK;
    }

    // Changes just the stored parameters and the viewport. Buffers, textures and bindings stay as
    // they are, and sizing the window is up to the caller.
    HRESULT Reset(D3DPRESENT_PARAMETERS* pParams) override
    {
        if (!pParams)
            return D3DERR_INVALIDCALL;
        if (core_->inScene)
            return D3DERR_INVALIDCALL;
        // Stored before the viewport is applied, because GLViewportY measures from the new back
        // buffer's height.
        core_->params = *pParams;
        core_->viewport = {0, 0, pParams->BackBufferWidth, pParams->BackBufferHeight, 0.0f, 1.0f};
        return ApplyViewport();
    }

    // The flag pairs BeginScene with EndScene and blocks Reset in between. The draw calls do not
    // look at it.
    HRESULT BeginScene() override
    {
        if (core_->inScene)
            return D3DERR_INVALIDCALL;
        core_->inScene = true;
        return S_OK;
    }
    HRESULT EndScene() override
    {
        if (!core_->inScene)
            return D3DERR_INVALIDCALL;
        core_->inScene = false;
        return S_OK;
    }

    // Clears the current viewport, not the whole back buffer. Lists of rectangles are not
    // supported and are refused, as is a call that names no buffer to clear.
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override
    {
        if (Count != 0 || pRects != nullptr)
            return D3DERR_INVALIDCALL;
        if ((Flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0 || Z < 0.0f || Z > 1.0f)
            return D3DERR_INVALIDCALL;
        // The clear must not depend on the masks and scissor left by others, nor change them.
        GLboolean colorMask[4];
        GLboolean depthMask = GL_TRUE;
        GLint stencilMask = 0, scissorBox[4];
        GLfloat clearColor[4];
        GLfloat clearDepth = 1.0f;
        GLint clearStencil = 0;
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearStencil);

        ClearGLErrors();
        GLbitfield mask = 0;
        if (Flags & D3DCLEAR_TARGET)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // D3DCOLOR is 0xAARRGGBB while GL wants r, g, b, a from 0 to 1. 0xFF336699 gives 0.2,
            // 0.4, 0.6 and an alpha of 1.
            glClearColor(static_cast<float>((Color >> 16) & 0xff) / 255.0f,
                         static_cast<float>((Color >> 8) & 0xff) / 255.0f,
                         static_cast<float>(Color & 0xff) / 255.0f,
                         static_cast<float>((Color >> 24) & 0xff) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (Flags & D3DCLEAR_ZBUFFER)
        {
            // glClear obeys the depth mask, so after a pass with depth writing off the clear would
            // leave the old depth in place.
            glDepthMask(GL_TRUE);
            glClearDepth(Z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (Flags & D3DCLEAR_STENCIL)
        {
            // Eight bits, the depth of the stencil part of D24S8; higher bits of the argument are
            // dropped.
            glStencilMask(0xff);
            glClearStencil(static_cast<GLint>(Stencil & 0xff));
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        const D3DVIEWPORT9& vp = core_->viewport;
        // glClear ignores the GL viewport but obeys the scissor box, so the viewport's rectangle
        // is set as the scissor to confine the clear to it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(vp.X), GLViewportY(), static_cast<GLsizei>(vp.Width),
                  static_cast<GLsizei>(vp.Height));
        glClear(mask);
        // Taken before the state is put back, so the result speaks for the clear alone. The
        // restoring below runs whether or not it failed.
        const HRESULT hr = TakeGLError();

        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        glDepthMask(depthMask);
        glStencilMask(static_cast<GLuint>(stencilMask));
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        // The test was switched on above, so it needs undoing only if it was off before.
        if (!scissor)
            glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        glClearDepth(clearDepth);
        glClearStencil(clearStencil);
        return hr;
    }

    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override
    {
        if (!pViewport || pViewport->MinZ < 0.0f || pViewport->MaxZ > 1.0f ||
            pViewport->MinZ > pViewport->MaxZ)
            return D3DERR_INVALIDCALL;
        // GL takes these as signed 32-bit values; anything larger would turn negative in the casts
        // of ApplyViewport and Clear.
        if (pViewport->Width > 0x7fffffffu || pViewport->Height > 0x7fffffffu || pViewport->X > 0x7fffffffu ||
            pViewport->Y > 0x7fffffffu)
            return D3DERR_INVALIDCALL;
        core_->viewport = *pViewport;
        return ApplyViewport();
    }
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override
    {
        if (!pViewport)
            return D3DERR_INVALIDCALL;
        *pViewport = core_->viewport;
        return S_OK;
    }

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override
    {
        // Sharing a resource between devices is not supported, so a caller that passes a handle is
        // refused instead of getting an unshared texture.
        if (!ppTexture || pSharedHandle)
            return D3DERR_INVALIDCALL;
        return CreateTextureObject(core_, Width, Height, Levels, Usage, Format, Pool, ppTexture);
    }
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override
    {
        if (!ppCubeTexture || pSharedHandle)
            return D3DERR_INVALIDCALL;
        return CreateCubeTextureObject(core_, EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture);
    }

    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override
    {
        if (!ppVertexBuffer || pSharedHandle)
            return D3DERR_INVALIDCALL;
        // Pool and FVF are only recorded for GetDesc. Of Usage, the dynamic bit also picks the GL
        // usage hint.
        const D3DVERTEXBUFFER_DESC desc{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage, Pool, Length, FVF};
        // MakeBuffer sets this to null before anything can fail, so the caller's pointer is null
        // whenever an error is returned from it.
        VertexBuffer* buffer = nullptr;
        const HRESULT hr = MakeBuffer(core_, Length, desc, &buffer);
        *ppVertexBuffer = buffer;
        return hr;
    }
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override
    {
        if (!ppIndexBuffer || pSharedHandle)
            return D3DERR_INVALIDCALL;
        *ppIndexBuffer = nullptr;
        if (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)
            return D3DERR_INVALIDCALL;
        const D3DINDEXBUFFER_DESC desc{Format, D3DRTYPE_INDEXBUFFER, Usage, Pool, Length};
        IndexBuffer* buffer = nullptr;
        const HRESULT hr = MakeBuffer(core_, Length, desc, &buffer);
        // The constructor leaves the format at 16 bits; without this a 32-bit buffer would be read
        // and drawn as twice as many 16-bit indices.
        if (buffer)
            buffer->SetFormat(Format);
        *ppIndexBuffer = buffer;
        return hr;
    }

    // Copies the elements up to and including the end marker, so the caller's array is not needed
    // afterwards.
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override
    {
        if (!ppDecl)
            return D3DERR_INVALIDCALL;
        *ppDecl = nullptr;
        if (!pVertexElements)
            return D3DERR_INVALIDCALL;
        std::vector<D3DVERTEXELEMENT9> elements;
        for (UINT i = 0;; ++i)
        {
            // The marker must turn up within this many entries, which stops the loop from running
            // on through memory when an array has none.
            if (i >= MAXD3DDECLLENGTH)
                return D3DERR_INVALIDCALL;
            const D3DVERTEXELEMENT9& e = pVertexElements[i];
            // Added before the marker test so that the marker is stored as well; GetDeclaration
            // and Count() rely on it being last.
            elements.push_back(e);
            if (e.Stream == 0xFF)
                break;
            AttribFormat format{};
            // Checking the stream number here lets CheckStreams and BindAttributes index the
            // stream array without testing again. A usage with no shader location is not refused;
            // drawing just skips it.
            if (e.Stream >= kMaxStreams || !DescribeDeclType(e.Type, &format) ||
                e.Method != D3DDECLMETHOD_DEFAULT)
                return D3DERR_INVALIDCALL;
        }
        *ppDecl = new (std::nothrow) VertexDeclaration(core_, std::move(elements));
        return *ppDecl ? S_OK : E_OUTOFMEMORY;
    }

    // Takes no reference, so the caller must keep the declaration alive for as long as it draws
    // with it. A null pointer unbinds the current one.
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override
    {
        core_->declaration = dynamic_cast<VertexDeclaration*>(pDecl);
        if (pDecl && !core_->declaration)
            return D3DERR_INVALIDCALL;
        return S_OK;
    }
    // Unlike the setter, this adds a reference for the caller. With nothing bound it gives a null
    // pointer and still S_OK.
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override
    {
        if (!ppDecl)
            return D3DERR_INVALIDCALL;
        *ppDecl = core_->declaration;
        if (*ppDecl)
            (*ppDecl)->AddRef();
        return S_OK;
    }
    // Keeps a plain pointer without a reference. Offset and stride are not judged here but at each
    // draw, when the declaration and the vertices needed are known.
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override
    {
        if (StreamNumber >= kMaxStreams)
            return D3DERR_INVALIDCALL;
        // The cast finds buffers that are not of this layer, which have no GL name to draw from. A
        // null argument is allowed and empties the stream.
        auto* buffer = dynamic_cast<VertexBuffer*>(pStreamData);
        if (pStreamData && !buffer)
            return D3DERR_INVALIDCALL;
        core_->streams[StreamNumber] = {buffer, OffsetInBytes, Stride};
        return S_OK;
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override
    {
        auto* buffer = dynamic_cast<IndexBuffer*>(pIndexData);
        if (pIndexData && !buffer)
            return D3DERR_INVALIDCALL;
        core_->indices = buffer;
        return S_OK;
    }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override
    {
        GLsizei count = 0;
        const GLenum mode = GLPrimitive(PrimitiveType, PrimitiveCount, &count);
        if (mode == GL_NONE)
            return D3DERR_INVALIDCALL;
        // The highest vertex the draw will fetch: a list of 2 triangles from vertex 10 reads 6
        // vertices, 10 to 15. Worked out in 64 bits so that a large start cannot wrap round to a
        // small number.
        const std::uint64_t lastVertex = std::uint64_t{StartVertex} + static_cast<std::uint64_t>(count) - 1;
        if (const HRESULT hr = CheckStreams(lastVertex); FAILED(hr))
            return hr;
        // Made before BindAttributes, which changes both bindings, so they are restored on the
        // error return as well.
        BufferBindingGuard guard;
        if (const HRESULT hr = BindAttributes(0); FAILED(hr))
            return hr;
        // The effect pass sends its current values here, after the checks, so a refused draw sends
        // nothing. GL errors raised in the hook are cleared below and do not count as the draw's
        // result.
        if (core_->beforeDraw)
            core_->beforeDraw();
        ClearGLErrors();
        glDrawArrays(mode, static_cast<GLint>(StartVertex), count);
        return TakeGLError();
    }

    // Draws from the bound index buffer. The caller's vertex range is not relied on; the largest
    // index is found in the buffer's own copy instead, so a wrong range cannot let a draw read
    // past a stream.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                 UINT NumVertices, UINT StartIndex, UINT PrimitiveCount) override
    {
        (void)MinVertexIndex;
        (void)NumVertices;
        IndexBuffer* indices = core_->indices;
        GLsizei count = 0;
        const GLenum mode = GLPrimitive(PrimitiveType, PrimitiveCount, &count);
        // With a negative base an index could land before the start of a stream. Refusing it means
        // just the upper end has to be checked.
        if (mode == GL_NONE || !indices || BaseVertexIndex < 0)
            return D3DERR_INVALIDCALL;
        const std::size_t available = indices->Size() / indices->IndexBytes();
        // Counted in indices, not bytes. A 12-byte buffer of 16-bit indices has 6, so one triangle
        // may start at index 3 but not at 4.
        if (StartIndex > available || static_cast<std::size_t>(count) > available - StartIndex)
            return D3DERR_INVALIDCALL;
        // Every index must name a vertex inside the streams: GL does not promise to check. The
        // whole buffer's largest index usually settles it; otherwise the drawn range is looked at.
        const std::uint64_t base = static_cast<UINT>(BaseVertexIndex);
        // If the whole buffer reaches vertex 500 but the drawn range stops at 99, a stream of 100
        // vertices fails the first check and passes the second. That second scan is repeated on
        // each such draw.
        if (FAILED(CheckStreams(base + indices->WholeMax())))
            if (const HRESULT hr =
                    CheckStreams(base + indices->MaxIndex(StartIndex, static_cast<std::size_t>(count)));
                FAILED(hr))
                return hr;
        BufferBindingGuard guard;
        if (const HRESULT hr = BindAttributes(indices->Name()); FAILED(hr))
            return hr;
        if (core_->beforeDraw)
            core_->beforeDraw();
        ClearGLErrors();
        // GL wants the start as a byte offset into the bound index buffer: index 6 of 16-bit
        // indices is byte 12. It adds the base after reading each index, so 16-bit indices can
        // reach vertices beyond 65535.
        glDrawElementsBaseVertex(
            mode, count, indices->IndexBytes() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(std::uintptr_t{StartIndex} * indices->IndexBytes()),
            BaseVertexIndex);
        return TakeGLError();
    }

    const std::shared_ptr<DeviceCore>& Core() const { return core_; }

    // Makes the GL objects and the drawing state of a new device; the first failure returns its code.
    HRESULT Initialise()
    {
        ClearGLErrors();
        glGenVertexArrays(1, &vertexArray_);
        // A core profile cannot draw without a vertex array object, so there is no point in going
        // on.
        if (vertexArray_ == 0)
            return D3DERR_OUTOFVIDEOMEMORY;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &core_->maxTextureSize);
        // Depth from 0 to 1 as the projection matrices make it; without clip control the near half
        // of GL's clip volume is used, which keeps the depth order.
        if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"))
            glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a second pass over the same geometry is drawn, and so is geometry
        // at the far plane after a clear to 1.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        // Clockwise triangles are the front, so culling GL_BACK drops the counter-clockwise ones.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        // What was made so far is not deleted here; the caller releases the device and the
        // destructor does it.
        if (const HRESULT hr = TakeGLError(); FAILED(hr))
            return hr;
        return ApplyViewport();
    }

private:
    // Private, so a device can end only through Release. It makes GL calls and therefore needs its
    // context current.
    ~Device() override
    {
        if (vertexArray_)
            glDeleteVertexArrays(1, &vertexArray_);
        // From here on Alive() is false, and objects that outlive the device skip their GL work.
        core_->device = nullptr;
        core_->declaration = nullptr;
        core_->indices = nullptr;
        for (auto& stream : core_->streams)
            stream = {};
        // The core may live on in other objects; dropping the hook frees whatever it captured.
        core_->beforeDraw = nullptr;
    }

    // Direct3D measures Y down from the top and GL up from the bottom. In a back buffer 600 high,
    // a viewport at Y 100 with height 200 has its lower edge at 300, which is GL's y.
    GLint GLViewportY() const
    {
        // Signed and 64 bits wide, because a viewport that reaches below the back buffer gives a
        // negative result: 600 - 500 - 200 is -100.
        const std::int64_t y =
            std::int64_t{core_->params.BackBufferHeight} - core_->viewport.Y - core_->viewport.Height;
        // Y and Height can each be close to 0x7fffffff, so their sum can take the result below
        // what a GLint holds.
        return static_cast<GLint>(std::max<std::int64_t>(y, -0x7fffffff));
    }

    HRESULT ApplyViewport()
    {
        const D3DVIEWPORT9& vp = core_->viewport;
        ClearGLErrors();
        glViewport(static_cast<GLint>(vp.X), GLViewportY(), static_cast<GLsizei>(vp.Width),
                   static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
        return TakeGLError();
    }

    // D3DERR_INVALIDCALL unless there is a declaration and every stream it reads holds lastVertex.
    HRESULT CheckStreams(std::uint64_t lastVertex) const
    {
        const VertexDeclaration* declaration = core_->declaration;
        if (!declaration)
            return D3DERR_INVALIDCALL;
        for (std::size_t i = 0; i < declaration->Count(); ++i)
        {
            const D3DVERTEXELEMENT9& e = declaration->Elements()[i];
            AttribFormat format{};
            // Must skip the same elements as BindAttributes. An element the shader cannot see
            // needs no stream behind it, while one that is bound without being checked could read
            // past its buffer.
            if (AttributeLocation(e.Usage, e.UsageIndex) < 0 || !DescribeDeclType(e.Type, &format))
                continue;
            const DeviceCore::Stream& stream = core_->streams[e.Stream];
            // GL takes a stride of 0 to mean tightly packed, not one vertex repeated, so it is
            // refused.
            if (!stream.buffer || stream.stride == 0)
                return D3DERR_INVALIDCALL;
            // The end of this element in the last vertex, not of the whole vertex. With stride 32,
            // last vertex 3 and a 12-byte element at offset 12, the end is 96 + 12 + 12 = 120, so
            // 120 bytes are enough although four full strides take 128.
            const std::uint64_t end =
                std::uint64_t{stream.offset} + lastVertex * stream.stride + e.Offset + format.bytes;
            if (end > stream.buffer->Size())
                return D3DERR_INVALIDCALL;
        }
        return S_OK;
    }

    // Points the attribute locations at the streams of the current declaration (checked by
    // CheckStreams), with our vertex array bound and indexBuffer as its indices.
    HRESULT BindAttributes(GLuint indexBuffer)
    {
        // The caller must hold a BufferBindingGuard, as the bindings are left changed, and must
        // have passed CheckStreams, as the declaration and the stream buffers are used here
        // without a null test.
        const VertexDeclaration* declaration = core_->declaration;
        glBindVertexArray(vertexArray_);
        ClearGLErrors();
        // The element array binding is stored in the bound vertex array, so ours has to be bound
        // first. Unindexed draws pass 0.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        unsigned enabled = 0;
        for (std::size_t i = 0; i < declaration->Count(); ++i)
        {
            const D3DVERTEXELEMENT9& e = declaration->Elements()[i];
            const int location = AttributeLocation(e.Usage, e.UsageIndex);
            AttribFormat format{};
            if (location < 0 || !DescribeDeclType(e.Type, &format))
                continue;
            const DeviceCore::Stream& stream = core_->streams[e.Stream];
            // glVertexAttribPointer records the buffer bound at the time of the call, so each
            // element binds its own stream first.
            glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->Name());
            const std::uintptr_t offset = std::uintptr_t{stream.offset} + e.Offset;
            glVertexAttribPointer(static_cast<GLuint>(location), format.size, format.type, format.normalized,
                                  static_cast<GLsizei>(stream.stride), reinterpret_cast<const void*>(offset));
            glEnableVertexAttribArray(static_cast<GLuint>(location));
            // One bit for each location in use, read by the loop below.
            enabled |= 1u << location;
        }
        // The vertex array remembers what earlier draws enabled. A location left on from another
        // declaration would still read its old buffer, which nobody has checked for this draw. GL
        // 3.3 promises at least these 16 locations.
        for (unsigned location = 0; location < 16; ++location)
            if (!(enabled & (1u << location)))
                glDisableVertexAttribArray(location);
        return TakeGLError();
    }

    std::shared_ptr<DeviceCore> core_;
    // Starts at 1, the reference handed to whoever creates the device.
    ULONG references_ = 1;
    GLuint vertexArray_ = 0;
};

} // namespace

// ===================================================================== public functions

std::shared_ptr<DeviceCore> CoreOf(IDirect3DDevice9* device)
{
    // Gives null for a null device as well as for one of another class, so the functions below
    // need no null test of their own.
    auto* ours = dynamic_cast<Device*>(device);
    return ours ? ours->Core() : nullptr;
}

// Moves the caller's bytes into the buffer as its system-memory copy, which saves the zero fill
// and the lock that CreateVertexBuffer would need.
HRESULT CreateFilledVertexBuffer(IDirect3DDevice9* device, std::vector<std::uint8_t> bytes, DWORD usage,
                                 DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    const auto core = CoreOf(device);
    // The descriptor holds the size in 32 bits, and a longer vector would be cut short in the
    // cast. An empty one is refused later, in MakeFilledBuffer.
    if (!core || bytes.size() > 0xFFFFFFFFu)
        return D3DERR_INVALIDCALL;
    const D3DVERTEXBUFFER_DESC desc{
        D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, static_cast<UINT>(bytes.size()), fvf};
    VertexBuffer* buffer = nullptr;
    const HRESULT hr = MakeFilledBuffer(core, std::move(bytes), desc, &buffer);
    *out = buffer;
    return hr;
}

HRESULT CreateFilledIndexBuffer(IDirect3DDevice9* device, std::vector<std::uint8_t> bytes, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    const auto core = CoreOf(device);
    if (!core || bytes.size() > 0xFFFFFFFFu || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const D3DINDEXBUFFER_DESC desc{format, D3DRTYPE_INDEXBUFFER, usage, pool,
                                   static_cast<UINT>(bytes.size())};
    IndexBuffer* buffer = nullptr;
    const HRESULT hr = MakeFilledBuffer(core, std::move(bytes), desc, &buffer);
    // Needed before the buffer is used, for the same reason as in CreateIndexBuffer.
    if (buffer)
        buffer->SetFormat(format);
    *out = buffer;
    return hr;
}

HRESULT CreateDeviceOnCurrentContext(const D3DPRESENT_PARAMETERS& params, IDirect3DDevice9** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // epoxy_gl_version needs a current context to ask; without one there is nothing to draw on.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
        return D3DERR_NOTAVAILABLE;
    auto core = std::make_shared<DeviceCore>();
    core->params = params;
    core->viewport = {0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
    // The core is shared with the device, and the constructor stores the way back from it.
    auto* device = new (std::nothrow) Device(core);
    if (!device)
        return E_OUTOFMEMORY;
    if (const HRESULT hr = device->Initialise(); FAILED(hr))
    {
        // Drops the only reference, so the destructor runs and deletes the vertex array if it was
        // made.
        device->Release();
        return hr;
    }
    *out = device;
    return S_OK;
}

// Answers from the current context without making a device or changing any state.
HRESULT GetCurrentContextCaps(D3DCAPS9* caps)
{
    if (!caps)
        return E_POINTER;
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
        return D3DERR_NOTAVAILABLE;
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    FillCaps(maxTextureSize, caps);
    return S_OK;
}

// Answers from the stored parameters, not from GL, so it reports what was asked for at creation or
// at the last Reset. An unknown format is reported as X8R8G8B8.
HRESULT GetBackBufferDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc)
{
    const auto core = CoreOf(device);
    if (!core || !desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format =
        core->params.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : core->params.BackBufferFormat;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = D3DUSAGE_RENDERTARGET;
    desc->Pool = D3DPOOL_DEFAULT;
    desc->MultiSampleType = core->params.MultiSampleType;
    desc->MultiSampleQuality = core->params.MultiSampleQuality;
    desc->Width = core->params.BackBufferWidth;
    desc->Height = core->params.BackBufferHeight;
    return S_OK;
}

// Gives tightly packed RGBA rows, top row first. On any error before the allocation the vector
// comes back empty.
HRESULT ReadBackBufferPixels(IDirect3DDevice9* device, UINT width, UINT height,
                             std::vector<std::uint8_t>& rgba)
{
    rgba.clear();
    const auto core = CoreOf(device);
    if (!core || width == 0 || height == 0 || width > core->params.BackBufferWidth ||
        height > core->params.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    try
    {
        rgba.resize(rowBytes * height);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    GLint readFramebuffer = 0;
    GLint packAlignment = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // The device draws into the window's own framebuffer; its rows are in memory bottom first.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The vector has no padding between rows. Under an alignment of 8 left by other code, a row 3
    // pixels wide would take 16 bytes instead of 12, and GL would write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    std::vector<std::uint8_t> row(rowBytes);
    // Swaps rows from the outside in to put the top row first: with 5 rows, 0 and 4 change places,
    // then 1 and 3, and row 2 stays. The height is at least 1, so the subtraction cannot wrap.
    for (std::size_t top = 0, bottom = height - 1u; top < bottom; ++top, --bottom)
    {
        std::uint8_t* upper = rgba.data() + top * rowBytes;
        std::uint8_t* lower = rgba.data() + bottom * rowBytes;
        std::copy_n(upper, rowBytes, row.data());
        std::copy_n(lower, rowBytes, upper);
        std::copy_n(row.data(), rowBytes, lower);
    }
    return S_OK;
}

HRESULT GetPresentParameters(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params)
{
    const auto core = CoreOf(device);
    if (!core || !params)
        return D3DERR_INVALIDCALL;
    *params = core->params;
    return S_OK;
}

// The shared pointer keeps the tally readable after the device and its core are gone, so a caller
// can take it first and look for leftover objects afterwards.
std::shared_ptr<LiveObjectTally> DeviceObjectTally(IDirect3DDevice9* device)
{
    const auto core = CoreOf(device);
    return core ? core->tally : nullptr;
}

// The device itself is not in the number, as it does not register with the tally. A device not
// made by this layer gives 0.
ULONG CountLiveDeviceObjects(IDirect3DDevice9* device)
{
    const auto core = CoreOf(device);
    return core ? core->tally->live : 0;
}

// 0 is never the name of a GL texture object, so it stands for a texture that has no storage here.
unsigned GLTextureName(IDirect3DBaseTexture9* texture)
{
    TextureStorage* storage = StorageOf(texture);
    return storage ? storage->GLName() : 0;
}

// Binds the buffers and draws, stopping at the first failure. They stay bound afterwards, and the
// vertex declaration and any stream other than 0 must already be set by the caller.
HRESULT DrawIndexedTriangles(IDirect3DDevice9* device, IDirect3DVertexBuffer9* vb, UINT stride,
                             IDirect3DIndexBuffer9* ib, INT baseVertex, UINT minVertex, UINT vertexCount,
                             UINT startIndex, UINT triangleCount)
{
    if (!device || !vb || !ib)
        return D3DERR_INVALIDCALL;
    HRESULT hr = device->SetStreamSource(0, vb, 0, stride);
    if (SUCCEEDED(hr))
        hr = device->SetIndices(ib);
    if (SUCCEEDED(hr))
        hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, minVertex, vertexCount, startIndex,
                                          triangleCount);
    return hr;
}

} // namespace platform
