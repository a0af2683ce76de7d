// Tests of the device over GL: the clear colour, reference counting of device objects and the
// live-object tally, buffers with lock and unlock or filled at creation, declarations and the checks
// of indexed draws.
#include "tests/support/draw_helpers.h"
#include "tests/support/gl_test_context.h"

#include "platform/graphics/gl_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using test::GLTest;

TEST_F(GLTest, ClearWritesTheColourExactly)
{
    // The colour is packed as alpha, red, green, blue: 0x42 is 66, 0x4B is 75, 0x79 is 121, and
    // alpha is 0. The channels differ from each other, so a swapped order would show.
    ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00424B79, 1.0f, 0), S_OK);
    const test::Pixel p = ReadPixel(10, 10);
    EXPECT_EQ(p.r, 66);
    EXPECT_EQ(p.g, 75);
    EXPECT_EQ(p.b, 121);
    EXPECT_EQ(p.a, 0);
}

} // namespace

namespace
{

using test::GLTest;

TEST_F(GLTest, LiveObjectsAreCountedUntilTheirLastRelease)
{
    IDirect3DDevice9* device = Device();
    EXPECT_EQ(platform::CountLiveDeviceObjects(device), 0u);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), S_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    // The vertex buffer and the texture count as one each; further references to the same object
    // do not raise the tally, which counts objects.
    EXPECT_EQ(platform::CountLiveDeviceObjects(device), 2u);
    EXPECT_EQ(vb->AddRef(), 2u);
    EXPECT_EQ(vb->Release(), 1u);
    // The device's own release counts what is still alive.
    EXPECT_EQ(device->AddRef(), 2u);
    // One reference to the device remains and two objects are alive, so the result is 3. A caller
    // that expects 0 from the last release thus learns of objects left over.
    EXPECT_EQ(device->Release(), 1u + 2u);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(texture->GetDevice(&owner), S_OK);
    EXPECT_EQ(owner, device);
    // GetDevice added a reference for the caller, which has to be given back or the device would
    // outlive its owner.
    owner->Release();
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(platform::CountLiveDeviceObjects(device), 0u);
}

