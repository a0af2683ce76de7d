// Tests of chain loading and shaded meshes on a headless device: the tables line up with the
// loaded models and the book's current object stands in front, failed models are left out, long
// chains stay within the table, arcballs survive reloads, and every material gets its effect, its
// texture through the look-up rules and its recorded values; the workers hand models out as they
// arrive, each read under a budget of its own, and a stop cancels the load running. The device must
// end with nothing alive.
#include "scene/chain_loading.h"
#include "scene/chain_preparation.h"
#include "scene/chain_state.h"
#include "scene/device_resources.h"
#include "scene/shaded_mesh.h"

#include "scene/view_panels.h"
#include "book/book_grid.h"
#include "book/carousel.h"
#include "tests/support/scene_media.h"
#include "tests/support/gl_test_context.h"

#include "platform/core/load_budget.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/resource_cache.h"
#include "platform/loading/d3dx_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using scenetest::CubeModel;

// Brings the program's wide text to UTF-8, so it can be compared with the std::string paths the
// tests build and read in a failure message.
std::string Narrow(const WCHAR* text)
{
    return platform::WideToUtf8(text);
}

// A small effect of our own with a tint that models can give as an effect default.
constexpr const char* kTintEffect = R"(effect 1;
shared float4x4 g_mWorld;
shared float4x4 g_mView;
shared float4x4 g_mProj;
float4 g_vTint = { 1, 1, 1, 1 };
texture2D g_txScene;
vertex vsTint <<<
    layout(location = 0) in vec3 inPosition;
    void main() { gl_Position = vec4(inPosition, 1.0) * g_mWorld * g_mView * g_mProj; }
>>>
fragment psTint <<<
    out vec4 colour;
    void main() { colour = g_vTint * texture(g_txScene, vec2(0.5)); }
>>>
technique Tint { pass P0 { vertex = vsTint; fragment = psTint; } }
)";

// Fixture round the program's global tables. A test writes its models, puts them in a book, calls
// CreateDevice and reads the g_ tables the load filled. Those globals outlive the fixture, so
// SetUp and TearDown both reset what one test could pass to the next.
class SceneLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(gl_.Open());
        g_pCarousel = &carousel_;
        ForgetAllObjects();
        // The statics start-up gives the information panel.
        if (!g_InfoPanel.GetStatic(IDC_MESHNAME))
            g_InfoPanel.AddStatic(IDC_MESHNAME, u"Mesh Name", 0, 10, 160, 40);
        // The panel is a global that keeps its controls from test to test, so a static is added
        // just when its ID is still unknown; otherwise a second control with the same ID would be
        // added by the next test.
        if (!g_InfoPanel.GetStatic(IDC_MATERIALCOUNT))
            g_InfoPanel.AddStatic(IDC_MATERIALCOUNT, u"Number of materials: 0", 0, 30, 160, 40);
        if (!g_InfoPanel.GetStatic(IDC_CHAINNOTICE))
            g_InfoPanel.AddStatic(IDC_CHAINNOTICE, u"", 0, 50, 160, 40);
    }
    void TearDown() override
    {
        // The order matters: the device callbacks run while the context and the carousel still
        // exist, and the global pointer is cleared before the carousel it points to is closed.
        DestroyDevice();
        g_pCarousel = nullptr;
        carousel_.Close();
        ForgetAllObjects();
        g_nObjects = g_nCurrent = 0;
        gl_.Close();
    }

    // The device callbacks as the framework calls them at creation.
    void CreateDevice()
    {
        // The same 64 by 64 as the context below. The callbacks take their back buffer size from
        // this description, which the arcball and dialog tests rely on.
        D3DSURFACE_DESC desc{};
        desc.Width = 64;
        desc.Height = 64;
        ASSERT_EQ(S_OK, OnDeviceCreated(gl_.Device(), &desc, nullptr));
        ASSERT_EQ(S_OK, OnDeviceReset(gl_.Device(), &desc, nullptr));
        // Set last, because a failed ASSERT returns from this helper: true means that both
        // callbacks succeeded.
        created_ = true;
    }
    void DestroyDevice()
    {
        // Makes the call harmless when no device exists. Loops can then call it before their first
        // CreateDevice, and TearDown can call it after a test that destroyed its own device.
        if (!created_)
            return;
        // Undoes creation backwards: what the reset made goes before what the creation made.
        OnDeviceLost(nullptr);
        OnDeviceDestroyed(nullptr);
        created_ = false;
    }
    // The order of the models is the order of the chain, and the first one becomes the book's
    // current object. A test that changes its book between cases passes another file name, so that
    // the next case starts from a fresh book.
    void Book(const std::vector<std::string>& models, const std::string& file = "book.trvx")
    {
        scenetest::MakeChainBook(carousel_, media_.File(file), models);
    }
    // Writes the cube under models/ and returns the full path, which is also the text expected in
    // the table's strPath.
    std::string Model(const std::string& name, const CubeModel& model = {})
    {
        const std::string path = media_.File("models/" + name);
        scenetest::WriteCubeModel(path, model);
        return path;
    }
    // Reads the paths in table order. This equals chain order while the current object stands at
    // entry 0; with another slot the chain starts at that entry and wraps.
    std::vector<std::string> EntryPaths() const
    {
        std::vector<std::string> paths;
        for (int i = 0; i < g_nMeshes; ++i)
            paths.push_back(Narrow(g_ObjectInfo[i].strPath));
        return paths;
    }
    // The kind of each entry's problem, None where the model loaded.
    std::vector<platform::FailureKind> Problems() const
    {
        std::vector<platform::FailureKind> kinds;
        for (int i = 0; i < g_nMeshes; ++i)
            kinds.push_back(g_ChainProblems[i].kind);
        return kinds;
    }
    // Asks the cache for a file that a mesh should already have loaded, so that pointers can be
    // compared. Getting the mesh's own pointer back shows that both came from one cached texture.
    // The result is for comparison and carries no reference for the caller.
    IDirect3DTexture9* CachedTexture(const std::string& path)
    {
        IDirect3DTexture9* texture = nullptr;
        DXUTGetGlobalResourceCache().CreateTextureFromFile(gl_.Device(), platform::Utf8ToWide(path).c_str(),
                                                           &texture);
        if (texture)
            texture->Release(); // the cache keeps its own reference
        return texture;
    }

    // Members are destroyed in reverse order of declaration, so the folder with the models and
    // books outlives both the carousel and the context.
    scenetest::MediaFolder media_;
    test::GLTestContext gl_{64, 64};
    CCarousel carousel_;
    bool created_ = false;
};

