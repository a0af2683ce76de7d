// Tests of the texture files chain preparation reads ahead of the device: one decoding per file for
// every thread that asks, whatever the file holds later, and none of a file the cache holds.
#include "scene/texture_preparation.h"

#include "tests/support/scene_media.h"

#include "platform/core/text_conversion.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

std::vector<std::uint8_t> FirstLevel(const platform::PreparedTexture& texture)
{
    return texture.image.surfaces.empty() ? std::vector<std::uint8_t>() : texture.image.surfaces.front();
}

TEST(TexturePreparation, EachFileIsDecodedOnceForEveryThreadAndFilesTheCacheHoldsAreLeftAlone)
{
    scenetest::MediaFolder media;
    const std::u16string shared = platform::Utf8ToWide(media.File("shared.dds"));
    const std::u16string made = platform::Utf8ToWide(media.File("made.dds"));
    const std::u16string missing = platform::Utf8ToWide(media.File("missing.dds"));
    scenetest::WriteTexelTexture(platform::WideToUtf8(shared), 0xFF00FF00u);
    scenetest::WriteTexelTexture(platform::WideToUtf8(made), 0xFFFF0000u);
    CTexturePreparation textures({made});

    std::vector<std::shared_ptr<const platform::PreparedTexture>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = textures.Prepare(shared); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(nullptr, got[0]);
    EXPECT_EQ(S_OK, got[0]->result);
    EXPECT_EQ((std::vector<std::uint8_t>{0, 255, 0, 255}), FirstLevel(*got[0]));
    for (const auto& texture : got)
        EXPECT_EQ(got[0], texture);

    // The file is not read again once decoded.
    scenetest::WriteTexelTexture(platform::WideToUtf8(shared), 0xFF0000FFu);
    EXPECT_EQ(got[0], textures.Prepare(shared));

    EXPECT_EQ(nullptr, textures.Prepare(made)) << "the cache holds its texture";
    const auto absent = textures.Prepare(missing);
    ASSERT_NE(nullptr, absent);
    EXPECT_EQ(D3DERR_NOTFOUND, absent->result);
    EXPECT_NE(std::string::npos, absent->reason.find("missing.dds")) << absent->reason;
}

} // namespace
