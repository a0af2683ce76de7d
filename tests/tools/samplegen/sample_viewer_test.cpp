// Tests of the sample collection as a new user meets it: the first start copies the collection of
// the build tree into the missing program folder and shows each of the three chains with its models
// inside the window; every model loads with the textures and the effect it names; an existing
// program folder, even an empty one, is never touched. Each test uses a documents folder of its own.
#include "tests/support/viewer_session.h"
#include "tests/support/book_test_support.h"
#include "tests/support/gl_test_context.h"

#include "book/carousel.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/device_resources.h"
#include "scene/shaded_mesh.h"

#include "platform/core/program_data.h"
#include "platform/core/text_conversion.h"
#include "platform/loading/d3dx_mesh.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const char* const kSampleModels[] = {"Airplane/airplane.x", "Misc/sphere0.x",      "Misc/sphere.x",
                                     "Misc/ball.x",         "Misc/OcclusionBox.x", "Misc/teapot.x",
                                     "Misc/knot.x",         "Earth/sphereband.x",  "Car/car2.x",
                                     "Arrow/arrow.x",       "Dwarf/Dwarf.x",       "Virus/cytovirus.x"};

// Every regular file under `folder` by its relative path, with its bytes.
using FolderContents = std::map<std::string, std::string>;

FolderContents ReadFolder(const fs::path& folder)
{
    FolderContents contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        contents[fs::relative(entry.path(), folder).generic_string()] =
            std::string(std::istreambuf_iterator<char>(file), {});
    }
    return contents;
}

// A documents folder of its own, set as the user's, with no program folder in it yet.
class FreshDocuments
{
public:
    fs::path Documents() const { return temp_.path() / "Documents"; }
    fs::path ProgramFolder() const { return Documents() / "Harwend" / "Tavrin 3D Viveruzi"; }

private:
    booktest::TempFolder temp_;
    booktest::ScopedEnvironment environment_{"XDG_DOCUMENTS_DIR", Documents().string()};
};

const fs::path& SampleCollection()
{
    static const fs::path collection = platform::FindSampleCollection().value_or(fs::path());
    return collection;
}

} // namespace

TEST(SampleCollectionInstall, CopiesEverythingIntoAMissingFolderAndNeverTouchesAnExistingOne)
{
    ASSERT_FALSE(SampleCollection().empty()) << "no sample collection beside the test";
    const FolderContents collection = ReadFolder(SampleCollection());
    for (const char* model : kSampleModels)
        EXPECT_EQ(1u, collection.count(model)) << model;

    FreshDocuments documents;
    ASSERT_TRUE(platform::InstallSampleCollection(documents.ProgramFolder()));
    EXPECT_EQ(collection, ReadFolder(documents.ProgramFolder()));

    FreshDocuments empty;
    fs::create_directories(empty.ProgramFolder());
    EXPECT_FALSE(platform::InstallSampleCollection(empty.ProgramFolder()));
    EXPECT_TRUE(fs::is_empty(empty.ProgramFolder()));
}

// The scene's device objects made by the device callbacks over a headless context, with the
// collection installed into the program folder as a first start installs it.
class SampleModelLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::InstallSampleCollection(documents_.ProgramFolder()));
        ASSERT_TRUE(gl_.Open());
        g_pCarousel = &noBook_;
        D3DSURFACE_DESC desc{};
        desc.Width = 64;
        desc.Height = 64;
        ASSERT_EQ(S_OK, OnDeviceCreated(gl_.Device(), &desc, nullptr));
        created_ = true;
        ASSERT_EQ(S_OK, OnDeviceReset(gl_.Device(), &desc, nullptr));
    }
    void TearDown() override
    {
        if (created_)
        {
            OnDeviceLost(nullptr);
            OnDeviceDestroyed(nullptr);
        }
        g_pCarousel = nullptr;
        g_nObjects = g_nCurrent = 0;
        ForgetAllObjects();
        gl_.Close();
    }

    FreshDocuments documents_;
    test::GLTestContext gl_;
    CCarousel noBook_;
    bool created_ = false;
};

