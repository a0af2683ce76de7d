// This file contains the image writers of image_writers.h over libpng and libjpeg, writing to
// memory. A library error ends the test program with its message, as the writers' input is the
// tests' own and a refusal there is a fault of the test.
#include "tests/platform/graphics/image_writers.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test
{
namespace
{

// libpng requires that its error function does not return. Ending the program here means WritePng
// needs no setjmp around its calls and can use their results unchecked.
[[noreturn]] void OnPngWriteError(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "libpng refused a test image: %s\n", message);
    std::abort();
}

// libpng hands over the encoded file in consecutive pieces, so each is appended. The io pointer is
// the ImageFile that WritePng registered with png_set_write_fn.
void OnPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<ImageFile*>(png_get_io_ptr(png));
    file->insert(file->end(), data, data + length);
}

// The bytes are already in memory, so there is nothing to flush. The function must still be given,
// because libpng falls back to one that treats the io pointer as a FILE.
void OnPngFlush(png_structp) {}

[[noreturn]] void OnJpegWriteError(j_common_ptr common)
{
    char message[JMSG_LENGTH_MAX] = {};
    (*common->err->format_message)(common, message);
    std::fprintf(stderr, "libjpeg refused a test image: %s\n", message);
    std::abort();
}

} // namespace

ImageFile WritePng(int width, int height, int colorType, int depth, bool interlaced,
                   const std::vector<std::vector<std::uint8_t>>& rows,
                   const std::vector<std::uint8_t>& palette, const std::vector<std::uint8_t>& transparency)
{
    ImageFile file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngWriteError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Only whole triples become colours: 7 bytes give 2 entries and the last byte is dropped.
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
        colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!transparency.empty())
    {
        png_color_16 grey{};
        // The grey key is stored high byte first, so the bytes 1 and 2 give 258.
        if (colorType == PNG_COLOR_TYPE_GRAY && transparency.size() >= 2)
            grey.gray = static_cast<png_uint_16>(transparency[0] << 8 | transparency[1]);
        const bool indexed = colorType == PNG_COLOR_TYPE_PALETTE;
        // An indexed picture has one alpha per palette entry, while the other colour types take a
        // single transparent colour.
        png_set_tRNS(png, info, indexed ? transparency.data() : nullptr,
                     indexed ? static_cast<int>(transparency.size()) : 1, indexed ? nullptr : &grey);
    }
    // Writes the chunks set above, so header, palette and transparency must be complete by now.
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    // Reads `height` pointers, so `rows` must hold that many full rows. It also runs every Adam7
    // pass itself, so interlaced pictures need no loop here.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

ImageFile WriteJpeg(int width, int height, const JpegOptions& options,
                    const std::function<void(int, std::uint8_t*)>& row)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors.
    info.err = jpeg_std_error(&errors);
    errors.error_exit = OnJpegWriteError;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and enlarges it as needed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = options.space == JCS_GRAYSCALE ? 1 : options.space == JCS_CMYK ? 4 : 3;
    info.in_color_space = options.space;
    // Derives its settings from in_color_space and resets the rest, so the options are applied
    // only after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    info.optimize_coding = options.optimizeTables ? TRUE : FALSE;
    // For RGB input the defaults halve the chroma resolution both ways; factors of 1 keep a sample
    // per pixel.
    if (options.fullChroma)
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (options.progressive)
        jpeg_simple_progression(&info);
    if (!options.script.empty())
    {
        // Replaces any script that jpeg_simple_progression made. libjpeg keeps the pointer, so
        // `options` must live until compression ends.
        info.scan_info = options.script.data();
        info.num_scans = static_cast<int>(options.script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> samples(std::size_t(width) * std::size_t(info.input_components));
    // jpeg_write_scanlines advances next_scanline, which ends the loop, and one row buffer serves
    // for all rows.
    while (info.next_scanline < info.image_height)
    {
        row(static_cast<int>(info.next_scanline), samples.data());
        JSAMPROW rowPointer = samples.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress. The bytes are copied because the
    // malloc'ed buffer stays ours to free; jpeg_destroy_compress leaves it alone.
    ImageFile file(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return file;
}

std::vector<jpeg_scan_info> EveryCoefficientRefinedScript(int topBit)
{
    std::vector<jpeg_scan_info> script;
    // Coefficient 0 has to come first, as libjpeg refuses AC scans of a component before its DC
    // scan.
    for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient)
        for (int bit = topBit; bit >= 0; --bit)
        {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = 0;
            scan.Ss = scan.Se = coefficient;
            // Ah is the bit position of the previous scan, or 0 for the first. With topBit 2 the
            // pairs of Ah and Al are 0 and 2, 2 and 1, 1 and 0.
            scan.Ah = bit == topBit ? 0 : bit + 1;
            scan.Al = bit;
            script.push_back(scan);
        }
    return script;
}

// Low byte first: 0x1234 becomes 0x34, 0x12. Bits above the lowest 16 are dropped.
void AppendLittle16(ImageFile& file, std::uint32_t value)
{
    file.push_back(static_cast<std::uint8_t>(value));
    file.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendLittle32(ImageFile& file, std::uint32_t value)
{
    AppendLittle16(file, value & 0xFFFF);
    AppendLittle16(file, value >> 16);
}

} // namespace test