TEST_F(SceneLoad, EveryModelLoadsWithANormalizerAndTheBooksCurrentObjectInFront)
{
    const std::vector<std::string> models = {Model("a.x", {{2, 3, 4}, 2.0f}), Model("b.x"), Model("c.x")};
    Book(models);
    CreateDevice();

    ASSERT_EQ(3, g_nMeshes);
    EXPECT_EQ(3, g_nObjects);
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(models, EntryPaths());
    EXPECT_EQ("a.x", Narrow(g_ObjectInfo[0].strName));
    EXPECT_EQ(std::vector<platform::FailureKind>(3, platform::FailureKind::None), Problems());
    EXPECT_EQ(models[0], carousel_.GetPath()) << "loading moved the book";
    EXPECT_EQ(3u, g_ObjectArcBalls.size());
    EXPECT_EQ(u"", std::u16string(g_InfoPanel.GetStatic(IDC_CHAINNOTICE)->GetText()));
    EXPECT_EQ(1u, g_ObjectInfo[0].nMaterials);

    // The first cube's far corner lands on the unit sphere round the origin.
    const D3DXVECTOR3 corner(4, 5, 6);
    D3DXVECTOR3 placed;
    // The cube is centred on (2, 3, 4) and reaches 2 along each axis, so its corner lies 2 *
    // sqrt(3), about 3.46, from the centre. The matrix must move the centre to the origin and
    // shrink that distance to 1.
    D3DXVec3TransformCoord(&placed, &corner, &g_ChainNormalizers[0]);
    EXPECT_NEAR(1.0f, D3DXVec3Length(&placed), 1e-5f);
    const D3DXVECTOR3 centre(2, 3, 4);
    D3DXVec3TransformCoord(&placed, &centre, &g_ChainNormalizers[0]);
    EXPECT_NEAR(0.0f, D3DXVec3Length(&placed), 1e-5f);
}

// The book stores a slot for its current object, and the load places that object there and lets
// the rest of the chain follow round the ring. In a ring of three, 7 becomes 2 and -4 becomes 0,
// and the clamped value is written back to the book.
TEST_F(SceneLoad, StoredSlotPutsTheCurrentObjectAtThatEntryAndIsClampedToTheRing)
{
    const std::vector<std::string> models = {Model("a.x"), Model("b.x"), Model("c.x")};
    Book(models);
    const struct
    {
        int slot, current;
    } cases[] = {{1, 1}, {7, 2}, {-4, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        // Has to precede CreateDevice, since the slot is read during the load.
        BookSetSlot(carousel_.m_pBook, c.slot);
        DestroyDevice();
        CreateDevice();
        ASSERT_EQ(3, g_nMeshes);
        EXPECT_EQ(c.current, g_nCurrent);
        EXPECT_EQ(c.current, BookGetSlot(carousel_.m_pBook));
        // Walks the chain from the current entry with wrap-around. With slot 1, models[0] is at
        // entry 1, models[1] at entry 2 and models[2] at (1 + 2) % 3 = 0.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(models[static_cast<std::size_t>(j)], Narrow(g_ObjectInfo[(c.current + j) % 3].strPath));
        EXPECT_EQ(models[0], carousel_.GetPath());
        EXPECT_EQ("a.x", Narrow(g_InfoPanel.GetStatic(IDC_MESHNAME)->GetText()))
            << "the statics name the front object";
        EXPECT_EQ("Number of materials: 1", Narrow(g_InfoPanel.GetStatic(IDC_MATERIALCOUNT)->GetText()));
    }
}

// Puts one example of each kind of failure between two working models, so that a skipped or
// shifted entry would show in the paths as well as in the reasons.
TEST_F(SceneLoad, ModelsThatFailToLoadKeepTheirCellsAsPlaceholdersWithTheReason)
{
    const std::string broken = media_.File("models/broken.x");
    // Has a valid header but a mesh that breaks off after its first number, so it counts as
    // damaged. The next two files lack the header, and with it the format: one holds plain text,
    // the other nothing.
    scenetest::WriteText(broken, "xof 0303txt 0032\nMesh { 8; 1.0; }\n");
    const std::string text = media_.File("models/notes.x");
    scenetest::WriteText(text, "These are my notes, not a model.\n");
    const std::string empty = media_.File("models/empty.x");
    scenetest::WriteText(empty, "");
    const std::string folder = media_.File("models/folder.x");
    // A folder with a model's name: the path exists, so the reason is not NotFound, but it cannot
    // be read as a file.
    std::filesystem::create_directories(folder);
    const std::string a = Model("a.x"), b = Model("b.x");
    const std::string missing = media_.File("models/missing.x");
    const std::vector<std::string> models = {a, missing, broken, text, empty, folder, b};
    Book(models);
    CreateDevice();

    EXPECT_EQ(7, g_nMeshes) << "every object keeps its place on the ring";
    EXPECT_EQ(7, g_nObjects);
    EXPECT_EQ(models, EntryPaths());
    using K = platform::FailureKind;
    EXPECT_EQ((std::vector<K>{K::None, K::NotFound, K::Damaged, K::WrongFormat, K::WrongFormat, K::Unreadable,
                              K::None}),
              Problems());
    EXPECT_EQ(5, g_nFailedModels);
    EXPECT_EQ(7u, g_ChainMeshes.size());
    EXPECT_EQ(7u, g_ChainNormalizers.size());
    // A placeholder is an entry without geometry, so code that walks the meshes has to expect null
    // here. Entry 6 shows that loading went on after five failures in a row.
    EXPECT_EQ(nullptr, g_ChainMeshes[1].pGeometry);
    EXPECT_NE(nullptr, g_ChainMeshes[6].pGeometry);
    EXPECT_EQ(a, carousel_.GetPath());
    EXPECT_EQ(u"5 of 7 failed to load", std::u16string(g_InfoPanel.GetStatic(IDC_CHAINNOTICE)->GetText()));
}

// The front object's failure must not make a neighbour current. The static that otherwise counts
// materials gives the reason instead.
TEST_F(SceneLoad, CurrentObjectThatFailsToLoadStaysCurrentAndNamesItsReason)
{
    const std::string missing = media_.File("models/missing.x");
    const std::string a = Model("a.x"), b = Model("b.x");
    Book({missing, a, b});
    CreateDevice();

    EXPECT_EQ(3, g_nMeshes);
    EXPECT_EQ(missing, carousel_.GetPath()) << "loading never moves the book";
    EXPECT_EQ(missing, Narrow(g_ObjectInfo[g_nCurrent].strPath));
    EXPECT_EQ("missing.x", Narrow(g_InfoPanel.GetStatic(IDC_MESHNAME)->GetText()));
    EXPECT_EQ("file not found", Narrow(g_InfoPanel.GetStatic(IDC_MATERIALCOUNT)->GetText()));
}

// With no working model at all, the ring still has its one cell and a current entry instead of
// turning into an empty ring.
TEST_F(SceneLoad, ChainWhoseModelsAllFailStandsAsPlaceholders)
{
    Book({media_.File("models/missing.x")});
    CreateDevice();
    EXPECT_EQ(1, g_nMeshes);
    EXPECT_EQ(1, g_nObjects);
    EXPECT_EQ(0, g_nCurrent);
    EXPECT_EQ(1, g_nFailedModels);
    EXPECT_EQ("file not found", Narrow(g_InfoPanel.GetStatic(IDC_MATERIALCOUNT)->GetText()));
}

TEST_F(SceneLoad, NoBookGivesAnEmptyRing)
{
    // Set after SetUp has pointed it at the fixture's carousel. CreateDevice still expects S_OK
    // from both callbacks, so a missing book is not an error.
    g_pCarousel = nullptr;
    CreateDevice();
    EXPECT_EQ(0, g_nMeshes);
    EXPECT_EQ(0, g_nObjects);
}

// The table has 100 cells for 103 objects. With models[102] current, offsets 1 to 50 reach
// models[0] to models[49] and offsets -1 to -49 reach models[101] down to models[53], so
// models[50] to models[52] are left out. The slot moves the window round the table without
// changing which objects it shows.
TEST_F(SceneLoad, ChainLongerThanTheTableShowsAWindowCentredOnTheCurrentObjectAtItsSlot)
{
    std::vector<std::string> models;
    for (int i = 0; i < 103; ++i)
    {
        std::string name = "m";
        name += std::to_string(i) + ".x";
        models.push_back(Model(name));
    }
    Book(models);
    carousel_.MoveLeft(); // the book's current object is now the last one
    for (const int slot : {0, 99, 40})
    {
        SCOPED_TRACE(slot);
        BookSetSlot(carousel_.m_pBook, slot);
        DestroyDevice();
        CreateDevice();
        EXPECT_EQ(kMaxChainObjects, g_nMeshes);
        EXPECT_EQ(103, g_nChainLength);
        EXPECT_EQ(slot, g_nCurrent);
        EXPECT_EQ(models[102], Narrow(g_ObjectInfo[g_nCurrent].strPath));
        // Each entry holds the object as many cells from the current one as the ring draws it from
        // the front: 49 on the left, 50 on the right.
        for (int i = 0; i < kMaxChainObjects; ++i)
        {
            // Turns an entry into a signed distance from the current one, between -49 and 50. The
            // second modulo is needed because % keeps the sign of a negative number in C++. For
            // slot 99 and entry 0: -50 becomes 50, less 49 gives 1, and (102 + 1 + 103) % 103 = 0,
            // the object just after the last.
            const int offset =
                ((i - slot + kWindowObjectsLeft) % kMaxChainObjects + kMaxChainObjects) % kMaxChainObjects -
                kWindowObjectsLeft;
            // Fatal, so that a shifted window reports its first wrong entry instead of up to a
            // hundred.
            ASSERT_EQ(models[static_cast<std::size_t>((102 + offset + 103) % 103)],
                      Narrow(g_ObjectInfo[i].strPath))
                << i;
        }
        EXPECT_EQ(models[101],
                  Narrow(g_ObjectInfo[(slot + kMaxChainObjects - 1) % kMaxChainObjects].strPath));
        EXPECT_EQ(models[0], Narrow(g_ObjectInfo[(slot + 1) % kMaxChainObjects].strPath));
        EXPECT_EQ(models[102], carousel_.GetPath());
        EXPECT_EQ(u"Showing 100 of 103", std::u16string(g_InfoPanel.GetStatic(IDC_CHAINNOTICE)->GetText()));
        // The radius follows from the 100 cells in the table, about 23.08, and not from the 103
        // objects of the chain.
        EXPECT_FLOAT_EQ(3.0f * 100.0f / 13.0f, g_fRingRadius);
    }
}

// Orientations have to follow the object and not the entry number, because the same object can
// stand at another entry after the next load.
TEST_F(SceneLoad, OrientationsBelongToObjectsAcrossReloadsAndOrders)
{
    const std::string a = Model("a.x"), b = Model("b.x"), c = Model("c.x");
    Book({a, b, c});
    CreateDevice();
    ASSERT_NE(nullptr, EntryArcBall(2));
    // A half turn about the y axis, easy to tell from the identity (0, 0, 0, 1) of an object that
    // was not turned.
    EntryArcBall(2)->qOrient = D3DXQUATERNION(0, 1, 0, 0); // c's orientation

    // c comes to the front: entry 0 now holds c, and its orientation with it.
    carousel_.MoveLeft();
    DestroyDevice();
    CreateDevice();
    EXPECT_EQ(c, Narrow(g_ObjectInfo[0].strPath));
    EXPECT_EQ(D3DXQUATERNION(0, 1, 0, 0), EntryArcBall(0)->qOrient);
    // Entry 2 now holds b, which was not turned. Orientations kept by entry number would still
    // show c's half turn here.
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), EntryArcBall(2)->qOrient);
    EXPECT_EQ(64, EntryArcBall(0)->iWidth) << "every arcball gets the back buffer at reset";
}

