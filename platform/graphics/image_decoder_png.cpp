// This file contains the PNG format of the image decoder: its header read by us (signature, IHDR,
// a transparency chunk before the image data) and its texels decoded by the distribution's libpng,
// row by row into the reserved texels, every colour type and depth converted to 8-bit BGRA. libpng
// reports errors by a long jump back to DecodePng; what it allocated is freed there.
#include "platform/graphics/image_decoder_formats.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

namespace platform::image_formats
{
namespace
{

constexpr std::size_t kSignatureBytes = 8;

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool ChunkIs(const std::uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// Bit depths each colour type allows; the others are a damaged header.
bool DepthFits(int colorType, int depth)
{
    switch (colorType)
    {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// What libpng's callbacks need: the bytes, where the read is, the decode's work, and the failure
// to report once libpng gives up.
struct PngJob
{
    Bytes bytes;
    std::size_t at = 0;
    DecodeWork* work = nullptr;
    Failure failure;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    if (!job->failure)
        job->failure = DamagedImage("PNG", message);
    std::longjmp(png_jmpbuf(png), 1);
}

// libpng warns of what it repairs or skips (a bad checksum, an unknown chunk); the image goes on.
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // libpng reads the image data in pieces of a few kilobytes: the time bound and the load's stop
    // are seen here even while one row inflates from a long stream.
    if (!job->work->Count(length, job->failure))
        png_error(png, "stopped");
    if (length > job->bytes.size() - job->at)
        png_error(png, "the file is cut short");
    std::memcpy(out, job->bytes.data() + job->at, length);
    job->at += length;
}

// Chunks the texels never depend on, which libpng then skips unread (text, profiles, histograms).
constexpr png_byte kIgnoredChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
    "sRGB\0tEXt\0tIME\0zTXt";

// Runs libpng over the whole image; false once it reported an error (the job holds why) or the
// work bound ended the decode. No object with a destructor lives in this frame, which a long jump
// leaves.
bool RunPng(png_structp png, png_infop info, const ImageHeader& header, TexelTarget& texels, PngJob& job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &job, OnPngRead);
    png_set_sig_bytes(png, static_cast<int>(kSignatureBytes));
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxImageEdge),
                        static_cast<png_uint_32>(kMaxImageEdge));
    png_set_chunk_cache_max(png, 256);
    png_set_chunk_malloc_max(png, png_alloc_size_t{1} << 24);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, sizeof(kIgnoredChunks) / 5);
    // Checksums guard against transmission errors, not hostile files; files with wrong ones have
    // always loaded, so they still do.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    if (png_get_image_width(png, info) != png_uint_32(header.width) ||
        png_get_image_height(png, info) != png_uint_32(header.height))
        png_error(png, "its size changed between two reads");
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t pitch = std::size_t(header.width) * 4;
    if (png_get_rowbytes(png, info) != pitch)
        png_error(png, "its rows do not convert to 32-bit texels");
    std::uint8_t* const bgra = texels.Take(job.failure);
    if (bgra == nullptr)
        return false;
    // An interlaced image is read once per pass, each pass filling in more of every row.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < header.height; ++y)
        {
            png_read_row(png, bgra + std::size_t(y) * pitch, nullptr);
            if (!job.work->Count(std::uint64_t(header.width), job.failure))
                return false;
        }
    return true;
}

} // namespace

bool ReadPngHeader(Bytes bytes, ImageHeader* header, Failure& failure)
{
    const std::size_t n = bytes.size();
    const std::uint8_t* p = bytes.data();
    if (n < kSignatureBytes + 8 + 13 || BigEndian32(p + 8) != 13 || !ChunkIs(p + 12, "IHDR"))
    {
        failure = DamagedImage("PNG", "it does not begin with its header chunk");
        return false;
    }
    const std::uint32_t width = BigEndian32(p + 16), height = BigEndian32(p + 20);
    const int depth = p[24], colorType = p[25];
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    {
        failure = DamagedImage("PNG", "its header gives a width or height of 0 or beyond 2^31");
        return false;
    }
    if (!DepthFits(colorType, depth) || p[26] != 0 || p[27] != 0 || p[28] > 1)
    {
        failure =
            DamagedImage("PNG", "its header names no colour type, depth, compression or interlace there is");
        return false;
    }
    bool transparent = false;
    // The transparency chunk stands before the first image data chunk; a chunk running past the
    // end of the file ends the look, as the decoder will say the file is cut short.
    for (std::size_t at = kSignatureBytes + 25; at + 8 <= n;)
    {
        const std::uint32_t length = BigEndian32(p + at);
        if (ChunkIs(p + at + 4, "IDAT") || ChunkIs(p + at + 4, "IEND") || length > n - at - 8)
            break;
        transparent |= ChunkIs(p + at + 4, "tRNS");
        at += std::size_t{12} + length;
    }
    header->kind = ImageKind::Png;
    header->width = static_cast<int>(width);
    header->height = static_cast<int>(height);
    header->alpha = colorType == 4 || colorType == 6 || transparent;
    return true;
}

bool DecodePng(Bytes bytes, const ImageHeader& header, TexelTarget& texels, DecodeWork& work,
               Failure& failure)
{
    PngJob job;
    job.bytes = bytes;
    job.at = kSignatureBytes;
    job.work = &work;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        failure = {FailureKind::OutOfMemory, "no memory for the PNG decoder"};
        return false;
    }
    const bool decoded = RunPng(png, info, header, texels, job);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded)
        failure = job.failure ? std::move(job.failure) : DamagedImage("PNG", "libpng gave up");
    return decoded;
}

} // namespace platform::image_formats
