// This file contains the device-side mesh: vertex layouts from flexible vertex formats and
// declarations, the mesh object over a vertex and an index buffer of the device, cloning into
// another layout, normal generation, the bounding sphere and D3DXLoadMeshFromXW with the buffers it
// hands out. A failed call releases whatever it had made and leaves its out-parameters null.
//
// Index:
//   [SECTION] Vertex layouts
//   [SECTION] The mesh object
//   [SECTION] Loading
//   [SECTION] Normals and bounding sphere
#include "platform/loading/d3dx_mesh.h"

#include "platform/core/debug_output.h"
#include "platform/core/text_conversion.h"
#include "platform/graphics/gl_device.h"
#include "platform/loading/model_file.h"
#include "platform/mesh/xmesh.h"
#include "platform/mesh/xmesh_geometry.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace platform
{
namespace
{

//-----------------------------------------------------------------------------
// [SECTION] Vertex layouts
//-----------------------------------------------------------------------------

UINT TypeSize(BYTE type)
{
    // The size doubles as a validity test: 0 means the type is unknown or D3DDECLTYPE_UNUSED.
    // ReadDeclaration refuses such elements, so the stride and copy arithmetic elsewhere can rely
    // on a real size.
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2:
        return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

// Relies on D3DDECLTYPE_FLOAT1 to D3DDECLTYPE_FLOAT4 being the values 0 to 3, the lowest of the
// enumeration. FvfFromDeclaration also uses such a type directly as an array index.
bool IsFloatType(BYTE type)
{
    return type <= D3DDECLTYPE_FLOAT4;
}

// Elements made here sit in stream 0 with the default method, the only stream ReadDeclaration
// accepts too.
D3DVERTEXELEMENT9 Element(WORD offset, BYTE type, BYTE usage, BYTE usageIndex = 0)
{
    return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

// The declaration of a flexible vertex format; false for formats with blend weights or bad bits.
bool DeclarationFromFvf(DWORD fvf, Declaration& out)
{
    // Elements are appended in the fixed order of flexible formats, with offset running along, so
    // there are no gaps. D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 gives offsets 0, 12 and 24 and a
    // 32-byte vertex. On a false return, out may hold the elements added so far.
    out.clear();
    WORD offset = 0;
    // The position kinds are values of one masked field, not independent bits, so they are
    // compared whole. The blend-weight kinds share bits with D3DFVF_XYZ and D3DFVF_XYZRHW and
    // would pass a plain bit test. A format with no position at all is let through.
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ)
    {
        out.push_back(Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION));
        offset += 12;
    }
    else if (position == D3DFVF_XYZRHW)
    {
        out.push_back(Element(offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT));
        offset += 16;
    }
    else if (position == D3DFVF_XYZW)
    {
        out.push_back(Element(offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION));
        offset += 16;
    }
    else if (position != 0)
        return false;
    if (fvf & D3DFVF_NORMAL)
    {
        out.push_back(Element(offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL));
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE)
    {
        out.push_back(Element(offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE));
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE)
    {
        out.push_back(Element(offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0));
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
    {
        out.push_back(Element(offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1));
        offset += 4;
    }
    // The count field can express up to 15 sets, but a format has at most 8, and the size bits
    // read below exist for those 8 only.
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8)
        return false;
    for (DWORD i = 0; i < sets; ++i)
    {
        // Two bits per set above bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static constexpr BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                           D3DDECLTYPE_FLOAT1};
        // For set 1 the shift is 18, so bits 18 and 19 choose its type; a value of 1 there gives
        // three floats and moves offset on by 12.
        const BYTE type = kTypes[(fvf >> (16 + 2 * i)) & 3];
        out.push_back(Element(offset, type, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i)));
        offset = static_cast<WORD>(offset + TypeSize(type));
    }
    // A format that describes nothing, such as 0, is refused, so a successful call yields at least
    // one element.
    return !out.empty();
}

// Order counts as well as content: two declarations with the same elements listed differently are
// not the same here. FvfFromDeclaration needs this strictness, since a flexible format fixes the
// order.
bool SameElements(const Declaration& a, const Declaration& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const auto& x, const auto& y)
                                              {
                                                  return x.Stream == y.Stream && x.Offset == y.Offset &&
                                                         x.Type == y.Type && x.Method == y.Method &&
                                                         x.Usage == y.Usage && x.UsageIndex == y.UsageIndex;
                                              });
}

// The flexible vertex format whose declaration is exactly `decl`, or 0.
DWORD FvfFromDeclaration(const Declaration& decl)
{
    // Works by guess and check. The loop collects the flags the elements suggest without looking
    // at their offsets, and the last line rebuilds the declaration from those flags and compares.
    // An element no flag can express ends the search with 0.
    DWORD fvf = 0;
    DWORD sets = 0;
    for (const D3DVERTEXELEMENT9& e : decl)
    {
        // Only usage and type are tested here, because wrong offsets, repeated elements or a
        // second normal are caught by the final comparison. Even a D3DFVF_XYZ and a D3DFVF_XYZRHW
        // position together are caught: their flags combine to a blend-weight kind, which
        // DeclarationFromFvf refuses.
        if (e.Usage == D3DDECLUSAGE_POSITION && e.Type == D3DDECLTYPE_FLOAT3)
            fvf |= D3DFVF_XYZ;
        else if (e.Usage == D3DDECLUSAGE_POSITION && e.Type == D3DDECLTYPE_FLOAT4)
            fvf |= D3DFVF_XYZW;
        else if (e.Usage == D3DDECLUSAGE_POSITIONT && e.Type == D3DDECLTYPE_FLOAT4)
            fvf |= D3DFVF_XYZRHW;
        else if (e.Usage == D3DDECLUSAGE_NORMAL && e.Type == D3DDECLTYPE_FLOAT3)
            fvf |= D3DFVF_NORMAL;
        else if (e.Usage == D3DDECLUSAGE_PSIZE && e.Type == D3DDECLTYPE_FLOAT1)
            fvf |= D3DFVF_PSIZE;
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.Type == D3DDECLTYPE_D3DCOLOR && e.UsageIndex < 2)
            fvf |= e.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR;
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex == sets && sets < 8 && IsFloatType(e.Type))
        {
            // The inverse of kTypes in DeclarationFromFvf; the two tables must change together. A
            // two-float set contributes 0 and a one-float set 3, shifted to that set's pair of
            // bits.
            static constexpr DWORD kSizeBits[4] = {3, 0, 1, 2}; // FLOAT1..FLOAT4
            fvf |= kSizeBits[e.Type] << (16 + 2 * sets);
            ++sets;
        }
        else
            return 0;
    }
    fvf |= sets << D3DFVF_TEXCOUNT_SHIFT;
    Declaration check;
    // A position at 0 followed by a normal at 16 suggests D3DFVF_XYZ | D3DFVF_NORMAL, but the
    // rebuilt normal lies at 12, so the answer is 0. Without this check a padded layout would be
    // reported as a tightly packed format.
    return DeclarationFromFvf(fvf, check) && SameElements(check, decl) ? fvf : 0;
}

