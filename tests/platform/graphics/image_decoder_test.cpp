// Tests of the image decoder: good PNG, JPEG, BMP and TGA files of every layout it takes decode to
// their texels; damaged JPEGs and PNGs made from good ones, decoded one after another in one
// process, end with an image or a reason and leave nothing reserved nor anything that changes the
// next decode; a JPEG's scans, its undefined tables, the load budget and damaged BMP and TGA
// headers end a decode with the reason they should.
#include "tests/platform/graphics/image_writers.h"

#include "platform/core/load_budget.h"
#include "platform/graphics/image_decoder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

using platform::DecodedImage;
using platform::Failure;
using platform::FailureKind;
using platform::ImageKind;
using test::ImageFile;
using Rgba = std::array<std::uint8_t, 4>;

// The fifteen texels of a picture make rows of 5, 10, 15 or 20 bytes, or a few bits. At 24 bits a
// BMP row is 15 bytes and needs one of padding; at 2 bits a PNG row is 10 bits and ends in a
// partly used byte.
constexpr int kWidth = 5; // odd, so that every format's rows carry padding or a partial byte
constexpr int kHeight = 3;

// Four colours with channels of 0 and 255 only, which 5- and 6-bit channels keep exactly.
constexpr Rgba kColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255}};

// Steps by one along a row and by two from row to row: row 0 reads 0 1 2 3 0 and row 1 reads 2 3 0
// 1 2. Neighbouring texels therefore differ both across and down, and a reader that slips by a
// pixel or a channel meets the wrong colour.
int ColourIndex(int x, int y)
{
    return (x + 2 * y) % 4;
}

// Looks the index up in kColours, so that palette files, which store ColourIndex, and files that
// store the channels are expected to give the same picture.
Rgba Colour(int x, int y)
{
    return kColours[ColourIndex(x, y)];
}

// The cast wraps at 256: texel (4, 1) is 260 and becomes 4, texel (4, 2) is 280 and becomes 24.
// The fifteen values still differ from one another, and 60 occurs once, at (1, 0), which the case
// with a transparent grey depends on.
std::uint8_t Grey(int x, int y)
{
    return static_cast<std::uint8_t>(x * 60 + y * 20);
}

// The expected texels of a picture, in RGBA, rows from the top.
std::vector<Rgba> Picture(const std::function<Rgba(int, int)>& texel, int width = kWidth,
                          int height = kHeight)
{
    // Filled along x first and then y, the order in which TexelsOf lists a decoded image, so the
    // two vectors can be compared index by index.
    std::vector<Rgba> texels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texels.push_back(texel(x, y));
    return texels;
}

// The expectation for formats that store no alpha: the colour stays and the texel counts as fully
// opaque, even where kColours gives it an alpha of 128 or 0.
Rgba Opaque(Rgba c)
{
    c[3] = 255;
    return c;
}

// Calls `put` for the texels of a row from left to right, handing it that row's vector to append
// to. The bytes per texel follow from what `put` appends, so one helper serves grey, RGB, RGBA and
// 16-bit samples.
std::vector<std::vector<std::uint8_t>>
Rows(const std::function<void(int, int, std::vector<std::uint8_t>&)>& put)
{
    std::vector<std::vector<std::uint8_t>> rows(kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            put(x, y, rows[std::size_t(y)]);
    return rows;
}

// Palette indices of `bits` each, packed from the high bits of each byte as PNG and BMP pack them.
std::vector<std::uint8_t> PackedRow(int y, int bits, const std::function<int(int, int)>& index)
{
    // Rounds the bits of a row up to whole bytes: 2-bit indices need 10 bits and so 2 bytes, 4-bit
    // ones 20 bits and so 3 bytes. The bytes start at 0 because the loop ORs the indices in, and
    // unused low bits stay 0.
    std::vector<std::uint8_t> row((std::size_t(kWidth) * bits + 7) / 8, 0);
    // The shift leaves the leftmost pixel in the highest bits. With 2 bits, x = 3 goes to byte 0
    // shifted by 0 and x = 4 to byte 1 shifted by 6, so row 1, with indices 2 3 0 1 2, packs to
    // 0xB1 0x80. An index must fit in `bits`, or it would spill into its neighbour.
    for (int x = 0; x < kWidth; ++x)
        row[std::size_t(x * bits / 8)] |=
            static_cast<std::uint8_t>(index(x, y) << (8 - bits - (x * bits) % 8));
    return row;
}

// One file with what both ReadImageHeader and DecodeImage must say of it. The name goes into the
// trace of a failed check, since the cases run in one loop.
struct GoodCase
{
    std::string name;
    ImageFile file;
    ImageKind kind;
    // What the header must report, which can differ from the texels: the 32-bit BMP whose alpha
    // bytes are 0 reports alpha and still decodes opaque.
    bool alpha;
    std::vector<Rgba> expected;
    // The largest difference allowed in a channel. The lossless formats keep 0 and must match
    // exactly; the JPEG cases raise it because their compression loses detail.
    int tolerance = 0;
};

// Prepares the same small picture in the sample layouts PNG allows, then pairs each file with the
// texels it must expand to. The row data is shared between cases, as are the expected pictures.
std::vector<GoodCase> PngCases()
{
    std::vector<GoodCase> cases;
    const auto rgba = Rows(
        [](int x, int y, auto& row)
        {
            const Rgba c = Colour(x, y);
            row.insert(row.end(), c.begin(), c.end());
        });
    // Leaves the fourth channel out, so these files carry no alpha and are paired with the opaque
    // picture.
    const auto rgb = Rows(
        [](int x, int y, auto& row)
        {
            const Rgba c = Colour(x, y);
            row.insert(row.end(), c.begin(), c.begin() + 3);
        });
    const auto grey = Rows([](int x, int y, auto& row) { row.push_back(Grey(x, y)); });
    // The alpha rises by 50 per column, from 0 to 200, independently of the grey, so that a
    // decoder which mixed the two samples up would be noticed.
    const auto greyAlpha = Rows(
        [](int x, int y, auto& row)
        {
            row.push_back(Grey(x, y));
            row.push_back(static_cast<std::uint8_t>(x * 50));
        });
    // With both bytes of a sample alike, 128 is stored as 0x8080, and the byte order of 16-bit
    // samples has no influence on the result. Reducing to 8 bits by taking the high byte gives
    // back exactly the colours of the 8-bit file.
    const auto deep = Rows(
        [](int x, int y, auto& row)
        {
            for (const std::uint8_t c : Colour(x, y))
            {
                row.push_back(c);
                row.push_back(c); // 16-bit samples c * 257, which keep c in their high byte
            }
        });
    // The same indices at two depths: at 8 bits a row is five bytes, at 2 bits it is two, with six
    // bits of the second unused.
    std::vector<std::vector<std::uint8_t>> indexed, twoBit;
    for (int y = 0; y < kHeight; ++y)
    {
        indexed.push_back(PackedRow(y, 8, ColourIndex));
        twoBit.push_back(PackedRow(y, 2, ColourIndex));
    }
    // PNG keeps the colours of a palette as RGB triples in one chunk and their alphas in another,
    // so the four channels of kColours are split here.
    std::vector<std::uint8_t> palette, alphas;
    for (const Rgba& c : kColours)
    {
        palette.insert(palette.end(), c.begin(), c.begin() + 3);
        alphas.push_back(c[3]);
    }
    const auto colour = Picture(Colour);
    const auto opaque = Picture([](int x, int y) { return Opaque(Colour(x, y)); });
    // A grey file must expand to three equal channels with full alpha.
    const auto greyPicture = Picture(
        [](int x, int y) {
            return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), 255};
        });
    cases.push_back({"png rgba", test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_RGBA, 8, false, rgba),
                     ImageKind::Png, true, colour});
    cases.push_back({"png rgb", test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB, 8, false, rgb),
                     ImageKind::Png, false, opaque});
    // The rows are the same as in the case before. Interlacing changes the order in which pixels
    // are stored, so a decoder has to put the passes together before the picture is right.
    cases.push_back({"png rgb interlaced", test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB, 8, true, rgb),
                     ImageKind::Png, false, opaque});
    cases.push_back({"png 16-bit rgba", test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_RGBA, 16, false, deep),
                     ImageKind::Png, true, colour});
    cases.push_back({"png grey", test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_GRAY, 8, false, grey),
                     ImageKind::Png, false, greyPicture});
    cases.push_back({"png grey with alpha",
                     test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, greyAlpha),
                     ImageKind::Png, true,
                     Picture(
                         [](int x, int y) {
                             return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), std::uint8_t(x * 50)};
                         })});
    // The two bytes are one 16-bit sample, high byte first, naming the grey that counts as
    // transparent. Grey 60 occurs at texel (1, 0), so that one must come out with alpha 0 and the
    // others with 255, and the header must report alpha although the colour type has none.
    cases.push_back(
        {"png grey with a transparent grey",
         test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_GRAY, 8, false, grey, {}, {0, 60}), ImageKind::Png,
         true,
         Picture(
             [](int x, int y) {
                 return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), std::uint8_t(Grey(x, y) == 60 ? 0 : 255)};
             })});
    cases.push_back(
        {"png palette with transparency",
         test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_PALETTE, 8, false, indexed, palette, alphas),
         ImageKind::Png, true, colour});
    // Checksums guard against transmission errors; files with wrong ones have always loaded.
    ImageFile badChecksum = cases.front().file;
    // The signature takes 8 bytes, the length and type of the first chunk 8 more and its data 13,
    // so offset 29 is the first byte of the header's checksum. The header's own fields stay
    // intact. The file copied is the RGBA one, which has to remain the first case.
    badChecksum[8 + 8 + 13] ^= 0xFF;
    cases.push_back({"png whose header checksum is wrong", badChecksum, ImageKind::Png, true, colour});
    // No alphas are passed here, so the same palette must decode opaque and the header must report
    // no alpha.
    cases.push_back({"png 2-bit palette",
                     test::WritePng(kWidth, kHeight, PNG_COLOR_TYPE_PALETTE, 2, false, twoBit, palette),
                     ImageKind::Png, false, opaque});
    return cases;
}