// Dialogs keep their size and may start outside the window: the top panel lands at x = -106, and
// the information panel at x = -53, y = -56. None of these is clamped to 0.
TEST_F(SceneLoad, ResetPlacesTheDialogsFromTheBackBufferEvenWhenItIsNarrowerThanThem)
{
    CreateDevice(); // a 64 by 64 back buffer
    int x = 0, y = 0;
    g_TopPanel.GetLocation(x, y);
    EXPECT_EQ(64 - 170, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(170, g_TopPanel.GetWidth());
    EXPECT_EQ(170, g_TopPanel.GetHeight());
    g_InfoPanel.GetLocation(x, y);
    EXPECT_EQ((64 - 170) / 2, x);
    EXPECT_EQ(64 - 120, y);
    EXPECT_EQ(170, g_InfoPanel.GetWidth());
    EXPECT_EQ(120, g_InfoPanel.GetHeight());
}

// The amount left and the matrix are two separate globals, and a load has to reset both. They are
// set by hand here, so no animation has to run first.
TEST_F(SceneLoad, LoadingEndsARunningSpin)
{
    Book({Model("a.x"), Model("b.x")});
    g_fSpinLeft = 0.5f;
    D3DXMatrixRotationY(&g_mSpin, 0.5f);
    CreateDevice();
    EXPECT_EQ(0.0f, g_fSpinLeft);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&g_mSpin));
}

