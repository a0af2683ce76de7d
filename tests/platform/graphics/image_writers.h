// This file contains writers of the image files the decoder tests need, made in memory: PNGs of
// every colour type through libpng, JPEGs through libjpeg (grey, RGB, CMYK, progressive, with a
// scan script of our choosing) and BMP and TGA files byte by byte. A writer that libpng or libjpeg
// refuses stops the test program, as its input is the test's own.
#pragma once

// jpeglib.h needs the size types declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace test
{

using ImageFile = std::vector<std::uint8_t>;

// A PNG of `rows` in the file's own sample layout (libpng's packed rows for the colour type and
// depth); `palette` holds RGB triples, `transparency` the tRNS chunk's bytes when not empty.
ImageFile WritePng(int width, int height, int colorType, int depth, bool interlaced,
                   const std::vector<std::vector<std::uint8_t>>& rows,
                   const std::vector<std::uint8_t>& palette = {},
                   const std::vector<std::uint8_t>& transparency = {});

struct JpegOptions
{
    J_COLOR_SPACE space = JCS_RGB; // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK; the samples given
    int quality = 100;
    bool fullChroma = true; // every component at full resolution
    bool progressive = false;
    std::vector<jpeg_scan_info> script; // a scan script of our own when not empty
    bool optimizeTables = false;        // Huffman tables of the image rather than the standard ones
};

// A JPEG whose row `y` `row(y, samples)` fills with width x components samples.
ImageFile WriteJpeg(int width, int height, const JpegOptions& options,
                    const std::function<void(int, std::uint8_t*)>& row);

// The progressive script of one grey component that refines every coefficient alone from bit
// `topBit` down: 1 + topBit scans for each of the 64 coefficients.
std::vector<jpeg_scan_info> EveryCoefficientRefinedScript(int topBit);

void AppendLittle16(ImageFile& file, std::uint32_t value);
void AppendLittle32(ImageFile& file, std::uint32_t value);

} // namespace test
