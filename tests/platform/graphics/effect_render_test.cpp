// Render tests of effects read from files: a lit surface, front faces and culling in the
// left-handed convention, a shared parameter of the pool reaching another effect, two materials
// of one effect drawing their own textures through parameter blocks while the per-frame matrices
// stay as set, and the top row of a texture at v = 0. Pixels are read back and checked by colour.
#include "tests/support/draw_helpers.h"
#include "tests/support/gl_test_context.h"

#include "platform/graphics/d3dx_effect.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using test::GLTest;
using test::Pixel;

// The bytes are red 0x42, green 0x4B and blue 0x79, which is 66, 75, 121 in IsBackground; change
// both together.
constexpr D3DCOLOR kBackground = 0x00424B79;

// The tolerance is inclusive and absorbs rounding: a material value of 0.5 is 127.5 of 255 and may
// be read back as 127 or 128.
bool Near(int a, int b, int tolerance = 3)
{
    return std::abs(a - b) <= tolerance;
}

::testing::AssertionResult IsColour(const Pixel& p, int r, int g, int b)
{
    // Only red, green and blue are compared, so a wrong alpha does not fail a test.
    if (Near(p.r, r) && Near(p.g, g) && Near(p.b, b))
        return ::testing::AssertionSuccess();
    // The casts make the channels print as numbers, not as characters, if they are stored in
    // bytes.
    return ::testing::AssertionFailure() << "pixel (" << int(p.r) << ", " << int(p.g) << ", " << int(p.b)
                                         << ") is not (" << r << ", " << g << ", " << b << ")";
}

::testing::AssertionResult IsBackground(const Pixel& p)
{
    return IsColour(p, 66, 75, 121);
}

// Holds what the render tests share: one pool for all the effects of a test, one vertex
// declaration set on the device, and a list of the loaded effects, which the fixture releases.
// Tests therefore use the pointers from Load without releasing them.
class EffectRender : public GLTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the steps below already call Device().
        GLTest::SetUp();
        ASSERT_EQ(D3DXCreateEffectPool(&pool_), S_OK);
        declaration_ = test::MakeMeshDeclaration(Device());
        ASSERT_NE(declaration_, nullptr);
        // Set once for the whole test; DrawWith sets no declaration of its own.
        ASSERT_EQ(Device()->SetVertexDeclaration(declaration_), S_OK);
    }
    void TearDown() override
    {
        // Effects go first, then the declaration and the pool, and the base class last, so nothing
        // made from the device is still held here when the base class takes down its own state.
        for (ID3DXEffect* e : effects_)
            e->Release();
        platform::SafeRelease(declaration_);
        platform::SafeRelease(pool_);
        GLTest::TearDown();
    }

    // Returns a borrowed pointer, or null if creation failed, so each caller asserts on it before
    // use.
    ID3DXEffect* Load(const std::string& name)
    {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        const std::u16string path = test::Wide(test::DataPath(name));
        // Passing the fixture's pool is what lets a parameter marked shared in one file reach the
        // effects loaded from others.
        const HRESULT hr = D3DXCreateEffectFromFileW(Device(), path.c_str(), nullptr, nullptr,
                                                     D3DXFX_NOT_CLONEABLE, pool_, &effect, &errors);
        // The error buffer may be null, and its text has to be read before the release below.
        // EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        platform::SafeRelease(errors);
        if (effect)
            effects_.push_back(effect);
        return effect;
    }

    // View and projection are the same on each call; only the world matrix varies. Tests call this
    // again before a draw to move the mesh.
    void SetCamera(ID3DXEffect* effect, const D3DXMATRIX& world)
    {
        const D3DXMATRIX view = test::CameraView(), projection = test::CameraProjection();
        EXPECT_EQ(effect->SetMatrix("g_mWorld", &world), S_OK);
        EXPECT_EQ(effect->SetMatrix("g_mView", &view), S_OK);
        EXPECT_EQ(effect->SetMatrix("g_mProj", &projection), S_OK);
    }

    // Draws the mesh with every pass of the effect's technique, as a material is drawn.
    static void DrawWith(ID3DXEffect* effect, const test::TestMesh& mesh)
    {
        // Begin fills in the number of passes of the current technique, which bounds the loop.
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
        for (UINT i = 0; i < passes; ++i)
        {
            // The draw has to stand between BeginPass and EndPass, since the pass's program and
            // states are in force only there.
            ASSERT_EQ(effect->BeginPass(i), S_OK);
            EXPECT_EQ(mesh.Draw(), S_OK);
            EXPECT_EQ(effect->EndPass(), S_OK);
        }
        EXPECT_EQ(effect->End(), S_OK);
    }

    // One texel gives the same colour at every texture coordinate, so the tests using it do not
    // depend on the mesh's coordinates. The caller owns the returned reference.
    IDirect3DTexture9* SolidTexture(D3DCOLOR colour)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  S_OK);
        D3DLOCKED_RECT locked{};
        // The level is a single 32-bit texel, so the row pitch plays no part in the write. A
        // failed creation or lock skips it.
        if (texture && texture->LockRect(0, &locked, nullptr, 0) == S_OK)
        {
            *static_cast<D3DCOLOR*>(locked.pBits) = colour;
            EXPECT_EQ(texture->UnlockRect(0), S_OK);
        }
        return texture;
    }

    void Clear()
    {
        // Depth is reset to 1, the far end, along with the colour. Without that, a surface from an
        // earlier draw in the same test could hide the next one.
        ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1, 0), S_OK);
    }

    ID3DXEffectPool* pool_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    std::vector<ID3DXEffect*> effects_;
};