// The whole picture fits in a single 8x8 block of hard colour edges, which quantisation cannot
// keep exactly. That is why the colour cases allow a difference of 48 and the smoother grey one 8.
std::vector<GoodCase> JpegCases()
{
    // Fills one row of 15 samples, three for each pixel, in a buffer the writer provides. The
    // fourth channel of Colour is dropped since JPEG stores no alpha.
    const auto rgbRow = [](int y, std::uint8_t* samples)
    {
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                samples[x * 3 + c] = Colour(x, y)[std::size_t(c)];
    };
    const auto opaque = Picture([](int x, int y) { return Opaque(Colour(x, y)); });
    test::JpegOptions rgb, grey, progressive, cmyk;
    grey.space = JCS_GRAYSCALE;
    progressive.progressive = true;
    cmyk.space = JCS_CMYK;
    // Adobe's inverted CMYK: each colour is its sample scaled by the black sample.
    const auto black = [](int x) { return static_cast<std::uint8_t>(255 - 40 * x); };
    std::vector<GoodCase> cases;
    cases.push_back(
        {"jpeg rgb", test::WriteJpeg(kWidth, kHeight, rgb, rgbRow), ImageKind::Jpeg, false, opaque, 48});
    // A JPEG marker may be preceded by any number of 0xFF bytes. The file then starts FF FF FF D8,
    // and the decoder must still recognise its kind and find the start of the image.
    ImageFile filled = {0xFF, 0xFF};
    filled.insert(filled.end(), cases.front().file.begin(), cases.front().file.end());
    cases.push_back({"jpeg after fill bytes", filled, ImageKind::Jpeg, false, opaque, 48});
    cases.push_back({"jpeg progressive", test::WriteJpeg(kWidth, kHeight, progressive, rgbRow),
                     ImageKind::Jpeg, false, opaque, 48});
    cases.push_back({"jpeg grey",
                     test::WriteJpeg(kWidth, kHeight, grey,
                                     [](int y, std::uint8_t* samples)
                                     {
                                         for (int x = 0; x < kWidth; ++x)
                                             samples[x] = Grey(x, y);
                                     }),
                     ImageKind::Jpeg, false,
                     Picture(
                         [](int x, int y) {
                             return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), 255};
                         }),
                     8});
    // The colour samples go in as they are and the fourth sample is the black one. Green at (1, 0)
    // is written as 0 255 0 with black 215, and must decode to about 0 215 0.
    cases.push_back({"jpeg adobe cmyk",
                     test::WriteJpeg(kWidth, kHeight, cmyk,
                                     [&](int y, std::uint8_t* samples)
                                     {
                                         for (int x = 0; x < kWidth; ++x)
                                         {
                                             for (int c = 0; c < 3; ++c)
                                                 samples[x * 4 + c] = Colour(x, y)[std::size_t(c)];
                                             samples[x * 4 + 3] = black(x);
                                         }
                                     }),
                     ImageKind::Jpeg, false,
                     Picture(
                         [&](int x, int y)
                         {
                             Rgba c = Opaque(Colour(x, y));
                             // The product is computed as int, at most 255 * 255, so it cannot
                             // overflow before the division brings it back to a byte. The alpha at
                             // index 3 is left at 255.
                             for (int i = 0; i < 3; ++i)
                                 c[std::size_t(i)] = std::uint8_t(c[std::size_t(i)] * black(x) / 255);
                             return c;
                         }),
                     48});
    return cases;
}

// Describes the BMP to write; the defaults give an uncompressed 24-bit file with a 40-byte header
// and rows from the bottom. Cases name the fields they change, and those must be named in the
// order declared here.
struct BmpLayout
{
    // Decides the form of the whole header: 12 means the OS/2 one with 16-bit sizes, 52 and up has
    // room for colour masks inside, and 40 has them after the header if at all.
    std::uint32_t headerBytes = 40;
    int height = kHeight; // negative: rows from the top
    int bits = 24;
    // With 3 the pixels are read through colour masks, which makes Bmp write them even after a
    // 40-byte header.
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha, written where the header has them
    // Taken from the start of kColours, so it may be at most 4, and the indices the pixel function
    // returns must lie below it.
    int paletteEntries = 0;
};