// Reads a declaration up to its end marker; false for one that is too long, uses other streams,
// has elements of unknown type or overlapping the vertex end.
bool ReadDeclaration(const D3DVERTEXELEMENT9* elements, Declaration& out, UINT& stride)
{
    out.clear();
    stride = 0;
    if (!elements)
        return false;
    // The end marker has to turn up within the first MAXD3DDECLLENGTH entries. The bound stops the
    // read on an array without a marker, and keeps an accepted declaration small enough for
    // GetDeclaration to return it with its marker.
    for (UINT i = 0; i < MAXD3DDECLLENGTH; ++i)
    {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF)
            return !out.empty() && stride > 0;
        if (e.Stream != 0 || TypeSize(e.Type) == 0)
            return false;
        // The stride is the farthest end of any element, so elements may come in any order and
        // leave gaps. A FLOAT3 at 0 and a FLOAT2 at 16 give 24.
        stride = std::max<UINT>(stride, e.Offset + TypeSize(e.Type));
        out.push_back(e);
    }
    return false;
}

// The first match wins. The result points into decl, so it is valid only while that vector is
// neither changed nor destroyed.
const D3DVERTEXELEMENT9* FindElement(const Declaration& decl, BYTE usage, BYTE usageIndex)
{
    for (const D3DVERTEXELEMENT9& e : decl)
        if (e.Usage == usage && e.UsageIndex == usageIndex)
            return &e;
    return nullptr;
}