TEST_F(EffectRender, LitTriangleFromAFileShowsTheMaterialWhereTheLightFalls)
{
    ID3DXEffect* effect = Load("lit.fx");
    ASSERT_NE(effect, nullptr);
    // Clockwise as seen from the camera: its front faces the camera and the light.
    const test::TestMesh triangle(
        Device(), {{-4, -4, 0, 0, 0, -1, 0, 0}, {0, 4, 0, 0, 0, -1, 0, 0}, {4, -4, 0, 0, 0, -1, 0, 0}},
        {0, 1, 2});
    SetCamera(effect, test::Identity());
    Clear();
    // This draw stands inside a scene; the later draws in these tests do not, and they expect
    // their pixels all the same.
    ASSERT_EQ(Device()->BeginScene(), S_OK);
    DrawWith(effect, triangle);
    ASSERT_EQ(Device()->EndScene(), S_OK);
    // Light straight in front: the full material colour (1, 0.5, 0.25).
    EXPECT_TRUE(IsColour(ReadPixel(32, 40), 255, 128, 64));
    // The triangle narrows to its tip at the top, so both upper corners of the target stay
    // uncovered.
    EXPECT_TRUE(IsBackground(ReadPixel(2, 2)));
    EXPECT_TRUE(IsBackground(ReadPixel(61, 2)));

    // Light behind the surface: black.
    const D3DXVECTOR4 behind(0, 0, 10, 1);
    // The light moves to z = 10, on the far side of a surface whose normal points to -z. Black
    // differs from the background, so the check tells an unlit surface from one that was not
    // drawn.
    ASSERT_EQ(effect->SetVector("g_vLight", &behind), S_OK);
    Clear();
    DrawWith(effect, triangle);
    EXPECT_TRUE(IsColour(ReadPixel(32, 40), 0, 0, 0));
}

TEST_F(EffectRender, PositiveXIsRightPositiveYIsUpAndCounterClockwiseFacesAreCulled)
{
    ID3DXEffect* effect = Load("lit.fx");
    ASSERT_NE(effect, nullptr);
    SetCamera(effect, test::Identity());
    const D3DXVECTOR4 farLight(0, 0, -10000, 1); // parallel light: every point fully lit
    ASSERT_EQ(effect->SetVector("g_vLight", &farLight), S_OK);
    // In the upper right quarter, clockwise.
    const test::TestMesh front(
        Device(), {{1, 1, 0, 0, 0, -1, 0, 0}, {1, 4, 0, 0, 0, -1, 0, 0}, {4, 1, 0, 0, 0, -1, 0, 0}},
        {0, 1, 2});
    // In the lower left quarter, counter-clockwise: its back faces the camera.
    const test::TestMesh back(
        Device(), {{-1, -1, 0, 0, 0, -1, 0, 0}, {-4, -1, 0, 0, 0, -1, 0, 0}, {-1, -4, 0, 0, 0, -1, 0, 0}},
        {0, 1, 2});
    // Both triangles go into one frame, each in its own quarter, so a single set of four pixels
    // checks axes and culling together.
    Clear();
    DrawWith(effect, front);
    DrawWith(effect, back);
    EXPECT_TRUE(IsColour(ReadPixel(40, 20), 255, 128, 64)); // right, up
    EXPECT_TRUE(IsBackground(ReadPixel(20, 40)));           // culled
    // These two quarters hold no triangle. A mirrored x or y axis would move the triangles into
    // them.
    EXPECT_TRUE(IsBackground(ReadPixel(20, 20)));
    EXPECT_TRUE(IsBackground(ReadPixel(40, 40)));
}

