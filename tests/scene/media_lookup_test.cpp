// Tests of where model media are looked for: mesh folders, each texture candidate in its order,
// letter case that differs from the disk, effect candidates, and paths that do not fit their fields.
#include "scene/media_lookup.h"

#include "tests/support/scene_media.h"

#include "platform/core/text_conversion.h"

#include <gtest/gtest.h>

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
    const std::u16string path = u"/" + std::u16string(300, u'd') + u"/ship.x";
    WCHAR folder[MAX_PATH];
    folder[0] = u'x';
    EXPECT_FALSE(FindMeshFolder(path.c_str(), folder));
    EXPECT_EQ(0, folder[0]);
}

class MediaLookup : public ::testing::Test
{
protected:
    std::string Model(const std::string& file) { return media_.File("models/" + file); }
    std::u16string ModelFolder() { return Wide((media_.Root() / "models").string() + "/"); }
    std::string Shared(const std::string& file) { return (media_.ProgramFolder() / file).string(); }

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
    scenetest::WriteTexelTexture(Model("hull.dds"), 0xFF0000FFu);
    EXPECT_EQ(Model("hull.dds"), Texture("C:\\Users\\someone\\Desktop\\art\\hull.dds"));
    EXPECT_EQ(Model("hull.dds"), Texture("/home/other/art/hull.dds"));
}

TEST_F(MediaLookup, TextureWhoseLetterCaseDiffersFromTheDiskIsFound)
{
    scenetest::WriteTexelTexture(Model("Maps/Sail.DDS"), 0xFF0000FFu);
    EXPECT_EQ(Model("Maps/Sail.DDS"), Texture("maps\\sail.dds"));
    scenetest::WriteTexelTexture(Shared("Deck.dds"), 0xFF0000FFu);
    EXPECT_EQ(Shared("Deck.dds"), Texture("DECK.DDS"));
}

TEST_F(MediaLookup, TextureFoundNowhereGivesTheProgramFolderCandidate)
{
    EXPECT_EQ(Shared("missing.dds"), Texture("missing.dds"));
}

TEST_F(MediaLookup, EffectCandidatesFollowTheirOrder)
{
    const std::string sharedFx = (media_.ProgramFolder() / "SharedFx" / "glow.fx").string();
    scenetest::WriteText(sharedFx, "effect 1;");
    EXPECT_EQ(sharedFx, Effect("glow.fx"));
    scenetest::WriteText(Model("glow.fx"), "effect 1;");
    EXPECT_EQ(Model("glow.fx"), Effect("glow.fx"));
    EXPECT_EQ("nowhere.fx", Effect("nowhere.fx")) << "the bare name is the last resort";
}

TEST_F(MediaLookup, CandidatesThatDoNotFitAreSkipped)
{
    const std::string longName = std::string(300, 'n') + ".dds";
    WCHAR found[MAX_PATH];
    EXPECT_FALSE(FindMaterialTexture(ModelFolder().c_str(), Wide(longName).c_str(), found));
    EXPECT_FALSE(FindMaterialEffect(ModelFolder().c_str(), Wide(std::string(300, 'e')).c_str(), found));
}

} // namespace