TEST_F(SampleModelLoad, EveryModelFindsEveryTextureAndEffectItNames)
{
    ASSERT_NE(nullptr, g_pSceneEffect);
    ASSERT_NE(nullptr, g_pLobbyCube);
    int namedEffects = 0;
    for (const char* model : kSampleModels)
    {
        SCOPED_TRACE(model);
        const std::string path = (documents_.ProgramFolder() / model).string();

        // What the file names, as the loader reads it.
        LPD3DXBUFFER materialBuffer = nullptr;
        LPD3DXBUFFER instanceBuffer = nullptr;
        DWORD count = 0;
        LPD3DXMESH raw = nullptr;
        ASSERT_EQ(S_OK, D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, gl_.Device(), nullptr,
                                           &materialBuffer, &instanceBuffer, &count, &raw));
        const auto* materials = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        const auto* instances = static_cast<const D3DXEFFECTINSTANCE*>(instanceBuffer->GetBufferPointer());
        std::vector<bool> namesTexture, namesEffect;
        for (DWORD i = 0; i < count; ++i)
        {
            namesTexture.push_back(materials[i].pTextureFilename && *materials[i].pTextureFilename);
            namesEffect.push_back(instances[i].pEffectFilename && *instances[i].pEffectFilename);
        }
        raw->Release();
        materialBuffer->Release();
        instanceBuffer->Release();
        EXPECT_NE(namesTexture.end(), std::find(namesTexture.begin(), namesTexture.end(), true))
            << "the collection's models are textured";

        CShadedMesh mesh;
        ASSERT_EQ(S_OK, mesh.Load(gl_.Device(), platform::Utf8ToWide(path).c_str()));
        ASSERT_EQ(count, mesh.nMaterials);
        for (DWORD i = 0; i < count; ++i)
        {
            SCOPED_TRACE(i);
            const MeshMaterial& record = mesh.pMaterialTable[i];
            ASSERT_NE(nullptr, record.pMatEffect);
            ASSERT_NE(nullptr, record.pMatTexture);
            if (namesTexture[i])
            {
                EXPECT_NE(g_pWhiteTex, record.pMatTexture);
            }
            if (namesEffect[i])
            {
                ++namedEffects;
                EXPECT_NE(g_pSceneEffect, record.pMatEffect);
            }
            else
            {
                EXPECT_EQ(g_pSceneEffect, record.pMatEffect);
            }
        }
        if (std::string(model) == "Misc/knot.x")
        {
            EXPECT_TRUE(namesEffect.at(0)) << "the knot glows with an effect of its own";
        }
    }
    EXPECT_GT(namedEffects, 0);
}