// A BMP of the picture `texel` (or palette indices `index`) in `layout`.
ImageFile Bmp(const BmpLayout& layout, const std::function<std::uint32_t(int, int)>& pixel)
{
    // The info header, masks and palette are collected first because the file header in front of
    // them states the file size and the offset of the pixels, both of which depend on their
    // length.
    ImageFile info;
    // The OS/2 form differs in two places below: width and height take 16 bits, and palette
    // entries have three bytes with no filler.
    const bool os2 = layout.headerBytes == 12;
    test::AppendLittle32(info, layout.headerBytes);
    if (os2)
    {
        test::AppendLittle16(info, kWidth);
        test::AppendLittle16(info, std::uint32_t(layout.height));
        test::AppendLittle16(info, 1);
        test::AppendLittle16(info, std::uint32_t(layout.bits));
    }
    else
    {
        test::AppendLittle32(info, kWidth);
        // A negative height becomes its two's complement, so -3 is written as 0xFFFFFFFD. The sign
        // is what tells a reader that the rows run from the top.
        test::AppendLittle32(info, std::uint32_t(layout.height));
        test::AppendLittle16(info, 1);
        test::AppendLittle16(info, std::uint32_t(layout.bits));
        test::AppendLittle32(info, layout.compression);
        // Five zero fields bring the header to 40 bytes: 20 so far and 20 here. The count of
        // palette colours is among them, so the file shows how long its palette is only by where
        // the pixels start.
        for (int i = 0; i < 5; ++i)
            test::AppendLittle32(info, 0);
        // Headers of 56 bytes and more hold an alpha mask as well as the three colour masks; a
        // 52-byte one holds three, and with compression 3 a 40-byte header is followed by three.
        // The alpha mask of the layout is not written in those cases.
        const int masks = layout.headerBytes >= 56                              ? 4
                          : layout.headerBytes == 52 || layout.compression == 3 ? 3
                                                                                : 0;
        for (int i = 0; i < masks; ++i)
            test::AppendLittle32(info, layout.masks[std::size_t(i)]);
        // Fills the rest of a longer header: a 108-byte one has 56 bytes after its masks and gets
        // 52 zeros. With masks behind a 40-byte header the size is already 52 and nothing is
        // added, while the size field still says 40.
        while (info.size() < layout.headerBytes)
            info.push_back(0);
    }
    // Palette entries are stored blue, green, red, and outside OS/2 files a zero byte rounds them
    // up to four.
    for (int i = 0; i < layout.paletteEntries; ++i)
    {
        const Rgba c = kColours[i];
        info.insert(info.end(), {c[2], c[1], c[0]});
        if (!os2)
            info.push_back(0);
    }
    ImageFile file = {'B', 'M'};
    // BMP rows take a multiple of four bytes. At 24 bits, 120 bits round up to 128 and so 16
    // bytes; at 8 bits it is 8 bytes, at 1 bit 4.
    const std::size_t stride = (std::size_t(kWidth) * layout.bits + 31) / 32 * 4;
    // 14 is the length of the file header itself: two letters and three 32-bit fields. The last of
    // them, the pixel offset, is 70 for a 40-byte header with four palette entries.
    test::AppendLittle32(file, std::uint32_t(14 + info.size() + stride * kHeight));
    test::AppendLittle32(file, 0);
    test::AppendLittle32(file, std::uint32_t(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    for (int fileRow = 0; fileRow < kHeight; ++fileRow)
    {
        // Without a negative height the first row in the file is the bottom one, so the picture's
        // row is counted from the end.
        const int y = layout.height < 0 ? fileRow : kHeight - 1 - fileRow;
        ImageFile row;
        // Indices are packed from the high bits, whereas whole pixels are written low byte first.
        // That is why the pixel functions return an index for depths up to 8 and a little-endian
        // value above.
        if (layout.bits <= 8)
            row = PackedRow(y, layout.bits, [&](int x, int yy) { return int(pixel(x, yy)); });
        else
            for (int x = 0; x < kWidth; ++x)
                for (int b = 0; b < layout.bits / 8; ++b)
                    row.push_back(static_cast<std::uint8_t>(pixel(x, y) >> (8 * b)));
        // The padding is added after the pixels, so the row's own bytes keep their places.
        row.resize(stride, 0);
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

// Blue sits in the lowest byte, and since Bmp writes low bytes first the file gets blue, green,
// red. Written at 32 bits the fourth byte is 0, which the case of all-zero alpha uses.
std::uint32_t PackBgr(int x, int y)
{
    const Rgba c = Colour(x, y);
    return std::uint32_t{c[2]} | std::uint32_t{c[1]} << 8 | std::uint32_t{c[0]} << 16;
}

// Places the channels at the given shifts; a negative alphaShift leaves alpha out. With 5 bits and
// shifts of 10, 5 and 0, red becomes 0x7C00 and white 0x7FFF.
std::uint32_t Pack(int x, int y, int redShift, int greenShift, int blueShift, int alphaShift, int bits)
{
    const Rgba c = Colour(x, y);
    const std::uint32_t top = (1u << bits) - 1;
    // Suffices because the colour channels are 0 or 255: a set channel becomes all ones at
    // whatever width is asked for. Alpha also has the value 128, so it is copied unscaled and
    // needs eight bits at its shift.
    const auto channel = [&](std::uint8_t v) { return v ? top : 0u; };
    return channel(c[0]) << redShift | channel(c[1]) << greenShift | channel(c[2]) << blueShift |
           (alphaShift >= 0 ? std::uint32_t{c[3]} << alphaShift : 0u);
}

// Covers the header forms, depths and row orders that Bmp can lay out, most of them holding the
// shared picture, so that one expectation does for different encodings.
std::vector<GoodCase> BmpCases()
{
    const auto colour = Picture(Colour);
    const auto opaque = Picture([](int x, int y) { return Opaque(Colour(x, y)); });
    std::vector<GoodCase> cases;
    cases.push_back({"bmp 24-bit", Bmp({}, PackBgr), ImageKind::Bmp, false, opaque});
    cases.push_back({"bmp 24-bit of OS/2", Bmp({.headerBytes = 12}, PackBgr), ImageKind::Bmp, false, opaque});
    cases.push_back(
        {"bmp 32-bit with alpha",
         Bmp({.bits = 32}, [](int x, int y) { return PackBgr(x, y) | std::uint32_t{Colour(x, y)[3]} << 24; }),
         ImageKind::Bmp, true, colour});
    // A file whose fourth bytes are all 0 must come out opaque instead of wholly invisible,
    // although its header is expected to report alpha.
    cases.push_back(
        {"bmp 32-bit whose alpha is all 0", Bmp({.bits = 32}, PackBgr), ImageKind::Bmp, true, opaque});
    // The masks put red in the lowest byte, the reverse of the usual order, so a decoder that
    // ignored them would swap red and blue. The fourth mask must be honoured too, as alpha of 128
    // and 0 is expected back.
    cases.push_back({"bmp 32-bit of version 4 with its own masks",
                     Bmp({.headerBytes = 108,
                          .bits = 32,
                          .compression = 3,
                          .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
                         [](int x, int y) { return Pack(x, y, 0, 8, 16, 24, 8); }),
                     ImageKind::Bmp, true, colour});
    // Without masks a 16-bit BMP means five bits a channel with the top bit unused. Full channels
    // of 31 must widen to 255, not to 248.
    cases.push_back({"bmp 16-bit 5-5-5",
                     Bmp({.bits = 16}, [](int x, int y) { return Pack(x, y, 10, 5, 0, -1, 5); }),
                     ImageKind::Bmp, false, opaque});
    // Here the masks follow a 40-byte header, so the pixels start 12 bytes later than in the case
    // above. Green has six bits, and 63 must widen to 255 just as 31 does for the others.
    cases.push_back({"bmp 16-bit 5-6-5 masks",
                     Bmp({.bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F, 0}},
                         [](int x, int y)
                         {
                             const Rgba c = Colour(x, y);
                             return (c[0] ? 0xF800u : 0u) | (c[1] ? 0x07E0u : 0u) | (c[2] ? 0x001Fu : 0u);
                         }),
                     ImageKind::Bmp, false, opaque});
    cases.push_back({"bmp 8-bit palette from the top",
                     Bmp({.height = -kHeight, .bits = 8, .paletteEntries = 4},
                         [](int x, int y) { return std::uint32_t(ColourIndex(x, y)); }),
                     ImageKind::Bmp, false, opaque});
    cases.push_back(
        {"bmp 4-bit palette",
         Bmp({.bits = 4, .paletteEntries = 4}, [](int x, int y) { return std::uint32_t(ColourIndex(x, y)); }),
         ImageKind::Bmp, false, opaque});
    // One bit can name two colours, so this case has a chequered picture of its own, (x + y) % 2,
    // with its own expected texels.
    cases.push_back(
        {"bmp 1-bit palette",
         Bmp({.bits = 1, .paletteEntries = 2}, [](int x, int y) { return std::uint32_t((x + y) % 2); }),
         ImageKind::Bmp, false, Picture([](int x, int y) { return Opaque(kColours[(x + y) % 2]); })});
    return cases;
}

// Describes the TGA to write; the defaults give a raw 24-bit file from the bottom up and left to
// right.
struct TgaLayout
{
    // 1 is colour-mapped, 2 true colour and 3 grey; 8 more, as in 9 and 10, means the same pixels
    // in run-length packets.
    int type = 2;
    int bits = 24;
    bool topDown = false;
    bool rightToLeft = false;
    // Goes into the header as the size of a map entry. Tga writes entries of three bytes, so 24 is
    // the value that agrees with them.
    int mapBits = 0; // a colour map of kColours when not 0
};

// The bytes of one pixel of the picture as `layout` stores it.
ImageFile TgaPixel(const TgaLayout& layout, int x, int y)
{
    const Rgba c = Colour(x, y);
    // Drops the run-length bit, so that types 9 and 10 store the same pixel bytes as 1 and 2 and
    // differ just in how Tga packs them.
    const int kind = layout.type & 7;
    if (kind == 1)
        return {std::uint8_t(ColourIndex(x, y))};
    // A 16-bit grey pixel is a grey byte followed by its alpha, the same 50 per column as in the
    // PNG case.
    if (kind == 3)
        return layout.bits == 16 ? ImageFile{Grey(x, y), std::uint8_t(x * 50)} : ImageFile{Grey(x, y)};
    if (layout.bits == 16)
    {
        // Five bits a channel with the top bit 0, low byte first. The case expects full alpha, so
        // that zero bit must not be taken for transparency.
        const std::uint32_t v = Pack(x, y, 10, 5, 0, -1, 5);
        return {std::uint8_t(v), std::uint8_t(v >> 8)};
    }
    ImageFile pixel = {c[2], c[1], c[0]};
    if (layout.bits == 32)
        pixel.push_back(c[3]);
    return pixel;
}

// Writes the 18-byte header, the colour map if there is one, and then the pixels, raw or in
// packets. The pixels are gathered in file order first because packing needs to look ahead at the
// ones that follow.
ImageFile Tga(const TgaLayout& layout)
{
    const bool mapped = layout.mapBits != 0;
    ImageFile file = {0, std::uint8_t(mapped ? 1 : 0), std::uint8_t(layout.type)};
    test::AppendLittle16(file, 0);
    test::AppendLittle16(file, mapped ? 4 : 0);
    file.push_back(std::uint8_t(layout.mapBits));
    // Four zero bytes stand for the two 16-bit coordinates of the origin.
    test::AppendLittle32(file, 0);
    test::AppendLittle16(file, kWidth);
    test::AppendLittle16(file, kHeight);
    file.push_back(std::uint8_t(layout.bits));
    // The descriptor byte: 0x20 for rows from the top, 0x10 for pixels from the right, and the
    // number of alpha bits in the low four. A 16-bit grey file states no alpha bits here, yet its
    // case expects the second byte to be read as alpha.
    file.push_back(std::uint8_t((layout.topDown ? 0x20 : 0) | (layout.rightToLeft ? 0x10 : 0) |
                                (layout.bits == 32 ? 8 : 0)));
    for (int i = 0; mapped && i < 4; ++i)
        file.insert(file.end(), {kColours[i][2], kColours[i][1], kColours[i][0]});
    std::vector<ImageFile> pixels;
    // Row and column count positions in the file, and the arguments turn them into places in the
    // picture. From right to left, column 0 is x = 4; from the bottom, row 0 is y = 2.
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            pixels.push_back(TgaPixel(layout, layout.rightToLeft ? kWidth - 1 - column : column,
                                      layout.topDown ? row : kHeight - 1 - row));
    // Types below 9 are the raw ones: the pixels follow one another with no packet headers and no
    // padding between rows.
    if (layout.type < 9)
    {
        for (const ImageFile& pixel : pixels)
            file.insert(file.end(), pixel.begin(), pixel.end());
        return file;
    }
    // Runs of equal pixels, which here cross rows, and raw packets of one pixel between them.
    for (std::size_t i = 0; i < pixels.size();)
    {
        // Measures how many pixels from i on are equal. The limit of 128 comes from the packet
        // header, whose low seven bits hold the length less one.
        std::size_t run = 1;
        while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 128)
            ++run;
        // The high bit marks a run, followed by a single pixel that is repeated: three equal
        // pixels give 0x82, and 128 give 0xFF. A lone pixel gets header 0, a raw packet of length
        // one, so in both cases exactly one pixel follows.
        file.push_back(std::uint8_t(run > 1 ? 0x80 | (run - 1) : 0));
        file.insert(file.end(), pixels[i].begin(), pixels[i].end());
        i += run;
    }
    return file;
}

// Varies depth, origin, direction, colour map and packing. A run-length file must decode to the
// same picture as the raw layout it stands for.
std::vector<GoodCase> TgaCases()
{
    const auto colour = Picture(Colour);
    const auto opaque = Picture([](int x, int y) { return Opaque(Colour(x, y)); });
    const auto grey = Picture([](int x, int y) { return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), 255}; });
    std::vector<GoodCase> cases;
    cases.push_back({"tga 24-bit from the bottom", Tga({}), ImageKind::Tga, false, opaque});
    cases.push_back(
        {"tga 32-bit from the top", Tga({.bits = 32, .topDown = true}), ImageKind::Tga, true, colour});
    cases.push_back({"tga 24-bit from the top, right to left", Tga({.topDown = true, .rightToLeft = true}),
                     ImageKind::Tga, false, opaque});
    cases.push_back({"tga 16-bit", Tga({.bits = 16}), ImageKind::Tga, false, opaque});
    cases.push_back({"tga run-length 32-bit", Tga({.type = 10, .bits = 32}), ImageKind::Tga, true, colour});
    cases.push_back({"tga grey", Tga({.type = 3, .bits = 8}), ImageKind::Tga, false, grey});
    cases.push_back({"tga grey with alpha", Tga({.type = 3, .bits = 16}), ImageKind::Tga, true,
                     Picture(
                         [](int x, int y) {
                             return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), std::uint8_t(x * 50)};
                         })});
    cases.push_back(
        {"tga colour-mapped", Tga({.type = 1, .bits = 8, .mapBits = 24}), ImageKind::Tga, false, opaque});
    cases.push_back({"tga run-length colour-mapped", Tga({.type = 9, .bits = 8, .mapBits = 24}),
                     ImageKind::Tga, false, opaque});
    return cases;
}