TEST_F(GLTest, BuffersLockInsideTheirBoundsOnly)
{
    IDirect3DIndexBuffer9* ib = nullptr;
    // 12 bytes hold six 16-bit indices, which sets the bounds for the locks below.
    ASSERT_EQ(Device()->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
    void* bits = nullptr;
    // 8 + 8 reaches byte 16 of a 12-byte buffer. The refusal also has to leave the pointer null.
    EXPECT_EQ(ib->Lock(8, 8, &bits, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(ib->Lock(13, 0, &bits, 0), D3DERR_INVALIDCALL);
    // 4 + 8 ends exactly at byte 12, the largest range allowed from this offset.
    ASSERT_EQ(ib->Lock(4, 8, &bits, 0), S_OK);
    EXPECT_EQ(ib->Lock(0, 0, &bits, 0), D3DERR_INVALIDCALL); // already locked
    ASSERT_EQ(ib->Unlock(), S_OK);
    // A lock allows one unlock, so the second is refused.
    EXPECT_EQ(ib->Unlock(), D3DERR_INVALIDCALL);
    // What was written stays readable through a later lock.
    ASSERT_EQ(ib->Lock(0, 0, &bits, 0), S_OK);
    // Index 5 occupies bytes 10 and 11, the very range that the read-only lock at offset 10 with
    // size 2 looks at. A size of 0 in the lock above opened the whole buffer.
    static_cast<std::uint16_t*>(bits)[5] = 0xBEEF;
    ASSERT_EQ(ib->Unlock(), S_OK);
    ASSERT_EQ(ib->Lock(10, 2, &bits, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(*static_cast<std::uint16_t*>(bits), 0xBEEF);
    ASSERT_EQ(ib->Unlock(), S_OK);
    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(ib->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(desc.Size, 12u);
    ib->Release();
    // The colour format is one a texture can have, but an index buffer takes index formats only.
    EXPECT_EQ(Device()->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(Device()->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(GLTest, BuffersFilledAtCreationHoldTheirBytesAndDrawWithTheirIndicesChecked)
{
    const std::vector<test::MeshVertex> vertices = {
        {0, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 0, 0, -1, 0, 1}, {1, 0, 0, 0, 0, -1, 1, 0}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 1, 3}; // the second triangle reaches past the vertices
    const auto* vertexBytes = reinterpret_cast<const std::uint8_t*>(vertices.data());
    // The creation functions take raw bytes, so vertices and indices are copied into byte vectors
    // first.
    const std::vector<std::uint8_t> vertexData(vertexBytes,
                                               vertexBytes + vertices.size() * sizeof(test::MeshVertex));
    const auto* indexBytes = reinterpret_cast<const std::uint8_t*>(indices);
    const std::vector<std::uint8_t> indexData(indexBytes, indexBytes + sizeof indices);

    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(platform::CreateFilledVertexBuffer(Device(), vertexData, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb),
              S_OK);
    ASSERT_EQ(platform::CreateFilledIndexBuffer(Device(), indexData, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
              S_OK);
    D3DVERTEXBUFFER_DESC vbDesc{};
    ASSERT_EQ(vb->GetDesc(&vbDesc), S_OK);
    EXPECT_EQ(vbDesc.Size, vertexData.size());
    EXPECT_EQ(vbDesc.FVF, static_cast<DWORD>(D3DFVF_XYZ));
    EXPECT_EQ(vbDesc.Pool, D3DPOOL_MANAGED);
    D3DINDEXBUFFER_DESC ibDesc{};
    ASSERT_EQ(ib->GetDesc(&ibDesc), S_OK);
    EXPECT_EQ(ibDesc.Size, sizeof indices);
    EXPECT_EQ(ibDesc.Format, D3DFMT_INDEX16);
    void* bits = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &bits, D3DLOCK_READONLY), S_OK);
    // Compares the whole contents, so a buffer of the right size that was left unfilled would
    // fail.
    EXPECT_EQ(std::memcmp(bits, vertexData.data(), vertexData.size()), 0);
    ASSERT_EQ(vb->Unlock(), S_OK);
    ASSERT_EQ(ib->Lock(0, 0, &bits, D3DLOCK_READONLY), S_OK);
    EXPECT_EQ(std::memcmp(bits, indices, sizeof indices), 0);
    ASSERT_EQ(ib->Unlock(), S_OK);

    // The draws check the indices they read as for buffers written through a lock.
    IDirect3DVertexDeclaration9* declaration = test::MakeMeshDeclaration(Device());
    ASSERT_EQ(Device()->SetVertexDeclaration(declaration), S_OK);
    // Starts at index 0 and draws one triangle, reading 0, 1, 2, which fit the three vertices.
    EXPECT_EQ(platform::DrawIndexedTriangles(Device(), vb, sizeof(test::MeshVertex), ib, 0, 0, 3, 0, 1),
              S_OK);
    // Starts at index 3 and reads 0, 1, 3. Vertex 3 does not exist, so the draw is refused even
    // though the indices came in at creation and not through a lock.
    EXPECT_EQ(platform::DrawIndexedTriangles(Device(), vb, sizeof(test::MeshVertex), ib, 0, 0, 3, 3, 1),
              D3DERR_INVALIDCALL);
    declaration->Release();
    vb->Release();
    ib->Release();

    // Each row breaks one condition and keeps the others valid, so a refusal can be traced to that
    // condition.
    const struct
    {
        const char* what;
        IDirect3DDevice9* device;
        std::vector<std::uint8_t> bytes;
        D3DFORMAT format;
    } refused[] = {{"no bytes", Device(), {}, D3DFMT_INDEX16},
                   {"no device", nullptr, indexData, D3DFMT_INDEX16},
                   {"not an index format", Device(), indexData, D3DFMT_A8R8G8B8}};
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.what);
        // Cleared for each row, because the variable may still hold the address of a buffer
        // released above.
        ib = nullptr;
        EXPECT_EQ(platform::CreateFilledIndexBuffer(r.device, r.bytes, 0, r.format, D3DPOOL_MANAGED, &ib),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(ib, nullptr);
        // Vertex buffers have no index format, so for them the last row would be a valid request
        // and is skipped.
        if (r.format != D3DFMT_A8R8G8B8)
        {
            vb = nullptr;
            EXPECT_EQ(platform::CreateFilledVertexBuffer(r.device, r.bytes, 0, 0, D3DPOOL_MANAGED, &vb),
                      D3DERR_INVALIDCALL);
            EXPECT_EQ(vb, nullptr);
        }
    }
    EXPECT_EQ(platform::CreateFilledVertexBuffer(Device(), vertexData, 0, 0, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
    // The buffers were released above, and the refused requests must not have left a half-made
    // object behind.
    EXPECT_EQ(platform::CountLiveDeviceObjects(Device()), 0u);
}

TEST_F(GLTest, DeclarationGivesBackItsElementsAndIsTheCurrentOneUntilItDies)
{
    IDirect3DVertexDeclaration9* declaration = test::MakeMeshDeclaration(Device());
    ASSERT_NE(declaration, nullptr);
    UINT count = 0;
    // Without an array the call only reports the number of elements, which tells the caller how
    // large the array must be.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), S_OK);
    // Three real elements and the end marker, which is counted too.
    ASSERT_EQ(count, 4u);
    D3DVERTEXELEMENT9 elements[4];
    ASSERT_EQ(declaration->GetDeclaration(elements, &count), S_OK);
    EXPECT_EQ(elements[1].Offset, 12);
    EXPECT_EQ(elements[2].Usage, D3DDECLUSAGE_TEXCOORD);
    // Stream 0xFF is what D3DDECL_END puts into the closing element.
    EXPECT_EQ(elements[3].Stream, 0xFF);

    ASSERT_EQ(Device()->SetVertexDeclaration(declaration), S_OK);
    IDirect3DVertexDeclaration9* current = nullptr;
    ASSERT_EQ(Device()->GetVertexDeclaration(&current), S_OK);
    EXPECT_EQ(current, declaration);
    // The getter added a reference for the caller. If it were kept, the release below would return
    // 1 and the declaration would live on.
    current->Release();
    // The device holds no reference of its own: the last release ends the declaration and unbinds it.
    EXPECT_EQ(declaration->Release(), 0u);
    ASSERT_EQ(Device()->GetVertexDeclaration(&current), S_OK);
    EXPECT_EQ(current, nullptr);

    // Zeroed elements contain no end marker, and the array is one longer than the permitted
    // length, so the search for the marker has to stop at the limit and refuse.
    const D3DVERTEXELEMENT9 unterminated[MAXD3DDECLLENGTH + 1] = {};
    EXPECT_EQ(Device()->CreateVertexDeclaration(unterminated, &declaration), D3DERR_INVALIDCALL);
    // Properly ended, but 99 is no element type, so the refusal must come from checking the type.
    const D3DVERTEXELEMENT9 badType[] = {{0, 0, 99, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_EQ(Device()->CreateVertexDeclaration(badType, &declaration), D3DERR_INVALIDCALL);
}

TEST_F(GLTest, DrawsRefuseMissingDeclarationsAndIndicesOutsideTheirBuffers)
{
    const test::TestMesh triangle(
        Device(), {{0, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 0, 0}},
        {0, 1, 2});
    EXPECT_EQ(triangle.Draw(), D3DERR_INVALIDCALL); // no declaration
    IDirect3DVertexDeclaration9* declaration = test::MakeMeshDeclaration(Device());
    ASSERT_EQ(Device()->SetVertexDeclaration(declaration), S_OK);
    EXPECT_EQ(triangle.Draw(), S_OK);
    // An index past the last vertex, and a range past the last index.
    const test::TestMesh wild(
        Device(), {{0, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 0, 0}},
        {0, 1, 3});
    // Three vertices allow the indices 0 to 2, and this mesh names 3.
    EXPECT_EQ(wild.Draw(), D3DERR_INVALIDCALL);
    // One triangle from index 2 needs the indices at positions 2, 3 and 4, but the buffer has just
    // three.
    EXPECT_EQ(Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 2, 1), D3DERR_INVALIDCALL);
    // The base vertex is added to each index, so with a base of 1 the highest index lands beyond
    // the last vertex.
    EXPECT_EQ(Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1), D3DERR_INVALIDCALL);
    // A wild index outside the drawn range does not stop the range from drawing.
    const test::TestMesh partly(
        Device(), {{0, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 0, 0}},
        {0, 1, 2, 0, 1, 9});
    // Drawing the whole mesh includes the index 9 and fails. The two calls below split it: from 0
    // it reads 0, 1, 2 and draws, from 3 it reads 0, 1, 9 and is refused.
    ASSERT_EQ(partly.Draw(), D3DERR_INVALIDCALL);
    EXPECT_EQ(Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), S_OK);
    EXPECT_EQ(Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 3, 1), D3DERR_INVALIDCALL);
    declaration->Release();
}

TEST_F(GLTest, ScenesPairAndResetTakesTheNewBackBufferSize)
{
    // No scene is open yet, so there is nothing to end; likewise a second begin is refused until
    // the first scene has ended.
    EXPECT_EQ(Device()->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(Device()->BeginScene(), S_OK);
    EXPECT_EQ(Device()->BeginScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(Device()->EndScene(), S_OK);

    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 16;
    // Width and height are the only values given. After the reset both the viewport and the back
    // buffer description must report 32 by 16, so the viewport is not left at its old size.
    ASSERT_EQ(Device()->Reset(&params), S_OK);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(Device()->GetViewport(&viewport), S_OK);
    EXPECT_EQ(viewport.Width, 32u);
    EXPECT_EQ(viewport.Height, 16u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(platform::GetBackBufferDesc(Device(), &desc), S_OK);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(Device()->TestCooperativeLevel(), S_OK);
    D3DCAPS9 caps{};
    ASSERT_EQ(Device()->GetDeviceCaps(&caps), S_OK);
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(1, 1));
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    D3DCAPS9 before{};
    // Takes no device and asks the current GL context directly, so the same limits can be learned
    // without one; the values must agree with those the device reports.
    ASSERT_EQ(platform::GetCurrentContextCaps(&before), S_OK);
    EXPECT_EQ(before.PixelShaderVersion, caps.PixelShaderVersion);
    EXPECT_EQ(before.MaxTextureWidth, caps.MaxTextureWidth);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
}

TEST_F(GLTest, ClearFillsTheViewportOnlyAndLeavesTheScissorAlone)
{
    // Black over the whole target first, so that red found later can only come from the second
    // clear.
    ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0), S_OK);
    const D3DVIEWPORT9 topLeft{0, 0, 32, 32, 0, 1};
    ASSERT_EQ(Device()->SetViewport(&topLeft), S_OK);
    // glClear ignores the GL viewport but obeys the scissor, so confining a clear to the viewport
    // touches this state. It is switched off beforehand to show that the call puts it back.
    glDisable(GL_SCISSOR_TEST);
    ASSERT_EQ(
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0),
        S_OK);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(ReadPixel(5, 5).r, 255);
    EXPECT_EQ(ReadPixel(50, 50).r, 0);
    // Lies beside the 32-wide viewport but within its height, so a clear that limited rows and not
    // columns would be caught.
    EXPECT_EQ(ReadPixel(50, 5).r, 0);
    // With no target, depth or stencil flag there is nothing to clear, which counts as an invalid
    // call.
    EXPECT_EQ(Device()->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // Clearing by a list of rectangles is refused, even for a valid rectangle inside the target;
    // callers limit a clear through the viewport.
    const D3DRECT rect{0, 0, 1, 1};
    EXPECT_EQ(Device()->Clear(1, &rect, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

} // namespace