TEST_F(EffectRender, NearerSurfaceHidesAFartherOneWhateverTheOrder)
{
    ID3DXEffect* effect = Load("lit.fx");
    ASSERT_NE(effect, nullptr);
    const D3DXVECTOR4 red(1, 0, 0, 1), green(0, 1, 0, 1);
    const test::TestMesh square = test::MakeSquare(Device(), -2, -2, 2, 2);
    D3DXMATRIX nearer, farther;
    // The camera is at z = -5, so the squares lie 4 and 6 units away.
    D3DXMatrixTranslation(&nearer, 0, 0, -1);
    D3DXMatrixTranslation(&farther, 0, 0, 1);
    Clear();
    // The nearer square is drawn first, because then only the depth test can keep the later green
    // one from painting over it.
    SetCamera(effect, nearer);
    ASSERT_EQ(effect->SetVector("g_vMaterial", &red), S_OK);
    DrawWith(effect, square);
    SetCamera(effect, farther);
    ASSERT_EQ(effect->SetVector("g_vMaterial", &green), S_OK);
    DrawWith(effect, square);
    const Pixel centre = ReadPixel(32, 32);
    // The light keeps the value from the file, so red is only bounded from below instead of being
    // matched exactly.
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 10);
}

TEST_F(EffectRender, DepthRunsFromTheNearPlaneSoCloserSurfacesAreClipped)
{
    ID3DXEffect* effect = Load("lit.fx");
    ASSERT_NE(effect, nullptr);
    // The square is tiny because it stands almost at the eye, less than a quarter of a unit away.
    const test::TestMesh square = test::MakeSquare(Device(), -0.05f, -0.05f, 0.05f, 0.05f);
    // The camera stands at z = -5 with its near plane 0.1 in front of it.
    for (const auto& [distance, drawn] : {std::pair{0.07f, false}, std::pair{0.2f, true}})
    {
        SCOPED_TRACE(distance);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, 0, 0, -5 + distance);
        SetCamera(effect, world);
        Clear();
        DrawWith(effect, square);
        // The helper returns an assertion result, so it is cast to bool to be compared: background
        // is expected exactly when the square is clipped.
        EXPECT_EQ(static_cast<bool>(IsBackground(ReadPixel(32, 32))), !drawn);
    }
}

TEST_F(EffectRender, SharedParameterSetThroughOneEffectChangesWhatAnotherDraws)
{
    // The order of loading matters: the first draw below expects the value that this effect gave
    // to the pool, although the other effect does the drawing.
    ID3DXEffect* a = Load("shared_tint_a.fx");
    ID3DXEffect* b = Load("shared_tint_b.fx");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const test::TestMesh square = test::MakeSquare(Device(), -2, -2, 2, 2);

    // The pool keeps the value of the first effect that declared it.
    Clear();
    DrawWith(b, square);
    EXPECT_TRUE(IsColour(ReadPixel(32, 32), 0, 0, 0));

    const D3DXVECTOR4 tint(0, 1, 0, 1);
    // Nothing is set on the drawing effect itself, so the change from black to green can only come
    // through the pool.
    ASSERT_EQ(a->SetVector("g_vTint", &tint), S_OK);
    Clear();
    DrawWith(b, square);
    EXPECT_TRUE(IsColour(ReadPixel(32, 32), 0, 255, 0));

    D3DXVECTOR4 seen;
    // Reading through the second effect gives the same shared value, not a copy of its own.
    ASSERT_EQ(b->GetVector("g_vTint", &seen), S_OK);
    EXPECT_EQ(seen, tint);
}