// Copies every vertex from one layout to another; see ID3DXMesh::CloneMesh.
void ConvertVertices(const std::uint8_t* src, const Declaration& srcDecl, UINT srcStride, std::uint8_t* dst,
                     const Declaration& dstDecl, UINT dstStride, UINT count)
{
    // Clearing first gives a defined value to whatever the loop leaves alone: gaps between
    // elements, elements the source lacks, types that cannot be converted, and the extra
    // components of a widened float element.
    std::memset(dst, 0, std::size_t{dstStride} * count);
    for (const D3DVERTEXELEMENT9& d : dstDecl)
    {
        const D3DVERTEXELEMENT9* s = FindElement(srcDecl, d.Usage, d.UsageIndex);
        if (!s)
            continue;
        // Equal types are copied whole; float types of different width share their leading
        // components. From FLOAT2 to FLOAT3 copies 8 bytes and leaves the third component 0, and
        // from FLOAT4 to FLOAT2 drops the last two. Any other pair, such as FLOAT4 to D3DCOLOR,
        // copies nothing.
        UINT bytes = 0;
        if (s->Type == d.Type)
            bytes = TypeSize(d.Type);
        else if (IsFloatType(s->Type) && IsFloatType(d.Type))
            bytes = std::min(TypeSize(s->Type), TypeSize(d.Type));
        if (bytes == 0)
            continue;
        // memcpy is used because a declaration may place an element at any byte offset, so the
        // addresses need not be aligned for float access.
        for (UINT v = 0; v < count; ++v)
            std::memcpy(dst + std::size_t{v} * dstStride + d.Offset,
                        src + std::size_t{v} * srcStride + s->Offset, bytes);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] The mesh object
//-----------------------------------------------------------------------------

class Mesh final : public Counted<ID3DXMesh>
{
public:
    // Makes the mesh and its device buffers from `data` and the vertex bytes.
    static HRESULT Create(IDirect3DDevice9* device, DWORD options, MeshData data,
                          std::vector<std::uint8_t> vertices, ID3DXMesh** out)
    {
        *out = nullptr;
        // GetNumFaces reports the face count as a DWORD, so the number of index triples has to fit
        // 32 bits.
        if (!device || data.indices.size() / 3 > 0xFFFFFFFFu)
            return D3DERR_INVALIDCALL;
        // With exactly 0x10000 vertices the highest index is 0xFFFF, which still fits 16 bits; one
        // vertex more forces 32-bit indices. The option is then set even if the caller did not
        // ask, so that GetOptions and later clones see the real width.
        const bool wide = data.vertexCount > 0x10000 || (options & D3DXMESH_32BIT);
        if (wide)
            options |= D3DXMESH_32BIT;
        // Each of these options combines a vertex buffer bit and an index buffer bit. Comparing
        // with the whole mask means that an option set for one buffer only does not count, since a
        // single pool serves both buffers here.
        const D3DPOOL pool = (options & D3DXMESH_SYSTEMMEM) == D3DXMESH_SYSTEMMEM ? D3DPOOL_SYSTEMMEM
                             : (options & D3DXMESH_MANAGED) == D3DXMESH_MANAGED   ? D3DPOOL_MANAGED
                                                                                  : D3DPOOL_DEFAULT;
        // Sizes are computed in size_t and checked before use, because the device's buffer sizes
        // are 32-bit. An empty mesh is refused, as is a vertex array whose length disagrees with
        // stride times vertexCount; that keeps later reads by stride inside the buffer.
        const std::size_t vertexBytes = std::size_t{data.stride} * data.vertexCount;
        const std::size_t indexBytes = data.indices.size() * (wide ? 4 : 2);
        if (vertexBytes > 0xFFFFFFFFu || indexBytes > 0xFFFFFFFFu || vertexBytes == 0 || indexBytes == 0 ||
            vertices.size() != vertexBytes)
            return D3DERR_INVALIDCALL;

        // The buffers are made full: the vertices become the vertex buffer's own copy, and the
        // indices are written once in the buffer's width.
        std::vector<std::uint8_t> indexData;
        try
        {
            indexData.resize(indexBytes);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        // The narrowing relies on each index being below vertexCount, which is at most 0x10000 on
        // this branch, so no bits are lost.
        if (wide)
            std::memcpy(indexData.data(), data.indices.data(), indexBytes);
        else
            for (std::size_t i = 0; i < data.indices.size(); ++i)
            {
                const auto narrow = static_cast<std::uint16_t>(data.indices[i]);
                std::memcpy(indexData.data() + i * 2, &narrow, 2);
            }
        // The mesh starts with one reference, which becomes the caller's. It is made before its
        // buffers so that a single Release can undo a partial build: the destructor skips a buffer
        // that is still null.
        Mesh* mesh = new (std::nothrow) Mesh(DeviceObjectTally(device));
        if (!mesh)
            return E_OUTOFMEMORY;
        // The format is worked out from data here, before data is moved into the mesh further
        // down; after that move it has to be read from mesh->data_.
        HRESULT hr = CreateFilledVertexBuffer(device, std::move(vertices), 0,
                                              FvfFromDeclaration(data.declaration), pool, &mesh->vb_);
        if (SUCCEEDED(hr))
            hr = CreateFilledIndexBuffer(device, std::move(indexData), 0,
                                         wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, pool, &mesh->ib_);
        if (FAILED(hr))
        {
            mesh->Release();
            return hr;
        }
        mesh->options_ = options;
        mesh->data_ = std::move(data);
        mesh->fvf_ = FvfFromDeclaration(mesh->data_.declaration);
        // Needs data_ in place, since it reads the attributes and indices from there.
        mesh->BuildAttributeTable();
        *out = mesh;
        return S_OK;
    }

    // The faces' corner indices, 3 per face, for normal generation.
    const std::vector<std::uint32_t>& Indices() const { return data_.indices; }
    // Lets D3DXComputeNormals look up offsets without copying the declaration; the reference lasts
    // as long as the mesh.
    const Declaration& Elements() const { return data_.declaration; }

    HRESULT DrawSubset(DWORD attribId) override
    {
        // Faces need not be sorted by attribute, so one attribute can own several ranges and each
        // is drawn in turn. An attribute no face uses draws nothing and returns S_OK. The first
        // failing draw ends the loop.
        HRESULT hr = S_OK;
        for (const D3DXATTRIBUTERANGE& range : table_)
        {
            if (range.AttribId != attribId || range.FaceCount == 0)
                continue;
            IDirect3DDevice9* device = nullptr;
            hr = vb_->GetDevice(&device);
            if (FAILED(hr))
                return hr;
            // FaceStart counts faces and the draw wants an index position, so a range starting at
            // face 10 begins at index 30. The indices are absolute, hence the base vertex of 0.
            hr = DrawIndexedTriangles(device, vb_, data_.stride, ib_, 0, range.VertexStart, range.VertexCount,
                                      range.FaceStart * 3, range.FaceCount);
            // GetDevice added a reference, so it is dropped before the draw's result is looked at;
            // an early return above this line would keep the device alive.
            device->Release();
            if (FAILED(hr))
                return hr;
        }
        return hr;
    }

    // Faces are counted by their attributes, one per face, and data_.indices holds three entries
    // for each of them. Code that walks the faces relies on the two vectors staying in that
    // proportion.
    DWORD GetNumFaces() override { return static_cast<DWORD>(data_.attributes.size()); }
    DWORD GetNumVertices() override { return data_.vertexCount; }
    DWORD GetFVF() override { return fvf_; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override
    {
        if (!declaration)
            return D3DERR_INVALIDCALL;
        // The caller's array needs room for the elements and the end marker. That holds for both
        // sources of a declaration: ReadDeclaration limits the length, and a flexible format
        // yields at most 13 elements.
        std::copy(data_.declaration.begin(), data_.declaration.end(), declaration);
        declaration[data_.declaration.size()] = D3DDECL_END();
        return S_OK;
    }
    DWORD GetNumBytesPerVertex() override { return data_.stride; }
    DWORD GetOptions() override { return options_; }
    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        // The mesh stores no device pointer of its own and asks its vertex buffer. The caller
        // receives a reference and must release it.
        return vb_->GetDevice(device);
    }

    HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                      ID3DXMesh** clone) override
    {
        if (!clone)
            return D3DERR_INVALIDCALL;
        *clone = nullptr;
        MeshData data;
        // ReadDeclaration fills in the stride as well; vertex count, indices and attributes are
        // left for CloneInto.
        if (!device || !ReadDeclaration(declaration, data.declaration, data.stride))
            return D3DERR_INVALIDCALL;
        return CloneInto(options, device, std::move(data), clone);
    }

    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) override
    {
        if (!clone)
            return D3DERR_INVALIDCALL;
        *clone = nullptr;
        MeshData data;
        if (!device || !DeclarationFromFvf(fvf, data.declaration))
            return D3DERR_INVALIDCALL;
        // DeclarationFromFvf gives no stride, so it is taken from the farthest element end:
        // D3DFVF_XYZ | D3DFVF_TEX1 ends at 12 + 8 = 20.
        for (const D3DVERTEXELEMENT9& e : data.declaration)
            data.stride = std::max<UINT>(data.stride, e.Offset + TypeSize(e.Type));
        return CloneInto(options, device, std::move(data), clone);
    }

    HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        *data = nullptr;
        // Offset 0 with size 0 locks the whole buffer. A successful call must be paired with
        // UnlockVertexBuffer.
        return vb_->Lock(0, 0, data, flags);
    }
    HRESULT UnlockVertexBuffer() override { return vb_->Unlock(); }

    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override
    {
        if (!size)
            return D3DERR_INVALIDCALL;
        // With a null table only the count is returned, so a caller can ask for the size,
        // allocate, and call again. The incoming value of size is not read as a capacity: the
        // table must have room for every range.
        if (table)
            std::copy(table_.begin(), table_.end(), table);
        *size = static_cast<DWORD>(table_.size());
        return S_OK;
    }

    HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) override
    {
        // Only exact matching of positions is offered, so any epsilon other than 0 is refused, and
        // the positions must be three floats because PositionView reads them that way. The
        // caller's array needs three entries per face.
        const D3DVERTEXELEMENT9* position = FindElement(data_.declaration, D3DDECLUSAGE_POSITION, 0);
        if (epsilon != 0.0f || !adjacency || !position || position->Type != D3DDECLTYPE_FLOAT3)
            return D3DERR_INVALIDCALL;
        void* bits = nullptr;
        HRESULT hr = LockVertexBuffer(D3DLOCK_READONLY, &bits);
        if (FAILED(hr))
            return hr;
        const PositionView view{static_cast<const unsigned char*>(bits) + position->Offset, data_.stride,
                                data_.vertexCount};
        // The exception is caught here so that control still reaches the unlock below; letting it
        // pass would leave the vertex buffer locked.
        try
        {
            ComputeAdjacency(view, data_.indices.data(), GetNumFaces(), adjacency);
        }
        catch (const std::bad_alloc&)
        {
            hr = E_OUTOFMEMORY;
        }
        const HRESULT unlocked = UnlockVertexBuffer();
        // An error of the computation takes precedence over one from unlocking.
        return FAILED(hr) ? hr : unlocked;
    }