// The six materials cover the look-up: beside the model, in the program's folder, by bare file
// name when the path comes from another machine, with different letter case, not found, and not
// named. The last two get the white texture, so a material is not left without one.
TEST_F(SceneLoad, MaterialsWithoutEffectsShareTheSceneEffectWithTexturesFoundByEachRule)
{
    scenetest::WriteTexelTexture(media_.File("models/near.dds"), 0xFF00FF00u);
    scenetest::WriteTexelTexture((media_.ProgramFolder() / "far.dds").string(), 0xFFFF0000u);
    CubeModel model;
    scenetest::WriteTexelTexture(media_.File("models/Hull.dds"), 0xFF0000FFu);
    model.materials = {{"near.dds", "", ""}, {"far.dds", "", ""},     {"D:\\art\\Hull.dds", "", ""},
                       {"NEAR.DDS", "", ""}, {"nowhere.dds", "", ""}, {"", "", ""}};
    const std::string path = Model("m.x", model);
    CreateDevice();

    // A local mesh, loaded without a book. It is destroyed at the end of the test body, and so
    // before TearDown takes away the device and the shared effect it refers to.
    CShadedMesh mesh;
    ASSERT_EQ(S_OK, mesh.Load(gl_.Device(), platform::Utf8ToWide(path).c_str()));
    ASSERT_EQ(6u, mesh.nMaterials);
    IDirect3DTexture9* const expected[] = {CachedTexture(media_.File("models/near.dds")),
                                           CachedTexture((media_.ProgramFolder() / "far.dds").string()),
                                           CachedTexture(media_.File("models/Hull.dds")),
                                           CachedTexture(media_.File("models/near.dds")),
                                           g_pWhiteTex,
                                           g_pWhiteTex};
    for (DWORD i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const MeshMaterial& record = mesh.pMaterialTable[i];
        EXPECT_EQ(g_pSceneEffect, record.pMatEffect);
        // Without this check, a file that could not be loaded would give null on both sides, and
        // the comparison after it would pass.
        ASSERT_NE(nullptr, expected[i]);
        EXPECT_EQ(expected[i], record.pMatTexture);
        // The block brings back this material's own texture on the shared effect.
        ASSERT_EQ(S_OK, g_pSceneEffect->ApplyParameterBlock(record.hBlock));
        IDirect3DBaseTexture9* bound = nullptr;
        ASSERT_EQ(S_OK, g_pSceneEffect->GetTexture("g_txScene", &bound));
        EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(expected[i]), bound);
        IDirect3DBaseTexture9* environment = nullptr;
        ASSERT_EQ(S_OK, g_pSceneEffect->GetTexture("g_txEnvMap", &environment));
        EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(g_pLobbyCube), environment);
        // GetTexture gives the caller a reference. Without these releases the textures would still
        // be alive when the device is destroyed.
        if (bound)
            bound->Release();
        if (environment)
            environment->Release();
    }
}

// A material's effect file is looked up beside the model. If it does not compile or does not
// exist, the material falls back to the scene effect and the load as a whole still succeeds.
TEST_F(SceneLoad, MaterialEffectsComeFromTheirFilesOrFallBackToTheSceneEffect)
{
    scenetest::WriteText(media_.File("models/tint.fx"), kTintEffect);
    scenetest::WriteText(media_.File("models/broken.fx"), "effect 1;\nvertex v <<< not glsl >>>\n");
    CubeModel model;
    model.materials = {{"", "tint.fx", "g_vTint"},
                       {"", "broken.fx", ""},
                       {"", "absent.fx", ""},
                       {"", "tint.fx", "g_vMissing"}};
    const std::string path = Model("m.x", model);
    CreateDevice();

    CShadedMesh mesh;
    ASSERT_EQ(S_OK, mesh.Load(gl_.Device(), platform::Utf8ToWide(path).c_str()));
    ASSERT_EQ(4u, mesh.nMaterials);
    ID3DXEffect* tint = mesh.pMaterialTable[0].pMatEffect;
    ASSERT_NE(nullptr, tint);
    // Has to differ from the scene effect, because a fallback would also be non-null.
    EXPECT_NE(g_pSceneEffect, tint);
    EXPECT_EQ(g_pSceneEffect, mesh.pMaterialTable[1].pMatEffect) << "an effect that does not compile";
    EXPECT_EQ(g_pSceneEffect, mesh.pMaterialTable[2].pMatEffect) << "an effect file that does not exist";
    EXPECT_EQ(tint, mesh.pMaterialTable[3].pMatEffect) << "materials naming one file share its effect";

    // Each material's block holds its own defaults; a default the effect lacks is ignored.
    D3DXVECTOR4 value;
    // Materials 0 and 3 share this effect, so the tint has to come from the block. The effect's
    // own default is (1, 1, 1, 1); the value expected below is the one written into the model.
    tint->ApplyParameterBlock(mesh.pMaterialTable[0].hBlock);
    ASSERT_EQ(S_OK, tint->GetVector("g_vTint", &value));
    EXPECT_EQ(D3DXVECTOR4(0.5f, 0.25f, 1.0f, 1.0f), value);
    EXPECT_EQ(S_OK, tint->ApplyParameterBlock(mesh.pMaterialTable[3].hBlock));
    EXPECT_EQ(nullptr, tint->GetParameterByName(nullptr, "g_vMissing"));
}

// Runs the same checks on a cube without normals and on one with them: both must end in the scene
// layout, with unit normals facing outwards.
TEST_F(SceneLoad, ModelWithoutNormalsGetsNormalsComputedAndOneWithNormalsKeepsThem)
{
    CubeModel plain;
    plain.normals = false;
    const std::string withoutNormals = Model("plain.x", plain);
    const std::string withNormals = Model("normals.x");
    CreateDevice();

    for (const std::string& path : {withoutNormals, withNormals})
    {
        SCOPED_TRACE(path);
        CShadedMesh mesh;
        ASSERT_EQ(S_OK, mesh.Load(gl_.Device(), platform::Utf8ToWide(path).c_str()));
        // Has to hold before the buffer is read as an array of SceneVertex; with another stride
        // the fields would be read from the wrong bytes.
        ASSERT_EQ(32u, mesh.pGeometry->GetNumBytesPerVertex());
        void* data = nullptr;
        ASSERT_EQ(S_OK, mesh.pGeometry->LockVertexBuffer(D3DLOCK_READONLY, &data));
        const SceneVertex* vertices = static_cast<const SceneVertex*>(data);
        for (DWORD v = 0; v < mesh.pGeometry->GetNumVertices(); ++v)
        {
            const D3DXVECTOR3 position(vertices[v].x, vertices[v].y, vertices[v].z);
            const D3DXVECTOR3 normal(vertices[v].nx, vertices[v].ny, vertices[v].nz);
            EXPECT_NEAR(1.0f, D3DXVec3Length(&normal), 1e-3f);
            // The position serves as the outward direction, which suits a cube that surrounds the
            // origin. For a cube placed elsewhere some of these products could be negative.
            EXPECT_GT(D3DXVec3Dot(&normal, &position), 0.0f) << "a cube's normals point outwards";
        }
        mesh.pGeometry->UnlockVertexBuffer();
    }
}

// The vertex bytes of a mesh; empty when they cannot be read.
std::vector<unsigned char> VertexBytes(ID3DXMesh* mesh)
{
    std::vector<unsigned char> bytes;
    void* data = nullptr;
    // A null mesh is allowed, because the entry of a failed model has no geometry. It gives an
    // empty vector, which is how a placeholder appears in a LoadedRing.
    if (mesh && SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data)))
    {
        const auto* begin = static_cast<const unsigned char*>(data);
        bytes.assign(begin, begin + std::size_t{mesh->GetNumVertices()} * mesh->GetNumBytesPerVertex());
        mesh->UnlockVertexBuffer();
    }
    return bytes;
}