namespace
{

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Drawn pixels in the square of half-width `radius` around a point, and pixels looked at.
struct Coverage
{
    int drawn = 0;
    int total = 0;
};

Coverage DrawnAround(const apptest::ViewerSession& viewer, std::array<int, 2> centre, int radius)
{
    Coverage coverage;
    for (int y = std::max(0, centre[1] - radius); y <= std::min(kHeight - 1, centre[1] + radius); ++y)
        for (int x = std::max(0, centre[0] - radius); x <= std::min(kWidth - 1, centre[0] + radius); ++x)
        {
            ++coverage.total;
            coverage.drawn += apptest::IsClearColour(viewer.PixelAt(x, y)) ? 0 : 1;
        }
    return coverage;
}

// The place of ring position `k` of `count`, the front place being position 0.
D3DXVECTOR3 RingPlace(int k, int count)
{
    const float angle = 2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(count);
    return D3DXVECTOR3(-3.0f * std::sin(angle), 0.0f, -3.0f * std::cos(angle));
}

void ExpectChainShownInsideTheWindow(const apptest::ViewerSession& viewer, int meshes)
{
    ASSERT_EQ(kWidth, viewer.Width());
    ASSERT_EQ(kHeight, viewer.Height());
    ASSERT_EQ(meshes, g_nMeshes);

    // The front model covers much of the middle of its place (a knot has a hole at its centre).
    const Coverage front = DrawnAround(viewer, viewer.Project(RingPlace(0, meshes)), 40);
    EXPECT_GT(front.drawn * 3, front.total) << "front model: " << front.drawn << " of " << front.total;

    // Every other place of the ring shows something of a model.
    for (int k = 1; k < meshes; ++k)
        EXPECT_GT(DrawnAround(viewer, viewer.Project(RingPlace(k, meshes)), 6).drawn, 0)
            << "ring place " << k;

    // Nothing of the ring reaches the window's edges.
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!apptest::IsClearColour(viewer.PixelAt(x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(left, 0);
    EXPECT_LT(right, kWidth - 1);
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, kHeight - 1);
}

} // namespace

TEST(SampleFirstRun, CopiesTheCollectionAndShowsEachChainsModelsInsideTheWindow)
{
    FreshDocuments documents;
    ASSERT_FALSE(SampleCollection().empty());
    apptest::ViewerSession viewer;
    ASSERT_EQ(S_OK, viewer.Start(u"-width:640 -height:480"));
    FolderContents installed = ReadFolder(documents.ProgramFolder());
    EXPECT_EQ(1u, installed.erase("tavrin.trvx")) << "the default book is built in the program folder";
    EXPECT_EQ(ReadFolder(SampleCollection()), installed);

    // The up arrow leads from the first chain to the second and on to the third.
    viewer.Frames(1);
    for (const int meshes : {8, 13, 3})
    {
        SCOPED_TRACE(meshes);
        ExpectChainShownInsideTheWindow(viewer, meshes);
        viewer.Key(VK_UP);
        viewer.Frames(1);
    }
    EXPECT_EQ(0, viewer.Exit());
}

// Without its book the second start builds the default book again, but the folder is the user's now.
TEST(SampleFirstRun, ASecondStartLeavesAnExistingProgramFolderExactlyAsItWas)
{
    FreshDocuments documents;
    {
        apptest::ViewerSession first;
        ASSERT_EQ(S_OK, first.Start());
        first.Frames(1);
        EXPECT_EQ(0, first.Exit());
    }
    const fs::path folder = documents.ProgramFolder();
    booktest::WriteBytes((folder / "Misc/teapot.x").string(), "xof 0303txt 0032\n");
    fs::remove(folder / "Dwarf/Dwarf.x");
    fs::remove(folder / "Airplane/airplane_body.png");
    fs::remove(folder / "tavrin.trvx");
    const FolderContents before = ReadFolder(folder);

    apptest::ViewerSession second;
    ASSERT_EQ(S_OK, second.Start());
    second.Frames(1);
    EXPECT_EQ(0, second.Exit());
    FolderContents after = ReadFolder(folder);
    EXPECT_EQ(1u, after.erase("tavrin.trvx")) << "the default book is built again";
    EXPECT_EQ(before, after);
}

TEST(SampleRepair, AnExistingFolderGetsItsMissingCubeMapBackAndKeepsEverythingElse)
{
    FreshDocuments documents;
    {
        apptest::ViewerSession first;
        ASSERT_EQ(S_OK, first.Start());
        EXPECT_EQ(0, first.Exit());
    }
    const fs::path folder = documents.ProgramFolder();
    fs::remove(folder / "Lobby/lobbycube.dds");
    booktest::WriteBytes((folder / "Misc/teapot.x").string(), "my own teapot");
    fs::remove(folder / "Dwarf/Dwarf.x");
    FolderContents before = ReadFolder(folder);

    apptest::ViewerSession second;
    ASSERT_EQ(S_OK, second.Start()) << "the start finds its cube map again";
    second.Frames(1);
    EXPECT_TRUE(second.boxes.empty());
    EXPECT_EQ(0, second.Exit());
    FolderContents after = ReadFolder(folder);
    ASSERT_EQ(1u, after.count("Lobby/lobbycube.dds"));
    EXPECT_EQ(booktest::ReadBytes((SampleCollection() / "Lobby/lobbycube.dds").string()),
              after["Lobby/lobbycube.dds"]);
    after.erase("Lobby/lobbycube.dds");
    after.erase("tavrin.trvx");
    before.erase("tavrin.trvx");
    EXPECT_EQ(before, after) << "nothing else was touched";
}