private:
    using Counted::Counted;
    // Reached through the last Release. Either buffer may still be null when Create gave up half
    // way, which SafeRelease allows for.
    ~Mesh() override
    {
        SafeRelease(vb_);
        SafeRelease(ib_);
    }

    HRESULT CloneInto(DWORD options, IDirect3DDevice9* device, MeshData data, ID3DXMesh** clone)
    {
        // On entry data holds only the new declaration and stride; everything else comes from this
        // mesh. All allocation is done before the lock, so running out of memory returns with
        // nothing to unlock. The size uses data_.vertexCount because data.vertexCount is not set
        // until later.
        std::vector<std::uint8_t> vertices;
        void* source = nullptr;
        try
        {
            vertices.resize(std::size_t{data.stride} * data_.vertexCount);
            data.indices = data_.indices;
            data.attributes = data_.attributes;
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = vb_->Lock(0, 0, &source, D3DLOCK_READONLY);
        if (FAILED(hr))
            return hr;
        ConvertVertices(static_cast<const std::uint8_t*>(source), data_.declaration, data_.stride,
                        vertices.data(), data.declaration, data.stride, data_.vertexCount);
        // The source is unlocked as soon as its bytes are converted; Create works from the
        // separate vertices copy.
        vb_->Unlock();
        data.vertexCount = data_.vertexCount;
        // The clone keeps 32-bit indices when this mesh has them.
        return Create(device, options | (options_ & D3DXMESH_32BIT), std::move(data), std::move(vertices),
                      clone);
    }

    // One range per run of faces with the same attribute, with the vertices those faces use.
    void BuildAttributeTable()
    {
        // Attributes 0, 0, 1, 0 give three ranges: attribute 0 from face 0 with two faces,
        // attribute 1 from face 2 with one, and attribute 0 again from face 3 with one. Runs are
        // not merged, because a range has to be contiguous in the index buffer.
        table_.clear();
        const DWORD faces = GetNumFaces();
        for (DWORD f = 0; f < faces;)
        {
            D3DXATTRIBUTERANGE range{data_.attributes[f], f, 0, 0, 0};
            // Starting values that any real index replaces. The inner loop takes at least one
            // face, the one that opened the range, so both are set from indices before they are
            // used.
            std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
            while (f < faces && data_.attributes[f] == range.AttribId)
            {
                for (int c = 0; c < 3; ++c)
                {
                    lo = std::min(lo, data_.indices[std::size_t{f} * 3 + c]);
                    hi = std::max(hi, data_.indices[std::size_t{f} * 3 + c]);
                }
                ++f;
                ++range.FaceCount;
            }
            range.VertexStart = lo;
            // The span runs from the lowest to the highest vertex used, including unused ones
            // between. Faces using vertices 4, 5 and 9 give VertexStart 4 and VertexCount 6.
            range.VertexCount = hi - lo + 1;
            table_.push_back(range);
        }
    }

    IDirect3DVertexBuffer9* vb_ = nullptr;
    IDirect3DIndexBuffer9* ib_ = nullptr;
    MeshData data_;
    DWORD options_ = 0;
    DWORD fvf_ = 0;
    std::vector<D3DXATTRIBUTERANGE> table_;
};

//-----------------------------------------------------------------------------
// [SECTION] Loading
//-----------------------------------------------------------------------------