TEST_F(EffectRender, TwoMaterialsOfOneEffectDrawTheirOwnTexturesThroughTheirBlocks)
{
    ID3DXEffect* effect = Load("textured.fx");
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* red = SolidTexture(D3DCOLOR_ARGB(255, 255, 0, 0));
    IDirect3DTexture9* blue = SolidTexture(D3DCOLOR_ARGB(255, 0, 0, 255));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);

    // Each material records its texture, as a model's load does.
    ASSERT_EQ(effect->BeginParameterBlock(), S_OK);
    ASSERT_EQ(effect->SetTexture("g_txScene", red), S_OK);
    // Both blocks record the same parameter with different textures, so the block applied last
    // before a draw decides its colour.
    const D3DXHANDLE redBlock = effect->EndParameterBlock();
    ASSERT_EQ(effect->BeginParameterBlock(), S_OK);
    ASSERT_EQ(effect->SetTexture("g_txScene", blue), S_OK);
    const D3DXHANDLE blueBlock = effect->EndParameterBlock();
    ASSERT_NE(redBlock, nullptr);
    ASSERT_NE(blueBlock, nullptr);
    // The blocks hold their own references.
    red->Release();
    blue->Release();

    // The square is 2 units wide and is moved by 2.5 to each side, so it covers x from -3.5 to
    // -1.5 and then from 1.5 to 3.5. The middle of the picture stays free.
    const test::TestMesh square = test::MakeSquare(Device(), -1, -1, 1, 1);
    D3DXMATRIX left, right;
    D3DXMatrixTranslation(&left, -2.5f, 0, 0);
    D3DXMatrixTranslation(&right, 2.5f, 0, 0);
    Clear();
    // Per frame: the world matrix is set outside any block, then the material's block is applied.
    SetCamera(effect, left);
    ASSERT_EQ(effect->ApplyParameterBlock(redBlock), S_OK);
    // The red square must be drawn before the blue block is applied, since both blocks write
    // g_txScene.
    DrawWith(effect, square);
    SetCamera(effect, right);
    ASSERT_EQ(effect->ApplyParameterBlock(blueBlock), S_OK);
    DrawWith(effect, square);

    EXPECT_TRUE(IsColour(ReadPixel(16, 32), 255, 0, 0));
    EXPECT_TRUE(IsColour(ReadPixel(48, 32), 0, 0, 255));
    // Background between the squares shows that each was drawn at its own place.
    EXPECT_TRUE(IsBackground(ReadPixel(32, 32)));
    D3DXMATRIX world;
    // The matrix set last is still there after the second block was applied. A block that replayed
    // every parameter, and not just the recorded texture, would have overwritten it.
    ASSERT_EQ(effect->GetMatrix("g_mWorld", &world), S_OK);
    EXPECT_EQ(world, right);
}

TEST_F(EffectRender, TopRowOfATextureIsDrawnAtVZero)
{
    ID3DXEffect* effect = Load("textured.fx");
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* texture = nullptr;
    // One texel wide and two high, so only v decides which colour is seen.
    ASSERT_EQ(Device()->CreateTexture(1, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // A byte pointer is needed because the pitch counts bytes and may be larger than the 4 bytes
    // that a row uses.
    auto* rows = static_cast<std::uint8_t*>(locked.pBits);
    *reinterpret_cast<D3DCOLOR*>(rows) = D3DCOLOR_XRGB(255, 255, 0);                // top: yellow
    *reinterpret_cast<D3DCOLOR*>(rows + locked.Pitch) = D3DCOLOR_XRGB(0, 255, 255); // bottom: cyan
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    // The effect takes its own reference, so the test can release the texture before drawing with
    // it.
    ASSERT_EQ(effect->SetTexture("g_txScene", texture), S_OK);
    texture->Release();

    const test::TestMesh square = test::MakeSquare(Device(), -4, -4, 4, 4);
    SetCamera(effect, test::Identity());
    Clear();
    DrawWith(effect, square);
    // Rows 16 and 48 lie well away from the join in the middle, where filtering could mix the two
    // colours.
    EXPECT_TRUE(IsColour(ReadPixel(32, 16), 255, 255, 0));
    EXPECT_TRUE(IsColour(ReadPixel(32, 48), 0, 255, 255));
}

TEST_F(EffectRender, EndRestoresTheGLStateBeginFound)
{
    ID3DXEffect* effect = Load("cube_lookup.fx");
    ASSERT_NE(effect, nullptr);
    // Each state set here differs from what the pass needs, so a state that End failed to put back
    // would show.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    UINT passes = 0;
    // No mesh is drawn: beginning the pass is enough to change the state that is examined here.
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    ASSERT_EQ(effect->BeginPass(0), S_OK);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // A program other than 0 shows that the pass bound its own.
    EXPECT_NE(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)); // the pass says cull = none
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    ASSERT_EQ(effect->EndPass(), S_OK);
    ASSERT_EQ(effect->End(), S_OK);
    // State is read only after both EndPass and End, so the test does not fix which of the two
    // restores it.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint cullFace = 0;
    // The face mode is checked apart from the enable flag, because either could be restored
    // without the other. GL_FRONT is not OpenGL's default, so a reset to defaults would fail here.
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    EXPECT_EQ(cullFace, GL_FRONT);
}

} // namespace
