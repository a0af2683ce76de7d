// This file contains the reading of a PNG file back for tests that check a picture the program
// wrote: its size and its pixels as R, G, B, A bytes, rows top first. A file that cannot be read or
// decoded adds a test failure and gives an empty picture.
#pragma once

#include "platform/graphics/image_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test
{

struct RgbaPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const
    {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
};

inline RgbaPicture ReadPngFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    platform::DecodedImage image;
    platform::Failure failure;
    platform::ImageHeader header;
    if (bytes.empty() || !platform::ReadImageHeader(bytes, &header, &failure) ||
        header.kind != platform::ImageKind::Png || !platform::DecodeImage(bytes, &image, &failure))
    {
        ADD_FAILURE() << path << " is no PNG: " << failure.reason;
        return {};
    }
    RgbaPicture picture{image.width, image.height, std::move(image.bgra)};
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        std::swap(picture.rgba[i], picture.rgba[i + 2]);
    return picture;
}

} // namespace test