// Interleaves the CPU mesh into its vertex format: position, normal, diffuse, one texture set.
void Interleave(const XMesh& cpu, std::vector<std::uint8_t>& bytes, MeshData& data)
{
    // The stride sum and the copy order in the loop below must agree with the layout
    // DeclarationFromFvf derives from these flags. With everything present the offsets are 0, 12,
    // 24 and 28 and the stride is 36.
    const DWORD fvf = D3DFVF_XYZ | (cpu.hasNormals ? D3DFVF_NORMAL : 0) |
                      (cpu.hasColors ? D3DFVF_DIFFUSE : 0) | (cpu.hasTexCoords ? D3DFVF_TEX1 : 0);
    DeclarationFromFvf(fvf, data.declaration);
    data.stride = 12 + (cpu.hasNormals ? 12 : 0) + (cpu.hasColors ? 4 : 0) + (cpu.hasTexCoords ? 8 : 0);
    data.vertexCount = cpu.VertexCount();
    bytes.resize(std::size_t{data.stride} * data.vertexCount);
    std::uint8_t* out = bytes.data();
    for (std::uint32_t v = 0; v < data.vertexCount; ++v)
    {
        std::memcpy(out, &cpu.positions[std::size_t{v} * 3], 12);
        out += 12;
        if (cpu.hasNormals)
        {
            std::memcpy(out, &cpu.normals[std::size_t{v} * 3], 12);
            out += 12;
        }
        if (cpu.hasColors)
        {
            std::memcpy(out, &cpu.colors[v], 4);
            out += 4;
        }
        if (cpu.hasTexCoords)
        {
            std::memcpy(out, &cpu.texCoords[std::size_t{v} * 2], 8);
            out += 8;
        }
    }
}

// Alpha is passed separately because only the diffuse colour of a material brings its own;
// specular and emissive are given 1.
D3DCOLORVALUE Color(const float* rgb, float alpha)
{
    return D3DCOLORVALUE{rgb[0], rgb[1], rgb[2], alpha};
}

// Room for a text and its NUL, counted against the 32-bit size of a buffer.
void AddBytes(std::size_t& total, std::size_t bytes, std::size_t alignment = 1)
{
    // Rounds total up to the alignment before adding: 21 with alignment 8 becomes 24 plus the
    // bytes. The default alignment of 1 adds no padding.
    total = (total + alignment - 1) / alignment * alignment + bytes;
}

HRESULT MakeMaterialBuffer(const std::vector<XMaterial>& materials, LPD3DXBUFFER* out)
{
    // Two passes over the materials: the first sums the size, the second fills one buffer with all
    // records followed by the texture names. The names live in the same buffer the records point
    // into, so the pointers hold as long as the caller keeps the buffer and nothing else has to be
    // freed.
    std::size_t total = materials.size() * sizeof(D3DXMATERIAL);
    for (const XMaterial& m : materials)
        if (m.hasTexture)
            AddBytes(total, m.textureFilename.size() + 1);
    if (total > 0xFFFFFFFFu)
        return E_OUTOFMEMORY;
    HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(total), out);
    if (FAILED(hr))
        return hr;
    auto* base = static_cast<std::uint8_t*>((*out)->GetBufferPointer());
    auto* records = reinterpret_cast<D3DXMATERIAL*>(base);
    // Names start right behind the last record. Both passes must count the same bytes, name plus
    // NUL for materials with a texture only, or the writes would run past the allocation.
    std::size_t at = materials.size() * sizeof(D3DXMATERIAL);
    for (std::size_t i = 0; i < materials.size(); ++i)
    {
        const XMaterial& m = materials[i];
        D3DXMATERIAL& r = records[i];
        r.MatD3D.Diffuse = Color(m.diffuse, m.diffuse[3]);
        r.MatD3D.Ambient = D3DCOLORVALUE{0, 0, 0, 0};
        r.MatD3D.Specular = Color(m.specular, 1.0f);
        r.MatD3D.Emissive = Color(m.emissive, 1.0f);
        r.MatD3D.Power = m.power;
        r.pTextureFilename = nullptr;
        if (m.hasTexture)
        {
            r.pTextureFilename = reinterpret_cast<LPSTR>(base + at);
            std::memcpy(base + at, m.textureFilename.c_str(), m.textureFilename.size() + 1);
            at += m.textureFilename.size() + 1;
        }
    }
    return S_OK;
}

HRESULT MakeEffectBuffer(const std::vector<XMaterial>& materials, LPD3DXBUFFER* out)
{
    // Records first, then every default record, then the texts and values each aligned to 8 bytes.
    std::size_t defaults = 0;
    // The number of default records is needed up front, because they form one array between the
    // instance records and the texts.
    for (const XMaterial& m : materials)
        defaults += m.defaults.size();
    const std::size_t recordBytes = materials.size() * sizeof(D3DXEFFECTINSTANCE);
    std::size_t total = recordBytes + defaults * sizeof(D3DXEFFECTDEFAULT);
    for (const XMaterial& m : materials)
    {
        if (m.hasEffect)
            AddBytes(total, m.effectFilename.size() + 1, 8);
        for (const XEffectDefault& d : m.defaults)
        {
            AddBytes(total, d.name.size() + 1, 8);
            AddBytes(total, d.bytes.size(), 8);
        }
    }
    if (total > 0xFFFFFFFFu)
        return E_OUTOFMEMORY;
    // Without materials the total is 0; at least one byte is requested so that there is still a
    // buffer to hand out.
    HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(std::max<std::size_t>(total, 1)), out);
    if (FAILED(hr))
        return hr;
    auto* base = static_cast<std::uint8_t*>((*out)->GetBufferPointer());
    auto* records = reinterpret_cast<D3DXEFFECTINSTANCE*>(base);
    auto* defaultRecords = reinterpret_cast<D3DXEFFECTDEFAULT*>(base + recordBytes);
    std::size_t at = recordBytes + defaults * sizeof(D3DXEFFECTDEFAULT);
    // Repeats the arithmetic of AddBytes with alignment 8, so an at of 45 moves to 48 before the
    // copy. The calls below must come in the order of the sizing pass (effect name, then name and
    // value of each default), since the padding depends on that order.
    auto place = [&](const void* bytes, std::size_t size)
    {
        at = (at + 7) / 8 * 8;
        void* where = base + at;
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // size 0. An empty value still gets an address in the buffer, with NumBytes 0.
        if (size > 0)
            std::memcpy(where, bytes, size);
        at += size;
        return where;
    };
    // Counts default records across all materials. Each material's defaults are consecutive, so a
    // start pointer and NumDefaults describe them: if the first material has two, the second
    // starts at record 2.
    std::size_t next = 0;
    for (std::size_t i = 0; i < materials.size(); ++i)
    {
        const XMaterial& m = materials[i];
        D3DXEFFECTINSTANCE& r = records[i];
        r.pEffectFilename =
            m.hasEffect ? static_cast<LPSTR>(place(m.effectFilename.c_str(), m.effectFilename.size() + 1))
                        : nullptr;
        r.NumDefaults = static_cast<DWORD>(m.defaults.size());
        r.pDefaults = m.defaults.empty() ? nullptr : defaultRecords + next;
        for (const XEffectDefault& d : m.defaults)
        {
            D3DXEFFECTDEFAULT& e = defaultRecords[next++];
            e.pParamName = static_cast<LPSTR>(place(d.name.c_str(), d.name.size() + 1));
            e.Type = static_cast<D3DXEFFECTDEFAULTTYPE>(d.type);
            e.NumBytes = static_cast<DWORD>(d.bytes.size());
            e.pValue = place(d.bytes.data(), d.bytes.size());
        }
    }
    return S_OK;
}