// Everything the ring shows after a load, and the bytes of every model's vertices.
struct LoadedRing
{
    // Holds plain values and no pointers, so that rings from different loads, whose objects lie at
    // different addresses, can be compared.
    int meshes = 0, objects = 0, current = 0, failed = 0, slot = 0;
    std::string bookPath;
    std::vector<std::string> names, paths;
    std::vector<DWORD> materials;
    std::vector<int> refs;
    std::vector<ModelProblem> problems;
    std::vector<std::vector<float>> normalizers;
    std::vector<std::vector<unsigned char>> vertices;
    // Each material's texture: "white", or which of the ring's textures it is with its texels.
    std::vector<std::string> textures;
    // Compares member by member, so a field added to the struct joins the comparison without
    // further work.
    bool operator==(const LoadedRing&) const = default;
};

// Gives a texture a text that is the same in each load although its address is not: a number in
// order of first appearance, with the texels the first time. The first use of near.dds may read
// "texture 0 of 1 levels: 0 255 0 255", and a later use just "texture 0", so sharing can be seen
// in the text.
std::string DescribeTexture(IDirect3DTexture9* texture, std::vector<IDirect3DTexture9*>& seen)
{
    if (!texture)
        return "none";
    if (texture == g_pWhiteTex)
        return "white";
    const auto found = std::find(seen.begin(), seen.end(), texture);
    // For a texture not seen before, find returns the end, so the difference is the size of the
    // list and thus the next free number.
    std::string text = "texture " + std::to_string(found - seen.begin());
    if (found != seen.end())
        return text;
    // Added before the texels are read, so an unreadable texture keeps its number too and later
    // ones are not shifted.
    seen.push_back(texture);
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->GetLevelDesc(0, &desc)) ||
        FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return text + " unreadable";
    const auto* bytes = static_cast<const unsigned char*>(locked.pBits);
    text += " of " + std::to_string(texture->GetLevelCount()) + " levels:";
    // Reads four bytes per texel with no gap between rows. This fits the single-texel files the
    // tests write, for which the loop covers four bytes.
    for (std::size_t i = 0; i < std::size_t{desc.Width} * desc.Height * 4; ++i)
        text += " " + std::to_string(bytes[i]);
    texture->UnlockRect(0);
    return text;
}

// Must be called while the device exists, since it locks vertex buffers and textures.
LoadedRing CaptureRing(const CCarousel& carousel)
{
    LoadedRing ring;
    // One list for the whole ring, so that a texture shared by two models gets one number.
    std::vector<IDirect3DTexture9*> seenTextures;
    ring.meshes = g_nMeshes;
    ring.objects = g_nObjects;
    ring.current = g_nCurrent;
    ring.failed = g_nFailedModels;
    ring.slot = BookGetSlot(carousel.m_pBook);
    ring.bookPath = carousel.GetPath();
    for (int i = 0; i < g_nMeshes; ++i)
    {
        const std::size_t entry = static_cast<std::size_t>(i);
        ring.names.push_back(Narrow(g_ObjectInfo[i].strName));
        ring.paths.push_back(Narrow(g_ObjectInfo[i].strPath));
        ring.materials.push_back(g_ObjectInfo[i].nMaterials);
        ring.refs.push_back(g_ChainRefs[i]);
        ring.problems.push_back(g_ChainProblems[i]);
        // The sixteen floats of a matrix lie one after another from _11, so they can be copied as
        // a range.
        const float* m = &g_ChainNormalizers[entry]._11;
        ring.normalizers.emplace_back(m, m + 16);
        ring.vertices.push_back(VertexBytes(g_ChainMeshes[entry].pGeometry));
        const CShadedMesh& mesh = g_ChainMeshes[entry];
        for (DWORD k = 0; k < mesh.nMaterials; ++k)
            ring.textures.push_back(DescribeTexture(mesh.pMaterialTable[k].pMatTexture, seenTextures));
    }
    return ring;
}

// Loads one chain with no workers, with three, and with 16 for its 12 models. The load without
// workers is checked in detail, and the other two only have to equal it, in the ring and in the
// text written to stderr.
TEST_F(SceneLoad, ChainLoadedOnWorkerThreadsIsTheRingOneThreadLoads)
{
    CubeModel plain;
    plain.normals = false;
    CubeModel offset{{5, -2, 1}, 3.0f};
    offset.materials.push_back({});
    const std::string broken = media_.File("models/broken.x");
    scenetest::WriteText(broken, "xof 0303txt 0032\nMesh { 8; 1.0; }\n");
    const std::string notes = media_.File("models/notes.x");
    scenetest::WriteText(notes, "These are my notes, not a model.\n");
    // Textures beside the models, in the program's folder (which is reported), missing, named with
    // another machine's folders, and shared between models.
    scenetest::WriteTexelTexture(media_.File("models/near.dds"), 0xFF00FF00u);
    scenetest::WriteTexelTexture((media_.ProgramFolder() / "far.dds").string(), 0xFFFF0000u);
    scenetest::WriteTexelTexture(media_.File("models/hull.dds"), 0xFF0000FFu);
    offset.materials = {{"near.dds", "", ""}, {"far.dds", "", ""}, {"nowhere.dds", "", ""}};
    CubeModel textured;
    textured.materials = {
        {"D:\\art\\hull.dds", "", ""}, {"NEAR.DDS", "", ""}, {"far.dds", "", ""}, {"", "", ""}};
    const std::string a = Model("a.x"), b = Model("b.x", plain), c = Model("c.x", offset);
    const std::string d = Model("d.x", textured);
    const std::string missing = media_.File("models/missing.x");
    // Failing models between, before and after working ones, and one model several times.
    const std::vector<std::string> models = {missing, a, broken, b, notes, c, a, missing, b, c, d, broken};
    Book(models);
    // Places the first model, which is missing, at entry 3. The table then begins with models[9],
    // so c's textures are met first and near.dds gets number 0.
    BookSetSlot(carousel_.m_pBook, 3);

    LoadedRing rings[3];
    std::string reports[3];
    const int workers[] = {0, 3, 16};
    setenv("VIVERUZI_DEBUG", "1", 1);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(workers[i]);
        SetChainWorkers(workers[i]);
        ::testing::internal::CaptureStderr();
        CreateDevice();
        // Taken before DestroyDevice, which removes the objects that the capture reads.
        rings[i] = CaptureRing(carousel_);
        reports[i] = ::testing::internal::GetCapturedStderr();
        DestroyDevice();
    }
    unsetenv("VIVERUZI_DEBUG");
    // The worker count is global state; left alone, the 16 of the last round would reach the tests
    // that follow.
    SetChainWorkers(-1);

    const std::vector<std::string>& textures = rings[0].textures;
    // Three files each made once (a, b, c, a, b, c, d: 14 materials), whatever shares them.
    ASSERT_EQ(14u, textures.size());
    // Matches whole texts, so "texture 0" counts repeated uses and not the first one, whose text
    // goes on with the texels.
    const auto count = [&](const std::string& text) {
        return std::count_if(textures.begin(), textures.end(),
                             [&](const std::string& t) { return t == text; });
    };
    EXPECT_EQ(1, count("texture 0 of 1 levels: 0 255 0 255"));
    EXPECT_EQ(1, count("texture 1 of 1 levels: 0 0 255 255"));
    EXPECT_EQ(1, count("texture 2 of 1 levels: 255 0 0 255"));
    EXPECT_EQ(2, count("texture 0")) << "near.dds again, and NEAR.DDS found as it";
    EXPECT_EQ(2, count("texture 1"));
    // One each from a, b, c, a, b, c and d: the plain cubes name no texture, c names nowhere.dds,
    // and d's last material is empty.
    EXPECT_EQ(7, count("white")) << "no texture, and one that is nowhere";
    EXPECT_NE(std::string::npos, reports[0].find("far.dds\n")) << "the program folder's look-up is reported";
    EXPECT_EQ(12, rings[0].meshes);
    EXPECT_EQ(5, rings[0].failed);
    EXPECT_EQ(3, rings[0].current);
    EXPECT_EQ(missing, rings[0].bookPath) << "loading never moves the book";
    // Model 3 of the chain is b, written without normals. With the current object at entry 3 it
    // stands at entry 6.
    EXPECT_FALSE(rings[0].vertices[(3 + 3) % 12].empty()) << "the model without normals got its normals";
    EXPECT_TRUE(rings[1] == rings[0]) << "three workers";
    EXPECT_TRUE(rings[2] == rings[0]) << "more workers than models";
    // The text must match as well, so messages may not depend on which worker finishes first.
    EXPECT_EQ(reports[0], reports[1]) << "three workers";
    EXPECT_EQ(reports[0], reports[2]) << "more workers than models";
}