// Reorders the decoder's blue, green, red, alpha bytes into the RGBA order of the expected
// pictures.
std::vector<Rgba> TexelsOf(const DecodedImage& image)
{
    std::vector<Rgba> texels;
    // Testing i + 3 keeps the last read inside the buffer and lets an empty image give an empty
    // list, where subtracting from a size of 0 would wrap.
    for (std::size_t i = 0; i + 3 < image.bgra.size(); i += 4)
        texels.push_back({image.bgra[i + 2], image.bgra[i + 1], image.bgra[i], image.bgra[i + 3]});
    return texels;
}

// Asks for the header first and then for the image, so a disagreement between the two shows up
// under the case's name. The checks on success and on sizes are ASSERTs because later lines index
// by them; the values themselves are EXPECTs, so one wrong texel does not hide the rest.
TEST(ImageDecoder, GoodImagesOfEveryKindDecodeToTheirTexels)
{
    std::vector<GoodCase> cases = PngCases();
    for (auto* more : {JpegCases, BmpCases, TgaCases})
        for (GoodCase& c : more())
            cases.push_back(std::move(c));
    for (const GoodCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::ImageHeader header;
        Failure failure;
        ASSERT_TRUE(platform::ReadImageHeader(c.file, &header, &failure)) << failure.reason;
        EXPECT_EQ(header.kind, c.kind);
        EXPECT_EQ(header.width, kWidth);
        // Positive for the BMP stored from the top as well, whose file holds -3: the sign is row
        // order and must not reach the caller.
        EXPECT_EQ(header.height, kHeight);
        EXPECT_EQ(header.alpha, c.alpha);
        DecodedImage image;
        ASSERT_TRUE(platform::DecodeImage(c.file, &image, &failure)) << failure.reason;
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        const std::vector<Rgba> texels = TexelsOf(image);
        ASSERT_EQ(texels.size(), c.expected.size());
        // The index runs along rows, so i % kWidth and i / kWidth give back x and y for the
        // message. With a tolerance of 0 the comparison is exact.
        for (std::size_t i = 0; i < texels.size(); ++i)
            for (std::size_t channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(texels[i][channel], c.expected[i][channel], c.tolerance)
                    << "texel " << i % kWidth << "," << i / kWidth << " channel " << channel;
    }
}

// A 64x48 picture of gradients and edges, large enough for several blocks, rows and chunks.
void PhotoRow(int y, std::uint8_t* samples)
{
    // Red is a smooth ramp up to 252, green a chequer of 8-pixel squares of 0 and 200, and blue a
    // slope that wraps past 255 in the lower rows: at y = 47 it falls from 255 to 0 between x = 20
    // and x = 21.
    for (int x = 0; x < 64; ++x)
    {
        samples[x * 3] = static_cast<std::uint8_t>(x * 4);
        samples[x * 3 + 1] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 200);
        samples[x * 3 + 2] = static_cast<std::uint8_t>(y * 5 + x);
    }
}