HRESULT MakeAdjacencyBuffer(const std::vector<std::uint32_t>& adjacency, LPD3DXBUFFER* out)
{
    // The byte count must fit the DWORD that D3DXCreateBuffer takes; the entries are copied
    // unchanged, four bytes each.
    if (adjacency.size() * 4 > 0xFFFFFFFFu)
        return E_OUTOFMEMORY;
    HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(adjacency.size() * 4), out);
    if (SUCCEEDED(hr))
        std::memcpy((*out)->GetBufferPointer(), adjacency.data(), adjacency.size() * 4);
    return hr;
}

// The code the framework is given for a failure of the model; the kind itself travels beside it.
HRESULT FailureCode(FailureKind kind)
{
    // Several kinds share a code: a model that is too large is reported as out of memory, and
    // whatever has no case of its own counts as invalid data. Callers who need the distinction
    // read the failure's kind.
    switch (kind)
    {
    case FailureKind::NotFound:
        return E_FILE_NOT_FOUND;
    case FailureKind::Unreadable:
        return E_ACCESSDENIED;
    case FailureKind::TooLarge:
    case FailureKind::OutOfMemory:
        return E_OUTOFMEMORY;
    default:
        return D3DXERR_INVALIDDATA;
    }
}

// Sets the prepared mesh's failure, keeping the format its name says.
void SetFailure(PreparedMesh& prepared, FailureKind kind, std::string reason)
{
    // The right side is built completely before the assignment, so reading the old format there is
    // sound.
    prepared.failure = {kind, prepared.failure.format, std::move(reason)};
}

// Makes the device mesh and the buffers a load hands out from the prepared data.
HRESULT CreateFromPrepared(PreparedMesh& prepared, DWORD options, IDirect3DDevice9* device,
                           LPD3DXBUFFER* adjacency, LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                           DWORD* numMaterials, LPD3DXMESH* mesh)
{
    // A failed preparation returns its own code and leaves the reason recorded then untouched.
    if (FAILED(prepared.result))
        return prepared.result;
    if (adjacency && !prepared.withAdjacency)
    {
        // The prepared mesh stays as it is, for a call that asks no adjacency of it.
        SetFailure(prepared, FailureKind::None, "the mesh was prepared without its adjacency");
        return D3DERR_INVALIDCALL;
    }
    // Moves the geometry out, so a prepared mesh can become a device mesh only once. A second
    // attempt brings an empty vertex array, which Create refuses. The materials and adjacency are
    // read from prepared.cpu and stay there.
    HRESULT hr = Mesh::Create(device, options, std::move(prepared.data), std::move(prepared.vertices), mesh);
    prepared.vertices = {};
    if (SUCCEEDED(hr) && adjacency)
        hr = MakeAdjacencyBuffer(prepared.cpu.adjacency, adjacency);
    if (SUCCEEDED(hr) && materials)
        hr = MakeMaterialBuffer(prepared.cpu.materials, materials);
    if (SUCCEEDED(hr) && effectInstances)
        hr = MakeEffectBuffer(prepared.cpu.materials, effectInstances);
    // The code is stored in prepared.result so that a later call fails at once instead of using
    // the spent data. The mesh and buffers made so far are not released here; CreatePreparedMesh
    // does that through the out-parameters.
    if (FAILED(hr))
    {
        prepared.result = hr;
        SetFailure(prepared, FailureKind::OutOfMemory, "the device could not hold the mesh");
        return hr;
    }
    if (numMaterials)
        *numMaterials = static_cast<DWORD>(prepared.cpu.materials.size());
    return S_OK;
}

} // namespace

void ReportMeshLoadFailure(const std::string& path, const std::string& reason)
{
    OutputDebugStringA(("D3DXLoadMeshFromX: " + path + ": " + reason + "\n").c_str());
}