// Models may be prepared before the device exists, and the book can change before the load uses
// them. Each case changes the book in one way in between, then compares the result with a plain
// load of the same changed book.
TEST_F(SceneLoad, ChainPreparedBeforeTheDeviceIsTheRingOneThreadLoadsWhateverChangedMeanwhile)
{
    CubeModel plain;
    plain.normals = false;
    const std::string broken = media_.File("models/broken.x");
    scenetest::WriteText(broken, "xof 0303txt 0032\nMesh { 8; 1.0; }\n");
    const std::string a = Model("a.x"), b = Model("b.x", plain), far = Model("c.x", {{5, -2, 1}, 3.0f});
    const std::string missing = media_.File("models/missing.x");
    const std::vector<std::string> models = {a, missing, b, broken, far, a, missing, b};
    const struct
    {
        const char* change;
        void (*apply)(CCarousel&);
    } cases[] = {
        {"nothing", [](CCarousel&) {}},
        {"the book moved on", [](CCarousel& carousel) { carousel.MoveRight(); }},
        {"the front object's slot changed", [](CCarousel& carousel) { BookSetSlot(carousel.m_pBook, 6); }},
        {"the current object was deleted",
         [](CCarousel& carousel)
         {
             carousel.DeleteCurrent();
             carousel.ReadContent(); // as the command does
         }},
        {"a model was added",
         [](CCarousel& carousel)
         {
             carousel.AddContent(carousel.GetPath());
             carousel.InsertLeft(carousel.m_pBook->nref);
             carousel.AdvanceRef();
         }},
        {"what was prepared was dropped", [](CCarousel&) { DiscardChainAhead(); }},
    };
    int bookNumber = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        // A new file per case, because several of the changes alter the book itself.
        Book(models, "book" + std::to_string(++bookNumber) + ".trvx");
        BookSetSlot(carousel_.m_pBook, 3);
        SetChainWorkers(3);
        PrepareChainAhead();
        // Has to come between preparing and creating the device: the change then meets models that
        // were chosen for the book as it was.
        c.apply(carousel_);
        CreateDevice();
        const LoadedRing ahead = CaptureRing(carousel_);
        DestroyDevice();
        // The reference load: no workers, and no new call to PrepareChainAhead, on the book as the
        // change left it.
        SetChainWorkers(0);
        CreateDevice();
        const LoadedRing oneThread = CaptureRing(carousel_);
        DestroyDevice();
        // Two empty rings would also be equal, so this makes sure that something was loaded.
        EXPECT_FALSE(oneThread.vertices.empty());
        EXPECT_TRUE(ahead == oneThread);
    }
    SetChainWorkers(-1);
}

// Takes the models strictly by index and compares each with one prepared alone on this thread. The
// cases vary the number of workers, the bytes that may be held ahead and a later change of the
// worker count. With 0 bytes allowed, Take must still return, or the loop would not end.
TEST_F(SceneLoad, PreparationHandsOutEveryModelInChainOrderWhateverItHoldsAheadAndHoweverItIsWidened)
{
    const std::string broken = media_.File("models/broken.x");
    scenetest::WriteText(broken, "xof 0303txt 0032\nMesh { 8; 1.0; }\n");
    const std::string a = Model("a.x"), b = Model("b.x", {{1, 2, 3}, 0.5f});
    const std::vector<std::string> paths = {a, broken, b, media_.File("models/missing.x"), a, b, broken, a};
    const struct
    {
        int workers;
        std::size_t heldBytes;
        int widenedTo; // after the first model is taken
    } cases[] = {{1, 0, 1},   {4, 0, 4}, {4, CChainPreparation::kHeldBytes, 4},
                 {16, 1, 16}, {0, 0, 0}, {1, CChainPreparation::kHeldBytes, 6},
                 {0, 0, 3},   {2, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.workers);
        SCOPED_TRACE(c.heldBytes);
        SCOPED_TRACE(c.widenedTo);
        CChainPreparation preparation(paths, c.workers, c.heldBytes);
        EXPECT_EQ(paths, preparation.Paths());
        for (std::size_t i = 0; i < paths.size(); ++i)
        {
            SCOPED_TRACE(i);
            // The worker count changes after model 0 is taken and before model 1 is asked for.
            // Among the cases are a start without workers that gains three, and a request for
            // fewer than are running.
            if (i == 1)
                preparation.Widen(c.widenedTo);
            const platform::PreparedMesh taken = preparation.Take(i).mesh;
            // Prepared anew for each index, failures included, so that the result and the reason
            // are compared for broken and missing files too.
            const platform::PreparedMesh alone = PrepareSceneMesh(paths[i]).mesh;
            EXPECT_EQ(alone.result, taken.result);
            EXPECT_EQ(alone.failure, taken.failure);
            EXPECT_EQ(alone.vertices, taken.vertices);
            EXPECT_EQ(alone.data.indices, taken.data.indices);
            EXPECT_EQ(alone.data.attributes, taken.data.attributes);
        }
    }
}

