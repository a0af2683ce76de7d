// Tests of where model media are looked for: mesh folders, each texture candidate in its order,
// letter case that differs from the disk, effect candidates, paths that do not fit their fields,
// and the folder listings one load keeps for all its materials, with the load's budget.
#include "scene/media_lookup.h"
#include "scene/shaded_mesh.h"
#include "scene/texture_preparation.h"

#include "tests/support/scene_media.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/core/text_conversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace
{

std::u16string Wide(const std::string& text)
{
    return platform::Utf8ToWide(text);
}

std::string Narrow(const WCHAR* text)
{
    return platform::WideToUtf8(text);
}

// Both kinds of separator count and the last one of either kind ends the folder:
// "models\mixed/ship.x" is cut after the slash, not after the backslash. The separator stays, so a
// file name can be appended directly, and a bare file name gives "./" instead of an empty folder.
TEST(MeshFolder, IsThePathUpToItsLastSeparator)
{
    const struct
    {
        const char16_t* path;
        const char* folder;
    } cases[] = {
        {u"/models/ship/ship.x", "/models/ship/"},
        {u"C:\\Models\\ship.x", "C:\\Models\\"},
        {u"models\\mixed/ship.x", "models\\mixed/"},
        {u"ship.x", "./"},
    };
    for (const auto& c : cases)
    {
        WCHAR folder[MAX_PATH];
        ASSERT_TRUE(FindMeshFolder(c.path, folder));
        EXPECT_EQ(c.folder, Narrow(folder));
    }
}

TEST(MeshFolder, TooLongForItsFieldIsRefusedAndLeftEmpty)
{
    // The folder part alone is 302 characters (a slash, 300 letters, a slash), so it is the folder
    // and not the file name that overflows the field.
    const std::u16string path = u"/" + std::u16string(300, u'd') + u"/ship.x";
    WCHAR folder[MAX_PATH];
    // Filled beforehand, so that an empty field afterwards proves the refused call cleared it.
    folder[0] = u'x';
    EXPECT_FALSE(FindMeshFolder(path.c_str(), folder));
    EXPECT_EQ(0, folder[0]);
}

// Holds the two places the look-ups search: the model's folder under Root() and the program
// folder. Model() and Shared() spell the full path of a file in each, and the tests compare those
// with the path a look-up returns. Each test runs on a fixture object of its own, with its own
// media_.
class MediaLookup : public ::testing::Test
{
protected:
    std::string Model(const std::string& file) { return media_.File("models/" + file); }
    // Ends with a separator, the form FindMeshFolder gives.
    std::u16string ModelFolder() { return Wide((media_.Root() / "models").string() + "/"); }
    std::string Shared(const std::string& file) { return (media_.ProgramFolder() / file).string(); }

    // Expects success even for a texture that is nowhere, since the last candidate is returned
    // then as well. Tests of a refusal call FindMaterialTexture themselves.
    std::string Texture(const std::string& name)
    {
        WCHAR found[MAX_PATH];
        EXPECT_TRUE(FindMaterialTexture(ModelFolder().c_str(), Wide(name).c_str(), found));
        return Narrow(found);
    }
    std::string Effect(const std::string& name)
    {
        WCHAR found[MAX_PATH];
        EXPECT_TRUE(FindMaterialEffect(ModelFolder().c_str(), Wide(name).c_str(), found));
        return Narrow(found);
    }

    scenetest::MediaFolder media_;
};

TEST_F(MediaLookup, TextureBesideTheModelComesFirst)
{
    // The same name lies in both folders, so only the order of the candidates decides.
    scenetest::WriteTexelTexture(Model("wood.dds"), 0xFF00FF00u);
    scenetest::WriteTexelTexture(Shared("wood.dds"), 0xFFFF0000u);
    EXPECT_EQ(Model("wood.dds"), Texture("wood.dds"));
}

TEST_F(MediaLookup, TextureMissingBesideTheModelIsTakenFromTheProgramFolder)
{
    scenetest::WriteTexelTexture(Shared("stone.dds"), 0xFFFF0000u);
    EXPECT_EQ(Shared("stone.dds"), Texture("stone.dds"));
}

TEST_F(MediaLookup, TextureNamedWithAnotherMachinesFolderIsFoundByItsFileName)
{
    // None of the folders in the two names is in the fixture; only the last component matches,
    // whether backslashes or slashes precede it.
    scenetest::WriteTexelTexture(Model("hull.dds"), 0xFF0000FFu);
    EXPECT_EQ(Model("hull.dds"), Texture("C:\\Users\\someone\\Desktop\\art\\hull.dds"));
    EXPECT_EQ(Model("hull.dds"), Texture("/home/other/art/hull.dds"));
}

TEST_F(MediaLookup, TextureWhoseLetterCaseDiffersFromTheDiskIsFound)
{
    // The name differs from the disk in the folder's case, the file's case and the separator at
    // once. The second half shows that the program folder is matched the same way.
    scenetest::WriteTexelTexture(Model("Maps/Sail.DDS"), 0xFF0000FFu);
    EXPECT_EQ(Model("Maps/Sail.DDS"), Texture("maps\\sail.dds"));
    scenetest::WriteTexelTexture(Shared("Deck.dds"), 0xFF0000FFu);
    EXPECT_EQ(Shared("Deck.dds"), Texture("DECK.DDS"));
}

TEST_F(MediaLookup, TextureFoundNowhereGivesTheProgramFolderCandidate)
{
    // Success here doesn't mean that the file exists: the path returned is merely the last one
    // worth trying.
    EXPECT_EQ(Shared("missing.dds"), Texture("missing.dds"));
}

TEST_F(MediaLookup, TexturesComeOnlyFromTheModelsNeighbourhoodOrTheProgramFolder)
{
    // Collections keep a textures folder beside the models' folder.
    Model("ship.x"); // the models' folder, which the names climb out of
    scenetest::WriteTexelTexture(media_.File("textures/oak.dds"), 0xFF00FF00u);
    // Compared as files and not as text, because the path found may still contain the "..".
    EXPECT_TRUE(std::filesystem::equivalent(media_.File("textures/oak.dds"), Texture("../textures/oak.dds")));

    // A name that climbs out of the neighbourhood finds nothing, and no candidate is given to try.
    const std::filesystem::path outside =
        media_.Root().parent_path() / ("outside_" + media_.Root().filename().string());
    std::filesystem::create_directories(outside);
    // The file really exists, so the refusal below comes from where it lies and not from its
    // absence.
    scenetest::WriteTexelTexture((outside / "secret.dds").string(), 0xFFFF0000u);
    // From Root()/models the first ".." leads to Root(), where textures was still allowed, and the
    // second to Root()'s parent, which is too far.
    const std::string climb = "../../" + outside.filename().string() + "/secret.dds";
    WCHAR found[MAX_PATH];
    EXPECT_FALSE(FindMaterialTexture(ModelFolder().c_str(), Wide(climb).c_str(), found));
    // Starts as true, so that false afterwards must have been written by the call.
    bool besideModel = true;
    EXPECT_FALSE(FindMaterialTextureQuietly(ModelFolder().c_str(), Wide(climb).c_str(), found, &besideModel));
    EXPECT_FALSE(besideModel);
    // This folder lies beside Root() and not under it, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

TEST_F(MediaLookup, EffectCandidatesFollowTheirOrder)
{
    // Only the shared effect exists at first; the model's own copy, written later, then takes
    // precedence over it.
    const std::string sharedFx = (media_.ProgramFolder() / "SharedFx" / "glow.fx").string();
    scenetest::WriteText(sharedFx, "effect 1;");
    EXPECT_EQ(sharedFx, Effect("glow.fx"));
    scenetest::WriteText(Model("glow.fx"), "effect 1;");
    EXPECT_EQ(Model("glow.fx"), Effect("glow.fx"));
    EXPECT_EQ("nowhere.fx", Effect("nowhere.fx")) << "the bare name is the last resort";
}

TEST_F(MediaLookup, CandidatesThatDoNotFitAreSkipped)
{
    // At 304 characters the name overflows the field without any folder before it. The effect name
    // is also too long as a bare name, so even that last resort fails.
    const std::string longName = std::string(300, 'n') + ".dds";
    WCHAR found[MAX_PATH];
    EXPECT_FALSE(FindMaterialTexture(ModelFolder().c_str(), Wide(longName).c_str(), found));
    EXPECT_FALSE(FindMaterialEffect(ModelFolder().c_str(), Wide(std::string(300, 'e')).c_str(), found));
}

TEST_F(MediaLookup, ALoadListsEachFolderOnceForAllItsMaterials)
{
    for (int i = 0; i < 300; ++i)
        scenetest::WriteText(Model("other" + std::to_string(i) + ".txt"), "");
    scenetest::WriteTexelTexture(Model("Maps/Sail.DDS"), 0xFF0000FFu);
    scenetest::WriteTexelTexture(Model("Hull.dds"), 0xFF0000FFu);
    CMediaListing listing;
    const auto find = [&](const std::string& name)
    {
        WCHAR found[MAX_PATH];
        bool besideModel = false;
        EXPECT_TRUE(FindMaterialTextureQuietly(ModelFolder().c_str(), Wide(name).c_str(), found, &besideModel,
                                               &listing));
        return Narrow(found);
    };
    EXPECT_EQ(Model("Maps/Sail.DDS"), find("maps\\sail.dds"));
    const std::size_t listedForTheFirst = listing.FoldersListed();
    // Without this, a counter stuck at zero would satisfy the upper bound at the end.
    EXPECT_GE(listedForTheFirst, 1u);
    // Each miss goes through to the program folder's candidate. If folders were listed anew each
    // time, the count would grow with these 1000 look-ups.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(Shared("missing" + std::to_string(i) + ".dds"),
                  find("missing" + std::to_string(i) + ".dds"));
    EXPECT_EQ(Model("Hull.dds"), find("HULL.DDS"));
    EXPECT_EQ(Model("Maps/Sail.DDS"), find("MAPS/SAIL.dds"));
    // The model's folder and the program's folder, each listed once for every look-up after the first.
    EXPECT_LE(listing.FoldersListed(), listedForTheFirst + 1);
}

TEST_F(MediaLookup, ALoadStoppedByItsStarterLooksForNothingMore)
{
    scenetest::WriteTexelTexture(Model("wood.dds"), 0xFF00FF00u);
    platform::LoadBudget budget(1 << 20, 1 << 20);
    // The look-ups aren't handed the budget; they spend from it while this scope is alive. It is
    // declared after the budget and so ends before it.
    platform::LoadBudgetScope scope(budget);
    CMediaListing listing;
    WCHAR found[MAX_PATH];
    bool besideModel = false;
    EXPECT_TRUE(
        FindMaterialTextureQuietly(ModelFolder().c_str(), u"WOOD.DDS", found, &besideModel, &listing));
    EXPECT_TRUE(besideModel);
    EXPECT_GT(budget.StepsSpent(), 0u);
    budget.Cancel();
    // The name, folder and listing are those that succeeded a moment ago, so only the cancellation
    // can explain the different outcome. The flag is still true from that call and must be reset.
    FindMaterialTextureQuietly(ModelFolder().c_str(), u"WOOD.DDS", found, &besideModel, &listing);
    EXPECT_FALSE(besideModel);
    EXPECT_EQ(listing.Stopped().kind, platform::FailureKind::Cancelled);
}

// The model of the report: 20,000 materials each naming a texture that is nowhere, beside 5,000
// other files, listed the folder again for every look-up (48 s on the worker alone).
TEST_F(MediaLookup, TwentyThousandMaterialsNamingMissingTexturesAreLookedForWithinTheSteps)
{
    // Makes every listing costly: 20,000 look-ups that each read 5,000 entries again would come to
    // 100 million.
    for (int i = 0; i < 5000; ++i)
        std::ofstream(Model("other" + std::to_string(i) + ".dat"));
    std::ofstream library(Model("many.mtl"));
    std::ofstream model(Model("many.obj"));
    model << "mtllib many.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int m = 0; m < 20000; ++m)
    {
        // Each material names a different texture, so an answer remembered for one name can't
        // serve the next.
        library << "newmtl m" << m << "\nmap_Kd Missing_" << m << ".png\n";
        model << "usemtl m" << m << "\nf 1 2 3\n";
    }
    // Closed before the load, since text still in the stream buffers would be absent from the
    // files it reads.
    library.close();
    model.close();

    platform::LoadBudget budget(platform::kMaxModelLoadBytes, platform::kMaxLoadSteps);
    platform::LoadBudgetScope scope(budget);
    CTexturePreparation textures({});
    const auto start = std::chrono::steady_clock::now();
    const PreparedSceneMesh prepared = PrepareSceneMesh(Model("many.obj"), &textures);
    // The time is only recorded, as it depends on the machine; the check at the end counts steps
    // instead.
    RecordProperty(
        "seconds",
        std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    ASSERT_TRUE(SUCCEEDED(prepared.mesh.result)) << prepared.mesh.failure.reason;
    ASSERT_EQ(prepared.mesh.cpu.materials.size(), 20000u);
    ASSERT_EQ(prepared.textures.size(), 20000u);
    // Every material was looked for before the load's steps ran out, and none was found.
    for (const PreparedMaterialTexture& texture : prepared.textures)
    {
        // A path together with a false besideModel is the result for a texture found nowhere.
        // ASSERT stops at the first wrong material instead of reporting up to 20,000.
        ASSERT_FALSE(texture.path.empty());
        ASSERT_FALSE(texture.besideModel);
    }
    EXPECT_LT(budget.StepsSpent(), platform::kMaxLoadSteps);
}

} // namespace