PreparedMesh PrepareMeshFromX(const std::string& path, bool withAdjacency)
{
    // Does the part of a load that needs no device: read, interleave, and leave the result for
    // CreatePreparedMesh. Errors are returned inside the value, in result and failure, not thrown
    // for lack of memory.
    PreparedMesh prepared;
    prepared.withAdjacency = withAdjacency;
    // Set before loading so that the format is known even when the load fails; SetFailure
    // preserves it afterwards.
    prepared.failure.format = ModelFileFormatOf(path);
    try
    {
        if (!LoadModelFile(path, prepared.cpu, prepared.failure, withAdjacency))
        {
            prepared.result = FailureCode(prepared.failure.kind);
            return prepared;
        }
        // Has to run before the arrays below are emptied, as it reads positions, normals, colours
        // and texture coordinates from cpu. The indices are then swapped over, not copied.
        Interleave(prepared.cpu, prepared.vertices, prepared.data);
        prepared.data.attributes.assign(prepared.cpu.attributes.begin(), prepared.cpu.attributes.end());
        prepared.data.indices.swap(prepared.cpu.indices);
        // The CPU copies are no longer needed once interleaved; free them before the device copies exist.
        prepared.cpu.positions = {};
        prepared.cpu.normals = {};
        prepared.cpu.texCoords = {};
        prepared.cpu.colors = {};
        prepared.cpu.attributes = {};
        // What remains in cpu is what CreateFromPrepared still reads: the materials and, if asked
        // for, the adjacency.
        prepared.result = S_OK;
    }
    catch (const std::bad_alloc&)
    {
        // Starting over drops half-filled arrays, so a failed value carries no partial mesh. The
        // format is lost with them and is worked out again from the path.
        prepared = PreparedMesh{};
        prepared.failure = {FailureKind::OutOfMemory, ModelFileFormatOf(path), "out of memory"};
        prepared.result = E_OUTOFMEMORY;
    }
    return prepared;
}

HRESULT PrepareMeshInLayout(PreparedMesh& prepared, const D3DVERTEXELEMENT9* layout)
{
    // An optional step between PrepareMeshFromX and CreatePreparedMesh. It rewrites the vertices
    // to the caller's layout in memory, and adds normals when the layout has room for them and the
    // file had none.
    if (FAILED(prepared.result))
        return prepared.result;
    Declaration declaration;
    UINT stride = 0;
    // Kept aside because the failure branches replace the whole of prepared, including the format.
    const ModelFileFormat format = prepared.failure.format;
    if (!ReadDeclaration(layout, declaration, stride))
    {
        prepared = PreparedMesh{};
        prepared.failure = {FailureKind::None, format, "the vertex layout is not one a mesh can have"};
        prepared.result = D3DERR_INVALIDCALL;
        return prepared.result;
    }
    try
    {
        MeshData& data = prepared.data;
        // Conversion goes to a new array, and prepared is changed only once that has succeeded.
        std::vector<std::uint8_t> converted(std::size_t{stride} * data.vertexCount);
        ConvertVertices(prepared.vertices.data(), data.declaration, data.stride, converted.data(),
                        declaration, stride, data.vertexCount);
        // Must be taken before the declaration is replaced below: it records the layout the file
        // came with, and the test for missing normals further down depends on it.
        prepared.fileFvf = FvfFromDeclaration(data.declaration);
        prepared.vertices.swap(converted);
        data.declaration = std::move(declaration);
        data.stride = stride;
    }
    catch (const std::bad_alloc&)
    {
        prepared = PreparedMesh{};
        prepared.failure = {FailureKind::OutOfMemory, format, "out of memory"};
        prepared.result = E_OUTOFMEMORY;
        return prepared.result;
    }
    // Looked up in prepared.data because the local declaration has been moved from. The pointers
    // stay good as the declaration is not changed again in this function.
    const D3DVERTEXELEMENT9* position = FindElement(prepared.data.declaration, D3DDECLUSAGE_POSITION, 0);
    const D3DVERTEXELEMENT9* normal = FindElement(prepared.data.declaration, D3DDECLUSAGE_NORMAL, 0);
    // Normals that came from the file are kept as converted. Otherwise both elements must be three
    // floats, the form the geometry functions read and write; a layout without such a pair is
    // still a success, just without generated normals.
    if ((prepared.fileFvf & D3DFVF_NORMAL) != 0 || !position || !normal ||
        position->Type != D3DDECLTYPE_FLOAT3 || normal->Type != D3DDECLTYPE_FLOAT3)
        return S_OK;
    // Normals for a file without them, smoothed across the edges adjacent faces share; without room
    // for the adjacency, from the welded positions alone.
    const MeshData& data = prepared.data;
    std::uint8_t* bytes = prepared.vertices.data();
    const PositionView view{bytes + position->Offset, data.stride, data.vertexCount};
    const auto faces = static_cast<std::uint32_t>(data.attributes.size());
    std::vector<std::uint32_t> adjacency;
    try
    {
        // Three entries per face, one for each edge.
        adjacency.resize(std::size_t{faces} * 3);
        ComputeAdjacency(view, data.indices.data(), faces, adjacency.data());
    }
    catch (const std::bad_alloc&)
    {
        // Clearing the vector also discards a partly computed result; the call below then sees it
        // empty and passes null instead.
        adjacency = {};
    }
    try
    {
        // Positions are read from and normals written to the same array, each at its own offset
        // and one stride apart from vertex to vertex.
        ComputeVertexNormals(view, data.indices.data(), faces, adjacency.empty() ? nullptr : adjacency.data(),
                             bytes + normal->Offset, data.stride);
    }
    catch (const std::bad_alloc&)
    {
        // The normals stay zero, as a failed D3DXComputeNormals leaves them.
    }
    return S_OK;
}

HRESULT CreatePreparedMesh(PreparedMesh& prepared, DWORD options, IDirect3DDevice9* device,
                           LPD3DXBUFFER* adjacency, LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                           DWORD* numMaterials, LPD3DXMESH* mesh)
{
    // The outputs are cleared before anything can fail, so a caller never sees stale pointers, and
    // the cleanup at the end can tell what was made from what was not.
    for (LPD3DXBUFFER* out : {adjacency, materials, effectInstances})
        if (out)
            *out = nullptr;
    if (numMaterials)
        *numMaterials = 0;
    if (mesh)
        *mesh = nullptr;
    // A missing device or mesh pointer is the caller's mistake, so prepared.result is left alone
    // and the same prepared mesh can be used in a corrected call.
    HRESULT hr = D3DERR_INVALIDCALL;
    if (!device || !mesh)
        SetFailure(prepared, FailureKind::None, "a mesh load needs a device and a place for the mesh");
    else
    {
        try
        {
            // Allocations inside can throw, and the catch turns that into a code so that the
            // cleanup below still runs and no exception leaves through this path.
            hr = CreateFromPrepared(prepared, options, device, adjacency, materials, effectInstances,
                                    numMaterials, mesh);
        }
        catch (const std::bad_alloc&)
        {
            hr = E_OUTOFMEMORY;
            prepared.result = hr;
            SetFailure(prepared, FailureKind::OutOfMemory, "out of memory");
        }
    }
    if (SUCCEEDED(hr))
    {
        // Clears a reason left by an earlier call that failed without spoiling the prepared mesh,
        // such as one asking for adjacency that was not prepared.
        SetFailure(prepared, FailureKind::None, {});
        return hr;
    }
    // Undoes a partial success: if the mesh was made but the material buffer failed, the mesh and
    // any adjacency buffer are released and set to null here.
    for (LPD3DXBUFFER* out : {adjacency, materials, effectInstances})
        if (out)
            SafeRelease(*out);
    if (mesh)
        SafeRelease(*mesh);
    if (numMaterials)
        *numMaterials = 0;
    return hr;
}

