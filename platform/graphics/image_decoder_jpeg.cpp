// This file contains the JPEG format of the image decoder over the distribution's libjpeg-turbo:
// an error manager that jumps back instead of ending the process and ends the decode on warnings
// that mean the entropy data is corrupt, a source that hands the file over in pieces so the time
// bound is seen throughout, a progress monitor that bounds the scans and the blocks they decode,
// and libjpeg's scaling for an image decoded smaller than its size. libjpeg's own buffers are
// reserved against the load budget; jpeg_destroy_decompress frees them.
#include "platform/graphics/image_decoder_formats.h"

// jpeglib.h needs the size types declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// jerror.h names the arithmetic decoder's warning only after jpeglib.h has said it is built in.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <string>

namespace platform::image_formats
{
namespace
{

// The file goes to the library in pieces of this size, so that the work is counted between them.
constexpr std::size_t kSourcePiece = 64 * 1024;
// libjpeg's buffers beside the coefficients of a file of several scans: a few rows of samples for
// each component, upsampling and colour conversion, and its tables.
constexpr std::uint64_t kJpegWorkingBytesPerColumn = 16 * 4 * 4;
constexpr std::uint64_t kJpegFixedWorkingBytes = std::uint64_t{4} << 20;
// Below this many blocks an image may take its scans up to kMaxJpegScans, however small it is.
constexpr std::uint64_t kJpegBlockPassFloor = 16384;

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

struct JpegJob
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    Bytes bytes;
    std::size_t at = 0;
    DecodeWork* work = nullptr;
    Failure failure;
    int scan = 0;
    std::uint64_t blocksDecoded = 0;
    std::uint64_t blockLimit = 0;
};

JpegJob& JobOf(j_common_ptr common)
{
    return *static_cast<JpegJob*>(common->client_data);
}

// Leaves the library for the frame that called setjmp. Callers set the job's failure in a
// statement of its own first, so that no temporary with a destructor is alive across the jump.
[[noreturn]] void Jump(JpegJob& job)
{
    std::longjmp(job.jump, 1);
}

std::string LibraryMessage(j_common_ptr common)
{
    char message[JMSG_LENGTH_MAX] = {};
    (*common->err->format_message)(common, message);
    return message;
}

[[noreturn]] void OnJpegError(j_common_ptr common)
{
    JpegJob& job = JobOf(common);
    // Memory the library could not have is no fault of the file's.
    const int code = common->err->msg_code;
    if (!job.failure && (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE))
        job.failure = {FailureKind::OutOfMemory,
                       "no memory to decode the JPEG image: " + LibraryMessage(common)};
    else if (!job.failure)
        job.failure = {FailureKind::Damaged, "the JPEG image is damaged: " + LibraryMessage(common)};
    Jump(job);
}

// Warnings whose data the library would go on to decode as noise: a bad entropy code, a scan that
// contradicts the ones before it, a lost restart. The others (bytes between segments, a file cut
// short and finished in grey, an unknown revision) leave the picture as other viewers show it.
bool CorruptsTheImage(int code)
{
    switch (code)
    {
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

void OnJpegMessage(j_common_ptr common, int level)
{
    if (level < 0 && CorruptsTheImage(common->err->msg_code))
        OnJpegError(common);
    if (level < 0)
        ++common->err->num_warnings;
}

void OnJpegOutput(j_common_ptr) {}

void OnSourceStart(j_decompress_ptr) {}
void OnSourceEnd(j_decompress_ptr) {}

boolean OnSourceFill(j_decompress_ptr info)
{
    JpegJob& job = JobOf(reinterpret_cast<j_common_ptr>(info));
    const std::size_t left = job.bytes.size() - job.at;
    if (left == 0)
    {
        // A file cut short ends as if its end-of-image marker followed, as libjpeg's own sources do.
        WARNMS(info, JWRN_JPEG_EOF);
        job.source.next_input_byte = kEndOfImage;
        job.source.bytes_in_buffer = sizeof(kEndOfImage);
        return TRUE;
    }
    if (!job.work->Count(0, job.failure))
        Jump(job);
    const std::size_t piece = std::min(left, kSourcePiece);
    job.source.next_input_byte = job.bytes.data() + job.at;
    job.source.bytes_in_buffer = piece;
    job.at += piece;
    return TRUE;
}

void OnSourceSkip(j_decompress_ptr info, long count)
{
    JpegJob& job = JobOf(reinterpret_cast<j_common_ptr>(info));
    auto skip = static_cast<std::size_t>(std::max(count, 0L));
    while (skip > job.source.bytes_in_buffer)
    {
        skip -= job.source.bytes_in_buffer;
        job.source.bytes_in_buffer = 0;
        if (job.at == job.bytes.size())
            skip = 0; // the end-of-image marker that OnSourceFill supplies is not skipped over
        OnSourceFill(info);
    }
    job.source.next_input_byte += skip;
    job.source.bytes_in_buffer -= skip;
}

std::uint64_t BlocksOfImage(const jpeg_decompress_struct& info)
{
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return blocks;
}

std::uint64_t BlocksOfScan(const jpeg_decompress_struct& info)
{
    if (info.comps_in_scan == 1)
        return std::uint64_t(info.cur_comp_info[0]->width_in_blocks) *
               info.cur_comp_info[0]->height_in_blocks;
    return std::uint64_t(info.MCUs_per_row) * info.MCU_rows_in_scan * std::uint64_t(info.blocks_in_MCU);
}

// Called before each row of blocks the library takes in, and each output row.
void OnJpegProgress(j_common_ptr common)
{
    JpegJob& job = JobOf(common);
    const jpeg_decompress_struct& info = job.info;
    if (info.input_scan_number > kMaxJpegScans)
    {
        job.failure = {FailureKind::TooLarge, "the JPEG image has more than " +
                                                  std::to_string(kMaxJpegScans) + " scans, the limit is " +
                                                  std::to_string(kMaxJpegScans)};
        Jump(job);
    }
    if (info.input_scan_number != job.scan)
    {
        job.scan = info.input_scan_number;
        job.blocksDecoded += BlocksOfScan(info);
        if (job.blocksDecoded > job.blockLimit)
        {
            job.failure = {FailureKind::TooLarge,
                           "the JPEG image's first " + std::to_string(job.scan) +
                               " scans decode its blocks more than " + std::to_string(kMaxJpegBlockPasses) +
                               " times, the limit is " + std::to_string(kMaxJpegBlockPasses)};
            Jump(job);
        }
    }
    // One row's worth each time: the library calls this once per row it takes in or gives out.
    if (!job.work->Count(info.image_width, job.failure))
        Jump(job);
}

void Prepare(JpegJob& job, Bytes bytes, DecodeWork* work)
{
    job.bytes = bytes;
    job.work = work;
    job.info.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = OnJpegError;
    job.errors.emit_message = OnJpegMessage;
    job.errors.output_message = OnJpegOutput;
    job.info.client_data = &job;
    job.source.init_source = OnSourceStart;
    job.source.fill_input_buffer = OnSourceFill;
    job.source.skip_input_data = OnSourceSkip;
    job.source.resync_to_restart = jpeg_resync_to_restart;
    job.source.term_source = OnSourceEnd;
}

// Reads up to the first scan. False once the library reported an error (the job holds why). No
// object with a destructor lives in this frame, which a long jump leaves.
bool RunHeader(JpegJob& job)
{
    if (setjmp(job.jump))
        return false;
    jpeg_create_decompress(&job.info);
    job.info.src = &job.source;
    if (jpeg_read_header(&job.info, TRUE) != JPEG_HEADER_OK)
    {
        job.failure = DamagedImage("JPEG", "it holds tables but no image");
        Jump(job);
    }
    return true;
}

// Adobe's CMYK, stored inverted as Photoshop writes it: each colour scaled by its black.
void CmykToBgra(std::uint8_t* row, int width)
{
    for (int x = 0; x < width; ++x, row += 4)
    {
        const unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        row[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        row[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        row[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
        row[3] = 0xFF;
    }
}

// Decodes every row into the texels once `working` holds libjpeg's buffers. False once the library
// reported an error or a bound ended the decode (the job holds why). No object with a destructor
// lives in this frame, which a long jump leaves.
bool RunDecode(JpegJob& job, const ImageHeader& header, int scaleDenominator, TexelTarget& texels,
               ImageBytesReservation& working)
{
    if (setjmp(job.jump))
        return false;
    jpeg_decompress_struct& info = job.info;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(scaleDenominator);
    std::uint64_t coefficients = 0;
    if (jpeg_has_multiple_scans(&info))
        for (int c = 0; c < info.num_components; ++c)
        {
            const jpeg_component_info& component = info.comp_info[c];
            const std::uint64_t columns = (component.width_in_blocks + component.h_samp_factor - 1) /
                                          component.h_samp_factor * component.h_samp_factor;
            const std::uint64_t rows = (component.height_in_blocks + component.v_samp_factor - 1) /
                                       component.v_samp_factor * component.v_samp_factor;
            coefficients += columns * rows * sizeof(JBLOCK);
        }
    const std::uint64_t workingBytes = coefficients +
                                       kJpegWorkingBytesPerColumn * info.image_width * info.num_components +
                                       kJpegFixedWorkingBytes;
    if (!working.Add(workingBytes, job.failure))
        Jump(job);
    // Beyond what was reserved the library asks for backing store, which it has none of, and fails.
    info.mem->max_memory_to_use = static_cast<long>(workingBytes);
    job.blockLimit = kMaxJpegBlockPasses * std::max(BlocksOfImage(info), kJpegBlockPassFloor);
    info.progress = &job.progress;
    job.progress.progress_monitor = OnJpegProgress;
    if (!jpeg_start_decompress(&info))
    {
        job.failure = DamagedImage("JPEG", "the decoder stopped before its first row");
        Jump(job);
    }
    if (info.output_width != JDIMENSION(header.width) || info.output_height != JDIMENSION(header.height) ||
        info.output_components != 4)
    {
        job.failure = DamagedImage("JPEG", "it does not decode to the size its header gives");
        Jump(job);
    }
    // The texels are taken once the scans of a progressive file are in, as a file refused while
    // they are read never needs them.
    std::uint8_t* const bgra = texels.Take(job.failure);
    if (bgra == nullptr)
        Jump(job);
    const std::size_t pitch = std::size_t(header.width) * 4;
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = bgra + std::size_t(info.output_scanline) * pitch;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
        {
            job.failure = DamagedImage("JPEG", "the decoder stopped short of its last row");
            Jump(job);
        }
        if (cmyk)
            CmykToBgra(row, header.width);
    }
    return true;
}

} // namespace

bool ReadJpegHeader(Bytes bytes, ImageHeader* header, Failure& failure)
{
    DecodeWork work;
    JpegJob job;
    Prepare(job, bytes, &work);
    const bool read = RunHeader(job);
    if (read && (job.info.image_width == 0 || job.info.image_height == 0))
        job.failure = DamagedImage("JPEG", "its frame has a width or height of 0");
    if (read && !job.failure)
    {
        header->kind = ImageKind::Jpeg;
        header->width = static_cast<int>(job.info.image_width);
        header->height = static_cast<int>(job.info.image_height);
        header->alpha = false;
    }
    jpeg_destroy_decompress(&job.info);
    if (job.failure)
        failure = std::move(job.failure);
    return !failure;
}

bool DecodeJpeg(Bytes bytes, const ImageHeader& scaled, int scaleDenominator, TexelTarget& texels,
                ImageBytesReservation& working, DecodeWork& work, Failure& failure)
{
    JpegJob job;
    Prepare(job, bytes, &work);
    const bool decoded = RunHeader(job) && RunDecode(job, scaled, scaleDenominator, texels, working);
    jpeg_destroy_decompress(&job.info);
    if (!decoded)
        failure = job.failure ? std::move(job.failure) : DamagedImage("JPEG", "libjpeg gave up");
    return decoded;
}

} // namespace platform::image_formats