// Checks the accounting of memory for prepared models: it rises while workers hold models that
// were not taken, and returns to its start both when all are taken and when the preparation is
// destroyed early.
TEST_F(SceneLoad, ModelsBeingPreparedOrWaitingAreCountedInTheChainsPoolUntilTakenOrLeft)
{
    const std::vector<std::string> paths = {Model("a.x"), Model("b.x", {{1, 2, 3}, 0.5f}), Model("c.x")};
    // The pool is shared by all preparations, so the test compares with this starting value and
    // not with zero.
    const std::uint64_t before = CChainPreparation::Pool().Reserved();
    for (const bool takeAll : {true, false})
    {
        SCOPED_TRACE(takeAll);
        {
            CChainPreparation preparation(paths, 2);
            preparation.Take(0);
            if (takeAll)
                for (std::size_t i = 1; i < paths.size(); ++i)
                    preparation.Take(i);
            else
            {
                // The workers go on with the models after the one taken: loading, then waiting.
                for (int wait = 0; wait < 1000 && CChainPreparation::Pool().Reserved() == before; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // The loop above gives up after 1000 waits of 5 ms, about five seconds, so a pool
                // that does not rise ends in a failed check and not in a hang.
                EXPECT_GT(CChainPreparation::Pool().Reserved(), before);
            }
        }
        // Checked after the inner scope, because the destructor has to give back what was left
        // waiting.
        EXPECT_EQ(CChainPreparation::Pool().Reserved(), before);
    }
}

// Here the caller takes whatever is ready, so models are matched by index and not by order. The
// path b is listed twice and must be handed out once for each index.
TEST_F(SceneLoad, PreparationHandsOutModelsAsTheyArriveEachReadUnderABudgetOfItsOwn)
{
    const std::string broken = media_.File("models/broken.x");
    scenetest::WriteText(broken, "xof 0303txt 0032\nMesh { 8; 1.0; }\n");
    const std::string a = Model("a.x"), b = Model("b.x", {{1, 2, 3}, 0.5f});
    const std::vector<std::string> paths = {a, broken, b, media_.File("models/missing.x"), b};
    std::mutex mutex;
    std::vector<std::string> withoutBudget;
    CChainPreparation::SetLoadHook(
        [&](const std::string& path)
        {
            // The hook runs on the threads that load, possibly several at once, so the list it
            // shares needs the lock.
            const std::lock_guard<std::mutex> lock(mutex);
            if (!platform::CurrentLoadBudget())
                withoutBudget.push_back(path);
        });
    for (const int workers : {0, 1, 3})
    {
        SCOPED_TRACE(workers);
        CChainPreparation preparation(paths, workers);
        std::vector<bool> seen(paths.size(), false);
        // With the latest possible time there is no deadline, so an empty result means that
        // nothing is left, and this ends the loop.
        while (std::optional<ArrivedSceneMesh> arrived =
                   preparation.TakeArrived(std::chrono::steady_clock::time_point::max()))
        {
            // Fatal, because the index is used on both vectors next.
            ASSERT_LT(arrived->index, paths.size());
            EXPECT_FALSE(seen[arrived->index]) << "each model is handed out once";
            seen[arrived->index] = true;
            const platform::PreparedMesh alone = PrepareSceneMesh(paths[arrived->index]).mesh;
            EXPECT_EQ(alone.failure, arrived->prepared.mesh.failure);
            EXPECT_EQ(alone.vertices, arrived->prepared.mesh.vertices);
        }
        EXPECT_EQ(std::vector<bool>(paths.size(), true), seen);
        EXPECT_EQ(paths.size(), preparation.Taken());
    }
    // The hook holds references to the locals of this test, so it has to be removed before they go
    // out of scope.
    CChainPreparation::SetLoadHook({});
    EXPECT_TRUE(withoutBudget.empty());
}

// Holds one load open inside the hook, so that Stop is certain to meet a running load and not one
// that has already finished.
TEST_F(SceneLoad, StoppedPreparationCancelsTheLoadRunningAndHandsOutNothingMore)
{
    const std::string a = Model("a.x"), slow = Model("slow.x");
    std::mutex mutex;
    std::condition_variable changed;
    bool slowStarted = false;
    std::optional<platform::FailureKind> slowEnded;
    // The slow model's reader checks its budget step by step until the load is stopped.
    CChainPreparation::SetLoadHook(
        [&](const std::string& path)
        {
            // The other models pass straight through, so just the slow one is held up.
            if (path != slow)
                return;
            std::unique_lock<std::mutex> lock(mutex);
            slowStarted = true;
            changed.notify_all();
            platform::Failure failure;
            // Spends one unit of work at a time until the budget refuses, which also fills in the
            // failure. wait_for releases the mutex while it waits, so the test thread can read the
            // flags in the meantime.
            while (platform::SpendLoadWork(1, failure))
                changed.wait_for(lock, std::chrono::milliseconds(1));
            slowEnded = failure.kind;
            changed.notify_all();
        });
    {
        // Two workers: one is held by the slow model while the other can read the two models
        // behind it.
        CChainPreparation preparation({slow, a, a}, 2);
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Without this wait, Stop could come before the slow load has begun, and there would
            // be no running load to cancel.
            changed.wait(lock, [&] { return slowStarted; });
        }
        // The models behind the slow one arrive while it is read.
        for (int taken = 0; taken < 2; ++taken)
        {
            const std::optional<ArrivedSceneMesh> arrived =
                preparation.TakeArrived(std::chrono::steady_clock::time_point::max());
            ASSERT_TRUE(arrived);
            EXPECT_NE(0u, arrived->index);
        }
        preparation.Stop();
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The load ends on its worker, some time after Stop, so the test waits for the hook to
            // record the reason.
            changed.wait(lock, [&] { return slowEnded.has_value(); });
        }
        EXPECT_EQ(platform::FailureKind::Cancelled, *slowEnded);
        // With no deadline given, the call still has to come back empty instead of waiting for a
        // model that will not come.
        EXPECT_FALSE(preparation.TakeBy(0, std::chrono::steady_clock::time_point::max()))
            << "a stopped load's model is dropped";
        EXPECT_FALSE(preparation.TakeArrived(std::chrono::steady_clock::time_point::max()));
        // The two models handed out count as taken; the stopped one does not.
        EXPECT_EQ(2u, preparation.Taken());
    }
    CChainPreparation::SetLoadHook({});
}