HRESULT LoadMeshFromX(const std::string& path, DWORD options, IDirect3DDevice9* device,
                      LPD3DXBUFFER* adjacency, LPD3DXBUFFER* materials, LPD3DXBUFFER* effectInstances,
                      DWORD* numMaterials, LPD3DXMESH* mesh, ModelLoadFailure* failure)
{
    // A call that cannot succeed reads no file.
    PreparedMesh prepared;
    // Needed for the case where the file is not read, so that the failure still names a format.
    prepared.failure.format = ModelFileFormatOf(path);
    // Adjacency is computed only when the caller gave a place for it, which also satisfies the
    // check in CreateFromPrepared.
    if (device && mesh)
        prepared = PrepareMeshFromX(path, adjacency != nullptr);
    const HRESULT hr = CreatePreparedMesh(prepared, options, device, adjacency, materials, effectInstances,
                                          numMaterials, mesh);
    if (failure)
        *failure = std::move(prepared.failure);
    return hr;
}

} // namespace platform

HRESULT D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, IDirect3DDevice9* pD3DDevice,
                           LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                           LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh)
{
    platform::ModelLoadFailure failure;
    // A std::string must not be built from a null pointer, so a null name becomes an empty path
    // and goes through the ordinary load.
    const std::string path = pFilename ? pFilename : "";
    const HRESULT hr = platform::LoadMeshFromX(path, Options, pD3DDevice, ppAdjacency, ppMaterials,
                                               ppEffectInstances, pNumMaterials, ppMesh, &failure);
    if (FAILED(hr))
        platform::ReportMeshLoadFailure(path, failure.reason);
    return hr;
}

HRESULT D3DXLoadMeshFromXW(LPCWSTR pFilename, DWORD Options, IDirect3DDevice9* pD3DDevice,
                           LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                           LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh)
{
    // The name is handed on as UTF-8, so D3DXLoadMeshFromXA treats its narrow name as UTF-8 and
    // not as text in a system code page. Reporting a failure is left to that function, so it
    // happens once.
    const std::string path = pFilename ? platform::WideToUtf8(pFilename) : std::string();
    return D3DXLoadMeshFromXA(path.c_str(), Options, pD3DDevice, ppAdjacency, ppMaterials, ppEffectInstances,
                              pNumMaterials, ppMesh);
}

//-----------------------------------------------------------------------------
// [SECTION] Normals and bounding sphere
//-----------------------------------------------------------------------------

HRESULT D3DXComputeNormals(LPD3DXBASEMESH pMesh, const DWORD* pAdjacency)
{
    // The indices and declaration are reached through Mesh itself, not the interface, so only
    // meshes made in this module are accepted. A null pMesh also gives null here and is refused.
    auto* mesh = dynamic_cast<platform::Mesh*>(pMesh);
    if (!mesh)
        return D3DERR_INVALIDCALL;
    const auto* position = platform::FindElement(mesh->Elements(), D3DDECLUSAGE_POSITION, 0);
    const auto* normal = platform::FindElement(mesh->Elements(), D3DDECLUSAGE_NORMAL, 0);
    if (!position || !normal || position->Type != D3DDECLTYPE_FLOAT3 || normal->Type != D3DDECLTYPE_FLOAT3)
        return D3DERR_INVALIDCALL;
    void* bits = nullptr;
    // Locked without D3DLOCK_READONLY because the normals are written into the same buffer the
    // positions are read from.
    HRESULT hr = mesh->LockVertexBuffer(0, &bits);
    if (FAILED(hr))
        return hr;
    auto* bytes = static_cast<unsigned char*>(bits);
    const platform::PositionView view{bytes + position->Offset, mesh->GetNumBytesPerVertex(),
                                      mesh->GetNumVertices()};
    try
    {
        // A null pAdjacency is passed on as it is, just as PrepareMeshInLayout does when it has no
        // adjacency.
        platform::ComputeVertexNormals(view, mesh->Indices().data(), mesh->GetNumFaces(), pAdjacency,
                                       bytes + normal->Offset, mesh->GetNumBytesPerVertex());
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    // Runs after a failed computation too, so the buffer is never left locked; the computation's
    // error is the one reported.
    const HRESULT unlocked = mesh->UnlockVertexBuffer();
    return FAILED(hr) ? hr : unlocked;
}

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                  D3DXVECTOR3* pCenter, FLOAT* pRadius)
{
    if (!pFirstPosition || !pCenter || !pRadius)
        return D3DERR_INVALIDCALL;
    // The pointer is to the first position, not to the start of the vertex, and dwStride is the
    // distance to the next one. For a 32-byte vertex with its position at 12, pass the data plus
    // 12 and a stride of 32.
    const platform::PositionView view{reinterpret_cast<const unsigned char*>(pFirstPosition), dwStride,
                                      NumVertices};
    float centre[3];
    platform::ComputeBoundingSphere(view, centre, *pRadius);
    *pCenter = D3DXVECTOR3(centre[0], centre[1], centre[2]);
    return S_OK;
}