// Five files that lead the decoder along different paths: baseline and progressive JPEG, JPEG with
// tables of its own, and PNG with and without palette and interlacing. They are small because a
// few hundred variants of each are decoded.
std::vector<std::pair<std::string, ImageFile>> GoodSources()
{
    test::JpegOptions baseline, progressive, optimized;
    baseline.quality = 85;
    baseline.fullChroma = false;
    progressive.progressive = true;
    progressive.quality = 75;
    optimized.optimizeTables = true;
    std::vector<std::vector<std::uint8_t>> rgb(48, std::vector<std::uint8_t>(64 * 3));
    for (int y = 0; y < 48; ++y)
        PhotoRow(y, rgb[std::size_t(y)].data());
    // One byte per pixel, in squares of 4 pixels that run through the four palette entries
    // diagonally.
    std::vector<std::vector<std::uint8_t>> indexed(48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            indexed[std::size_t(y)].push_back(std::uint8_t((x / 4 + y / 4) % 4));
    std::vector<std::uint8_t> palette;
    for (const Rgba& c : kColours)
        palette.insert(palette.end(), c.begin(), c.begin() + 3);
    return {
        {"baseline jpeg", test::WriteJpeg(64, 48, baseline, PhotoRow)},
        {"progressive jpeg", test::WriteJpeg(64, 48, progressive, PhotoRow)},
        {"jpeg of optimised tables", test::WriteJpeg(64, 48, optimized, PhotoRow)},
        {"rgb png", test::WritePng(64, 48, PNG_COLOR_TYPE_RGB, 8, false, rgb)},
        {"interlaced palette png",
         test::WritePng(64, 48, PNG_COLOR_TYPE_PALETTE, 8, true, indexed, palette, {255, 128, 0, 255})},
    };
}

// Bytes 1 to 3 of the file changed at a spot a small generator picks, so that every part of the
// file (headers, tables, entropy data, chunks) is met across the variants.
std::vector<ImageFile> Damaged(const ImageFile& good)
{
    // `good` must not be empty, since places are drawn modulo its size. First come files cut
    // short, then files of full length with changed bytes.
    std::vector<ImageFile> damaged;
    // The step gives at most 97 lengths whatever the size: a file of 1000 bytes is cut every 11
    // bytes, 91 times. The first variant is the empty file, and the whole file is not among them.
    for (std::size_t length = 0; length < good.size(); length += 1 + good.size() / 97)
        damaged.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(length));
    // A fixed start makes the corpus the same in every run, so a failing variant number can be
    // decoded again. The xorshift below would stay at 0 for good if it began there.
    std::uint32_t state = 2463534242u;
    const auto next = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int variant = 0; variant < 300; ++variant)
    {
        ImageFile file = good;
        // XOR with 1 to 255 changes the byte it meets, though two changes may fall on the same
        // place. The right side of the assignment is evaluated before the left, so the value is
        // drawn before the position and the sequence does not depend on the compiler.
        for (std::uint32_t flips = 1 + next() % 3; flips > 0; --flips)
            file[next() % file.size()] ^= static_cast<std::uint8_t>(1 + next() % 255);
        damaged.push_back(std::move(file));
    }
    return damaged;
}