// Drops a model in three states: perhaps ready or being read (1), surely being read when there are
// workers (2), and with no workers not yet begun (5). In each, the model must not come out later
// and its memory must be given back.
TEST_F(SceneLoad, DroppedModelIsNeverHandedOutWhetherItsLoadRanWaitedOrHadNotStarted)
{
    const std::string a = Model("a.x"), slow = Model("slow.x");
    std::mutex mutex;
    std::condition_variable changed;
    bool slowStarted = false;
    std::optional<platform::FailureKind> slowEnded;
    // The slow model's reader checks its budget step by step until its load is cancelled.
    CChainPreparation::SetLoadHook(
        [&](const std::string& path)
        {
            if (path != slow)
                return;
            std::unique_lock<std::mutex> lock(mutex);
            slowStarted = true;
            changed.notify_all();
            platform::Failure failure;
            while (platform::SpendLoadWork(1, failure))
                changed.wait_for(lock, std::chrono::milliseconds(1));
            slowEnded = failure.kind;
            changed.notify_all();
        });
    const std::uint64_t before = CChainPreparation::Pool().Reserved();
    for (const int workers : {0, 1, 3})
    {
        SCOPED_TRACE(workers);
        {
            CChainPreparation preparation({a, a, slow, a, a, a}, workers);
            // Model 1 is ready or being read by now, model 5 is not started without workers.
            const std::optional<PreparedSceneMesh> first =
                preparation.TakeBy(0, std::chrono::steady_clock::time_point::max());
            ASSERT_TRUE(first);
            preparation.Drop(1);
            preparation.Drop(5);
            // Without workers no other thread starts the slow load, so a wait for slowStarted
            // would not end. There the model is dropped before its load begins.
            if (workers > 0)
            {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return slowStarted; });
                }
                // Called with the mutex released, since the hook has to take it again before it
                // can notice the cancellation and finish.
                preparation.Drop(2);
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return slowEnded.has_value(); });
                EXPECT_EQ(platform::FailureKind::Cancelled, *slowEnded) << "the running load was stopped";
            }
            else
                preparation.Drop(2);
            preparation.Drop(2); // a second drop changes nothing
            std::vector<std::size_t> handedOut;
            while (const std::optional<ArrivedSceneMesh> arrived =
                       preparation.TakeArrived(std::chrono::steady_clock::time_point::max()))
                handedOut.push_back(arrived->index);
            // As they arrive: in any order.
            std::sort(handedOut.begin(), handedOut.end());
            // Model 0 was taken first and 1, 2 and 5 were dropped, which leaves 3 and 4.
            EXPECT_EQ((std::vector<std::size_t>{3, 4}), handedOut);
            // Dropped models count as taken: three handed out and three dropped make six. This
            // differs from a stop, after which the cancelled model is not counted.
            EXPECT_EQ(6u, preparation.Taken());
            EXPECT_FALSE(preparation.TakeBy(1, std::chrono::steady_clock::time_point::max()));
        }
        EXPECT_EQ(before, CChainPreparation::Pool().Reserved()) << "nothing dropped stays counted";
        // Old flags would let the next round go past both waits at once, before its own slow load
        // has started or ended.
        slowStarted = false;
        slowEnded.reset();
    }
    CChainPreparation::SetLoadHook({});
}

// Compares the mesh's own way of loading with the long way through D3DX, byte for byte. The three
// models cover a file with normals, one without, and a cube away from the origin with an extra
// material.
TEST_F(SceneLoad, PreparedMeshesHoldTheBytesOfALoadClonedIntoTheSceneLayoutWithNormalsFromItsAdjacency)
{
    CubeModel plain;
    plain.normals = false;
    CubeModel offset{{5, -2, 1}, 3.0f};
    offset.materials.push_back({});
    const std::string models[] = {Model("a.x"), Model("plain.x", plain), Model("offset.x", offset)};
    CreateDevice();
    for (const std::string& path : models)
    {
        SCOPED_TRACE(path);
        const std::u16string wide = platform::Utf8ToWide(path);
        // The long way: the whole load with its adjacency, a clone, and normals where the file has none.
        ID3DXBuffer* adjacency = nullptr;
        ID3DXMesh* loaded = nullptr;
        ASSERT_EQ(S_OK, D3DXLoadMeshFromXW(wide.c_str(), D3DXMESH_MANAGED, gl_.Device(), &adjacency, nullptr,
                                           nullptr, nullptr, &loaded));
        ID3DXMesh* clone = nullptr;
        ASSERT_EQ(S_OK, loaded->CloneMesh(loaded->GetOptions(), g_SceneVertexElements, gl_.Device(), &clone));
        // Asks the loaded mesh and not the clone: the scene layout has normals whatever the file
        // held, so the clone cannot tell whether they came from it.
        if ((loaded->GetFVF() & D3DFVF_NORMAL) == 0)
        {
            ASSERT_EQ(S_OK,
                      D3DXComputeNormals(clone, static_cast<const DWORD*>(adjacency->GetBufferPointer())));
        }

        CShadedMesh mesh;
        ASSERT_EQ(S_OK, mesh.Load(gl_.Device(), wide.c_str()));
        EXPECT_EQ(VertexBytes(clone), VertexBytes(mesh.pGeometry));
        EXPECT_EQ(clone->GetNumFaces(), mesh.pGeometry->GetNumFaces());
        EXPECT_EQ(clone->GetOptions(), mesh.pGeometry->GetOptions());
        // VertexBytes gives an empty vector when a lock fails, and two empty vectors would pass
        // the comparison above.
        EXPECT_FALSE(VertexBytes(clone).empty());
        // Released in each round, as the device must end with nothing alive.
        clone->Release();
        loaded->Release();
        adjacency->Release();
    }
}

// Unload has to work on a mesh in any of these states: not loaded, or left by a load that failed.
// Afterwards both pointers are null and the count is zero, so it may be used for another load.
TEST_F(SceneLoad, FailedAndNeverLoadedMeshesUnloadToEmpty)
{
    CreateDevice();
    CShadedMesh never;
    never.Unload();
    EXPECT_EQ(nullptr, never.pGeometry);

    CShadedMesh failed;
    EXPECT_TRUE(
        FAILED(failed.Load(gl_.Device(), platform::Utf8ToWide(media_.File("models/none.x")).c_str())));
    failed.Unload();
    EXPECT_EQ(nullptr, failed.pGeometry);
    EXPECT_EQ(nullptr, failed.pMaterialTable);
    EXPECT_EQ(0u, failed.nMaterials);
}

// A copy shares the geometry and the recorded blocks but has a material table of its own, and it
// gives back its reference when it is destroyed.
TEST_F(SceneLoad, CopiesHoldTheirOwnReferences)
{
    const std::string path = Model("a.x");
    CreateDevice();
    CShadedMesh original;
    ASSERT_EQ(S_OK, original.Load(gl_.Device(), platform::Utf8ToWide(path).c_str()));
    // AddRef returns the count after adding, so one less is the count before the call. The Release
    // that follows takes the extra reference away again; the same pair is used for each reading
    // below.
    const ULONG meshRefs = original.pGeometry->AddRef() - 1;
    original.pGeometry->Release();
    {
        // The inner scope destroys the copy before the last reading, which must then be back at
        // the first count.
        const CShadedMesh copy(original);
        EXPECT_EQ(original.pGeometry, copy.pGeometry);
        EXPECT_EQ(meshRefs + 1, original.pGeometry->AddRef() - 1);
        original.pGeometry->Release();
        EXPECT_EQ(original.pMaterialTable[0].hBlock, copy.pMaterialTable[0].hBlock);
        EXPECT_NE(original.pMaterialTable, copy.pMaterialTable);
    }
    EXPECT_EQ(meshRefs, original.pGeometry->AddRef() - 1);
    original.pGeometry->Release();
}

} // namespace