// Every damaged file ends with an image of its header's size or with a reason; none leaves bytes
// reserved, and none changes what the next good file decodes to, whatever it left on the heap.
TEST(ImageDecoder, DamagedJpegsAndPngsOneAfterAnotherEndCleanly)
{
    // Declared before the scope and the images, so it is destroyed after them; freeing an image
    // hands its bytes back to this budget.
    platform::LoadBudget budget(std::uint64_t{1} << 30, std::uint64_t{1} << 40);
    // DecodeImage has no parameter for a budget and finds this one through the scope, which must
    // therefore live as long as the decodes that are to be counted.
    platform::LoadBudgetScope scope(budget);
    int decoded = 0, refused = 0;
    for (const auto& [name, good] : GoodSources())
    {
        SCOPED_TRACE(name);
        // Stays alive while its variants run and keeps its own texels reserved. The checks below
        // therefore compare with reservedBefore instead of 0.
        DecodedImage reference;
        Failure failure;
        ASSERT_TRUE(platform::DecodeImage(good, &reference, &failure)) << failure.reason;
        const std::vector<ImageFile> corpus = Damaged(good);
        for (std::size_t i = 0; i < corpus.size(); ++i)
        {
            SCOPED_TRACE("variant " + std::to_string(i));
            const std::uint64_t reservedBefore = budget.Reserved();
            {
                // The inner block frees the image before the check after it, which is what shows
                // that a decoded image returns its bytes.
                DecodedImage image;
                Failure why;
                if (platform::DecodeImage(corpus[i], &image, &why))
                {
                    ++decoded;
                    platform::ImageHeader header;
                    // The damaged file's own header is the measure, not the good one's, since a
                    // changed byte may have altered the width or height and still left a file that
                    // decodes.
                    ASSERT_TRUE(platform::ReadImageHeader(corpus[i], &header, nullptr));
                    EXPECT_EQ(image.bgra.size(), std::size_t(header.width) * std::size_t(header.height) * 4);
                    // The increase must be the texels and nothing else, so whatever the decoder
                    // reserved for its own working buffers has to be returned by the time it
                    // reports success.
                    EXPECT_EQ(budget.Reserved() - reservedBefore, image.bgra.size());
                }
                else
                {
                    ++refused;
                    EXPECT_FALSE(why.reason.empty());
                    // A refusal part of the way through must not leave a half-filled image behind.
                    EXPECT_TRUE(image.bgra.empty());
                    EXPECT_EQ(budget.Reserved(), reservedBefore);
                }
            }
            EXPECT_EQ(budget.Reserved(), reservedBefore);
            // Decoding the good file after every variant would double the work, so one in sixteen
            // is followed by it. A difference from the reference would mean that a damaged file
            // had left something behind in the process.
            if (i % 16 == 0)
            {
                DecodedImage again;
                ASSERT_TRUE(platform::DecodeImage(good, &again, &failure)) << failure.reason;
                EXPECT_EQ(again.bgra, reference.bgra);
            }
        }
    }
    std::printf("damaged images: %d decoded, %d refused\n", decoded, refused);
    // Both outcomes must occur, or one half of the checks above would have passed without running.
    EXPECT_GT(refused, 0);
    EXPECT_GT(decoded, 0);
}

// The offset of the first `marker` segment of a JPEG (its 0xFF byte).
std::size_t FindMarker(const ImageFile& jpeg, std::uint8_t marker, std::size_t from = 2)
{
    // Starts after the two bytes that open a JPEG and returns the file's size when nothing is
    // found, which callers use as the end of their loops. It compares plain bytes; in
    // entropy-coded data a 0xFF is followed by 0 or a restart marker, so scan data gives no match
    // for the markers sought here.
    for (std::size_t i = from; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker)
            return i;
    return jpeg.size();
}

std::size_t SegmentEnd(const ImageFile& jpeg, std::size_t at)
{
    // The length after the marker is big-endian and counts its own two bytes but not the marker,
    // hence the 2: a length of 31 ends the segment 33 bytes after `at`. The four bytes from `at`
    // on must exist.
    return at + 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
}

// The distribution's stb_image read uninitialised memory for a scan that names a Huffman table the
// file never defines. libjpeg-turbo refuses a table beyond the standard two; for those two, which
// motion-JPEG frames leave out, it takes the standard tables, which are what the file's encoder used.
TEST(ImageDecoder, UndefinedHuffmanTablesAreRefusedOrTheStandardOnes)
{
    const test::JpegOptions options;
    const ImageFile good = test::WriteJpeg(64, 48, options, PhotoRow);
    DecodedImage reference;
    Failure failure;
    ASSERT_TRUE(platform::DecodeImage(good, &reference, &failure)) << failure.reason;

    ImageFile undefined = good;
    const std::size_t scan = FindMarker(undefined, 0xDA);
    ASSERT_LT(scan, undefined.size());
    // From the marker on come two marker bytes, two of length, one with the number of components
    // and one with the first component's id, which puts its table selectors at offset 6: DC in the
    // high four bits, AC in the low four.
    undefined[scan + 6] = 0x23; // the first component's DC and AC tables: 2 and 3, which no DHT defines
    DecodedImage image;
    EXPECT_FALSE(platform::DecodeImage(undefined, &image, &failure));
    EXPECT_EQ(failure.kind, FailureKind::Damaged);
    EXPECT_NE(failure.reason.find("Huffman table"), std::string::npos) << failure.reason;
    EXPECT_TRUE(image.bgra.empty());

    ImageFile withoutTables = good;
    // The search begins anew after each erase, because the bytes behind the removed segment have
    // moved up. Each pass removes the segment it found, so the loop ends.
    for (std::size_t at = FindMarker(withoutTables, 0xC4); at < withoutTables.size();
         at = FindMarker(withoutTables, 0xC4))
        withoutTables.erase(withoutTables.begin() + std::ptrdiff_t(at),
                            withoutTables.begin() + std::ptrdiff_t(SegmentEnd(withoutTables, at)));
    // Makes sure that at least one table was really cut out; otherwise the comparison below would
    // be of the good file with itself.
    ASSERT_LT(withoutTables.size(), good.size());
    ASSERT_TRUE(platform::DecodeImage(withoutTables, &image, &failure)) << failure.reason;
    // Exact equality is right even for a lossy format: the coefficients are the same as in the
    // reference, and only the source of the tables differs.
    EXPECT_EQ(image.bgra, reference.bgra);
}

// Linux gives the largest resident size the process has had, in kilobytes. It does not fall when
// memory is freed, so a difference of two readings shows only growth beyond the earlier peak.
long PeakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The scans of a progressive JPEG, each of which may revisit every block of the image, are bounded
// in number and in the blocks they decode together; the 8192x4096 file of 10,000 scans
// took 105 s. Each case ends with its reason; the time is printed, not asserted.
TEST(ImageDecoder, JpegScansAreBoundedInNumberAndWork)
{
    // Changes by one every 64 pixels, so each 8x8 block is flat and even the 8192x4096 file
    // compresses to little. Short scans keep the file of 10,000 copies to a size that can be built
    // in memory.
    const auto flatRow = [](int, std::uint8_t* samples, int width)
    {
        for (int x = 0; x < width; ++x)
            samples[x] = static_cast<std::uint8_t>(x / 64);
    };
    test::JpegOptions grey;
    grey.space = JCS_GRAYSCALE;
    grey.progressive = true;
    // 8192x4096 with its last scan repeated until the file has 10,000.
    ImageFile repeated =
        test::WriteJpeg(8192, 4096, grey, [&](int y, std::uint8_t* s) { flatRow(y, s, 8192); });
    // Walks the scan markers and keeps the last one; the step of 2 moves past the marker just
    // found.
    std::size_t lastScan = repeated.size();
    for (std::size_t at = FindMarker(repeated, 0xDA); at < repeated.size();
         at = FindMarker(repeated, 0xDA, at + 2))
        lastScan = at;
    // From the last scan's marker up to, but not including, the two bytes that end the image. It
    // is a separate copy because inserting a vector's own elements into itself fails once the
    // vector reallocates.
    const ImageFile scanBytes(repeated.begin() + std::ptrdiff_t(lastScan), repeated.end() - 2);
    int scans = 0;
    for (std::size_t at = FindMarker(repeated, 0xDA); at < repeated.size();
         at = FindMarker(repeated, 0xDA, at + 2))
        ++scans;
    // The end marker has to come off before scans are appended and go back on afterwards, or a
    // decoder would stop at the original end and not see the copies.
    repeated.resize(repeated.size() - 2);
    for (; scans < 10000; ++scans)
        repeated.insert(repeated.end(), scanBytes.begin(), scanBytes.end());
    repeated.insert(repeated.end(), {0xFF, 0xD9});

    test::JpegOptions manyScans = grey, wideScans = grey;
    manyScans.script = test::EveryCoefficientRefinedScript(10); // 704 scans, a valid progression
    // 128 scans stay below the limit of 300, so this file can end only on the limit for work. The
    // other file passes 300 on an image of 16x16, where a scan costs next to nothing.
    wideScans.script = test::EveryCoefficientRefinedScript(1);  // 128 scans, each over every block
    const ImageFile many =
        test::WriteJpeg(16, 16, manyScans, [&](int y, std::uint8_t* s) { flatRow(y, s, 16); });
    const ImageFile wide =
        test::WriteJpeg(1024, 1024, wideScans, [&](int y, std::uint8_t* s) { flatRow(y, s, 1024); });
    // The counterpart that must still decode: a progressive file with the writer's usual scans,
    // which shows that the bounds leave ordinary files alone.
    const ImageFile ordinary =
        test::WriteJpeg(1024, 1024, grey, [&](int y, std::uint8_t* s) { flatRow(y, s, 1024); });
    // The rows refer to the files above without copying them, so those must outlive the table.
    const struct
    {
        const char* name;
        const ImageFile& file;
        FailureKind kind;
        const char* reason;
    } cases[] = {
        {"10,000 scans of 8192x4096, the last one repeated", repeated, FailureKind::Damaged,
         "Inconsistent progression"},
        {"704 scans of a valid progression", many, FailureKind::TooLarge, "more than 300 scans"},
        {"128 scans each over every block of 1024x1024", wide, FailureKind::TooLarge, "more than 64 times"},
        {"an ordinary progressive file", ordinary, FailureKind::None, ""},
    };
    // Read after the files are written, so that the memory the encoder needed is already part of
    // the peak and is not charged to the decoder.
    const long before = PeakKilobytes();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh budget for each case, with 2 GiB of room, so that a file found too large is so
        // because of its scans and not for want of budget. The reason checked below tells the two
        // apart as well.
        platform::LoadBudget budget(std::uint64_t{1} << 31, std::uint64_t{1} << 40);
        platform::LoadBudgetScope scope(budget);
        const auto start = std::chrono::steady_clock::now();
        DecodedImage image;
        Failure failure;
        const bool decoded = platform::DecodeImage(c.file, &image, &failure);
        std::printf("%s: %s in %.3f s\n", c.name, decoded ? "decoded" : failure.reason.c_str(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ(decoded, c.kind == FailureKind::None);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_NE(failure.reason.find(c.reason), std::string::npos) << failure.reason;
        if (!decoded)
        {
            // Holds although `image` is still in scope: a refused decode must have returned its
            // reservations by itself.
            EXPECT_EQ(budget.Reserved(), 0u);
        }
    }
    // The 8192x4096 file is refused before its 128 MiB of texels are taken; libjpeg holds its
    // 64 MiB of coefficients meanwhile, which the writer's own run already reached.
    EXPECT_LT(PeakKilobytes() - before, 128 * 1024);
}

// Decoded texels are reserved against the load budget before they are taken and handed back when
// the image is freed, libjpeg's coefficients for as long as the decode runs; a budget that
// refuses or a stopped load ends the decode with its failure.
TEST(ImageDecoder, TexelsAreHeldAgainstTheLoadBudget)
{
    test::JpegOptions progressive;
    progressive.progressive = true;
    const ImageFile jpeg = test::WriteJpeg(256, 128, progressive,
                                           [](int y, std::uint8_t* s)
                                           {
                                               for (int x = 0; x < 256 * 3; ++x)
                                                   s[x] = static_cast<std::uint8_t>(x + y);
                                           });
    // 131,072 bytes: four for each of 256 x 128 texels, whatever the number of channels in the
    // file.
    constexpr std::uint64_t kTexelBytes = 256 * 128 * 4;
    {
        platform::LoadBudget budget(std::uint64_t{1} << 30, std::uint64_t{1} << 40);
        platform::LoadBudgetScope scope(budget);
        DecodedImage image;
        Failure failure;
        ASSERT_TRUE(platform::DecodeImage(jpeg, &image, &failure)) << failure.reason;
        // Equality shows that the coefficients libjpeg held for this progressive file are no
        // longer counted once the decode has returned.
        EXPECT_EQ(budget.Reserved(), kTexelBytes);
        // Assigning an empty image frees the old texels, which must return their reservation while
        // the budget is still in force.
        image = DecodedImage{};
        EXPECT_EQ(budget.Reserved(), 0u);
    }
    std::vector<std::vector<std::uint8_t>> rows(128, std::vector<std::uint8_t>(256 * 3, 90));
    const ImageFile png = test::WritePng(256, 128, PNG_COLOR_TYPE_RGB, 8, false, rows);
    const struct
    {
        const char* name;
        const ImageFile& file;
        // The room the budget gives. One byte less than the texels need tests the exact edge for
        // the PNG; half of them stops the progressive JPEG at its coefficient buffers.
        std::uint64_t bytes;
        bool cancelled;
        FailureKind kind;
    } cases[] = {
        {"a jpeg without room for libjpeg's buffers", jpeg, kTexelBytes / 2, false, FailureKind::TooLarge},
        {"a png without room for its texels", png, kTexelBytes - 1, false, FailureKind::TooLarge},
        {"a stopped load", jpeg, std::uint64_t{1} << 30, true, FailureKind::Cancelled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first figure is the one that differs between these tests; the second stays at 2^40
        // throughout, far out of the way.
        platform::LoadBudget budget(c.bytes, std::uint64_t{1} << 40);
        // Cancelled before the decode begins, with ample room left, so the failure can come only
        // from the stop and must be reported as such, not as a lack of space.
        if (c.cancelled)
            budget.Cancel();
        platform::LoadBudgetScope scope(budget);
        DecodedImage image;
        Failure failure;
        EXPECT_FALSE(platform::DecodeImage(c.file, &image, &failure));
        EXPECT_EQ(failure.kind, c.kind) << failure.reason;
        EXPECT_TRUE(image.bgra.empty());
        EXPECT_EQ(budget.Reserved(), 0u);
        if (c.kind == FailureKind::TooLarge)
        {
            // The message has to name what ran out, so that a load refused for its images can be
            // told from one refused for something else.
            EXPECT_NE(failure.reason.find("decoded images"), std::string::npos) << failure.reason;
        }
    }
}

// A JPEG beyond the size asked for decodes at libjpeg's largest reduction that fits (1/8 at most,
// sides rounded up), and only the reduced texels are ever reserved: the 16384x16384 file, whose 1 GiB
// the decoded-image bound would refuse, decodes in a budget of 96 MiB. Other kinds decode at their
// own size.
TEST(ImageDecoder, ImagesBeyondTheFitDecodeScaledDownWhereTheDecoderCan)
{
    test::JpegOptions grey;
    grey.space = JCS_GRAYSCALE;
    // Quarters of grey 40 and 200 on the left and right, 120 below the middle on the right.
    const auto quarters = [](int width, int height)
    {
        // The returned function keeps width and height by value, since `quarters` has returned by
        // the time the writer calls it for the rows.
        return [width, height](int y, std::uint8_t* samples)
        {
            for (int x = 0; x < width; ++x)
                samples[x] = x < width / 2 ? 40 : y < height / 2 ? 200 : 120;
        };
    };
    test::JpegOptions progressive;
    progressive.progressive = true;
    const auto photo = [](int width)
    {
        return [width](int y, std::uint8_t* samples)
        {
            // Three samples a pixel, as the colour options expect, unlike the single grey sample
            // that `quarters` writes.
            for (int x = 0; x < width * 3; ++x)
                samples[x] = static_cast<std::uint8_t>(x + y);
        };
    };
    std::vector<std::vector<std::uint8_t>> rows(48, std::vector<std::uint8_t>(64 * 3, 90));
    const struct
    {
        const char* name;
        ImageFile file;
        // Holds the most texels and then the longest side. UINT64_MAX puts the first out of play,
        // so those cases turn on the side alone.
        platform::ImageFit fit;
        // The size expected after reduction. Half of 16384 would be 8192 x 8192, or 2^26 texels,
        // beyond the 2^25 allowed; a quarter has 2^24 and fits. Half of 101x61 is 50.5 x 30.5,
        // which rounds up to 51 x 31 and just meets the limit of 51. For a limit of 10 the result
        // is 32x16, since an eighth is as far as the reduction goes.
        int width, height;
    } cases[] = {
        {"16384x16384 beyond the texel bound",
         test::WriteJpeg(16384, 16384, grey, quarters(16384, 16384)),
         {std::uint64_t{1} << 25, 16384},
         4096,
         4096},
        {"progressive 256x128 into 64",
         test::WriteJpeg(256, 128, progressive, photo(256)),
         {UINT64_MAX, 64},
         64,
         32},
        {"progressive 256x128 into 40",
         test::WriteJpeg(256, 128, progressive, photo(256)),
         {UINT64_MAX, 40},
         32,
         16},
        {"256x128 into 10, beyond the smallest scale",
         test::WriteJpeg(256, 128, grey, quarters(256, 128)),
         {UINT64_MAX, 10},
         32,
         16},
        {"101x61 into 51, rounded up",
         test::WriteJpeg(101, 61, grey, quarters(101, 61)),
         {UINT64_MAX, 51},
         51,
         31},
        {"a png into 16",
         test::WritePng(64, 48, PNG_COLOR_TYPE_RGB, 8, false, rows),
         {UINT64_MAX, 16},
         64,
         48},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 96 MiB has room for the 64 MiB of the 4096x4096 result but not for the picture at full
        // size, so the largest case passes only if the reduction happens inside the decoder.
        platform::LoadBudget budget(std::uint64_t{96} << 20, std::uint64_t{1} << 40);
        platform::LoadBudgetScope scope(budget);
        DecodedImage image;
        Failure failure;
        ASSERT_TRUE(platform::DecodeImage(c.file, &image, &failure, c.fit)) << failure.reason;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // Counts the reduced size, which for the PNG is its own 64x48, as it is not scaled.
        EXPECT_EQ(budget.Reserved(), std::uint64_t(c.width) * std::uint64_t(c.height) * 4);
    }
    // The reduced 16384x16384 picture keeps its quarters.
    platform::LoadBudget budget(std::uint64_t{96} << 20, std::uint64_t{1} << 40);
    platform::LoadBudgetScope scope(budget);
    DecodedImage image;
    Failure failure;
    // Relies on the 16384x16384 file being the first row of the table; the indexing below assumes
    // its reduced width of 4096.
    ASSERT_TRUE(platform::DecodeImage(cases[0].file, &image, &failure, cases[0].fit)) << failure.reason;
    const std::vector<Rgba> texels = TexelsOf(image);
    // The points sampled are the middles of quarters, at 1024 and 3072 of 4096, far from the edges
    // where the reduction blends neighbouring greys. One channel is enough for a grey picture.
    const auto at = [&](int x, int y) { return texels[std::size_t(y) * 4096 + std::size_t(x)]; };
    EXPECT_NEAR(at(1024, 1024)[0], 40, 2);
    EXPECT_NEAR(at(3072, 1024)[0], 200, 2);
    EXPECT_NEAR(at(3072, 3072)[0], 120, 2);
}

// Damaged BMP and TGA headers are refused with a reason, never read past; bytes that fit no TGA
// header are no image at all.
TEST(ImageDecoder, DamagedBmpAndTgaFilesAreRefused)
{
    // The starting point of the BMP cases, 94 bytes long: 14 of file header, 40 of info header, 16
    // of palette and three rows of 8.
    const ImageFile bmp =
        Bmp({.bits = 8, .paletteEntries = 4}, [](int x, int y) { return std::uint32_t(ColourIndex(x, y)); });
    const ImageFile tga = Tga({.type = 10, .bits = 24});
    const ImageFile raw = Tga({});
    // Takes the file by value, so the good one stays as it was for the next case. The bytes
    // overwrite what is at `at` and must fit within the file, as nothing is appended.
    const auto with = [](ImageFile file, std::size_t at, std::initializer_list<std::uint8_t> bytes)
    {
        std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
        return file;
    };
    // The cuts are chosen to remove real pixels: a BMP row here is five indices and three bytes of
    // padding, so taking four bytes loses an index. A pixel offset of 54 leaves no space between
    // header and palette end, and a colour map of 0x0FFF entries needs 12,285 bytes the file does
    // not have.
    const struct
    {
        const char* name;
        ImageFile file;
        // A BMP is known by its first two letters, so a bad field makes it damaged. A TGA has no
        // such mark at its start, so a header with impossible fields is not taken for one and
        // counts as the wrong format; once the header fits, missing data is damage.
        FailureKind kind;
    } cases[] = {
        {"bmp rows past the end", ImageFile(bmp.begin(), bmp.end() - 4), FailureKind::Damaged},
        {"bmp header of no version", with(bmp, 14, {41}), FailureKind::Damaged},
        {"bmp without room for its palette", with(bmp, 10, {14 + 40}), FailureKind::Damaged},
        {"bmp pixels past the end", with(bmp, 10, {0xFF, 0xFF}), FailureKind::Damaged},
        {"bmp run-length compressed", with(bmp, 30, {1}), FailureKind::Damaged},
        {"bmp of 0 width", with(bmp, 18, {0}), FailureKind::Damaged},
        {"bmp of 7 bits", with(bmp, 28, {7}), FailureKind::Damaged},
        {"bmp cut inside its header", ImageFile(bmp.begin(), bmp.begin() + 20), FailureKind::Damaged},
        {"tga runs that end early", ImageFile(tga.begin(), tga.end() - 2), FailureKind::Damaged},
        {"tga colour map past the end", with(Tga({.type = 1, .bits = 8, .mapBits = 24}), 5, {0xFF, 0x0F}),
         FailureKind::Damaged},
        {"tga raw pixels past the end", ImageFile(raw.begin(), raw.end() - 1), FailureKind::Damaged},
        {"tga of 0 height", with(raw, 14, {0, 0}), FailureKind::WrongFormat},
        {"tga of 12 bits", with(raw, 16, {12}), FailureKind::WrongFormat},
        {"text",
         ImageFile{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', ' ', 'a', 't', ' ', 'a', 'l',
                   'l'},
         FailureKind::WrongFormat},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        Failure failure;
        EXPECT_FALSE(platform::DecodeImage(c.file, &image, &failure));
        EXPECT_EQ(failure.kind, c.kind) << failure.reason;
        // Whatever the kind of failure, there must be a text for the caller to show.
        EXPECT_FALSE(failure.reason.empty());
        EXPECT_TRUE(image.bgra.empty());
    }
}

} // namespace
