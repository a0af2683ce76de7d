// This file contains the image decoder's entry point: it tells the four kinds apart, applies the
// bounds of load_limits.h to the header before a texel is decoded, chooses the scale a JPEG beyond
// the size asked for decodes at, reserves the texels against the load budget and hands them to the
// format's decoder. A failure empties the image and hands back what was reserved.
#include "platform/graphics/image_decoder.h"

#include "platform/core/load_limits.h"
#include "platform/graphics/image_decoder_formats.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

// ReadImageHeader refuses a side above kMaxImageEdge on the ground that no texture could take it,
// which holds only while the two limits are equal; if one is changed alone, the build stops here.
static_assert(platform::kMaxImageEdge == platform::kMaxTextureExtent,
              "the decoder's limit is the one the texture loaders apply");

namespace platform
{

// The reserved bytes go back to the budget with the object, through a plain pointer, so the budget
// must outlive every reservation that still holds bytes from it.
ImageBytesReservation::~ImageBytesReservation()
{
    Clear();
}

// The source is left with no budget and zero bytes, so its destructor hands nothing back and the
// same bytes are not released twice.
ImageBytesReservation::ImageBytesReservation(ImageBytesReservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0))
{
}

ImageBytesReservation& ImageBytesReservation::operator=(ImageBytesReservation&& other) noexcept
{
    // Without this test a self-assignment would run Clear first and lose the object's own bytes.
    if (this != &other)
    {
        Clear();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

// Adds to what is already held, so several calls within one load pile up and Clear returns their
// sum. With no current budget it succeeds and records nothing.
bool ImageBytesReservation::Add(std::uint64_t bytes, Failure& failure)
{
    LoadBudget* const current = CurrentLoadBudget();
    // Bytes reserved in one budget are handed back to it alone; a decode never spans two loads.
    if (bytes_ != 0 && current != budget_)
        Clear();
    if (current != nullptr && !current->Reserve(bytes, "decoded images", failure))
        return false;
    // Recorded only after Reserve has agreed, so Clear never hands back bytes that were not
    // granted.
    budget_ = current;
    bytes_ += current != nullptr ? bytes : 0;
    return true;
}

void ImageBytesReservation::Clear()
{
    if (budget_ != nullptr && bytes_ != 0)
        budget_->Release(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

namespace image_formats
{

// The deadline is fixed at construction, so each image needs a DecodeWork of its own; Decode makes
// one just before it picks the format's decoder.
DecodeWork::DecodeWork() : deadline_(std::chrono::steady_clock::now() + kMaxImageDecodeTime) {}

// Turns small units of work into whole steps of 4096 for the load's allowance and carries the rest
// over to the next call. For example, 10000 units on a fresh object spend 2 steps and leave 1808
// in unspent_.
bool DecodeWork::Count(std::uint64_t units, Failure& failure)
{
    constexpr std::uint64_t kUnitsPerStep = 4096;
    unspent_ += units;
    if (!SpendLoadWork(unspent_ / kUnitsPerStep, failure))
        return false;
    unspent_ %= kUnitsPerStep;
    // The clock is read on every call, even when no whole step was spent. A decoder stuck between
    // two calls is not stopped, so long loops have to call Count as they go.
    if (std::chrono::steady_clock::now() > deadline_)
    {
        failure = {FailureKind::TooLarge, "the image takes longer than " +
                                              std::to_string(kMaxImageDecodeTime.count()) +
                                              " seconds to decode"};
        return false;
    }
    return true;
}

TexelTarget::TexelTarget(DecodedImage& image, int width, int height)
    : image_(image), width_(width), height_(height)
{
}

// The first call reserves and allocates the texels; later calls find the buffer at its full size
// and return the same pointer without reserving again.
std::uint8_t* TexelTarget::Take(Failure& failure)
{
    // Each side is widened before multiplying, as the product can pass the range of int: 30000 by
    // 30000 texels take 3600000000 bytes.
    const std::size_t size = std::size_t(width_) * std::size_t(height_) * 4;
    if (image_.bgra.size() == size)
        return image_.bgra.data();
    if (!image_.reservation.Add(size, failure))
        return nullptr;
    try
    {
        image_.bgra.resize(size);
    }
    catch (const std::bad_alloc&)
    {
        // The budget has already granted these bytes but no memory was obtained, so they are
        // returned at once.
        image_.reservation.Clear();
        failure = {FailureKind::OutOfMemory,
                   "no memory for the " + std::to_string(size) + " bytes of the image"};
        return nullptr;
    }
    image_.width = width_;
    image_.height = height_;
    return image_.bgra.data();
}

Failure DamagedImage(const char* kind, const char* what)
{
    return {FailureKind::Damaged, std::string("the ") + kind + " image is damaged: " + what};
}

} // namespace image_formats

namespace
{

using image_formats::Bytes;

std::string Size(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// The prefix's characters are cast to unsigned bytes because 0x89 in the PNG signature is negative
// where char is signed and would not equal the byte 137.
bool StartsWith(Bytes bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

// A JPEG may open with fill bytes before its start-of-image marker; the decoder is handed the
// stream from the marker on.
Bytes JpegStream(Bytes bytes)
{
    std::size_t fill = 0;
    while (fill < bytes.size() && bytes[fill] == 0xFF)
        ++fill;
    // At least one 0xFF must stand before 0xD8, and an empty result means the bytes are no JPEG.
    // For FF FF D8, fill is 2 and the stream returned starts at index 1, with FF D8.
    if (fill == 0 || fill >= bytes.size() || bytes[fill] != 0xD8)
        return {};
    return bytes.subspan(fill - 1);
}

// The result is read from failure itself, so the caller must pass one that is still empty. Decode
// passes the reduced size, so a large JPEG is measured by what it will occupy after scaling.
bool CheckBounds(Bytes bytes, const ImageHeader& header, Failure& failure)
{
    const std::uint64_t decoded = std::uint64_t(header.width) * std::uint64_t(header.height) * 4;
    if (decoded > kMaxDecodedImageBytes)
        failure = {FailureKind::TooLarge, "the image is " + Size(header.width, header.height) + " (" +
                                              std::to_string(decoded) + " bytes decoded), the limit is " +
                                              std::to_string(kMaxDecodedImageBytes) + " bytes"};
    else if (bytes.size() > kMaxImageFileBytes)
        failure = {FailureKind::TooLarge, "the image file holds " + std::to_string(bytes.size()) +
                                              " bytes, the limit is " + std::to_string(kMaxImageFileBytes)};
    return !failure;
}

// The smallest of libjpeg's reductions (1, 2, 4, 8) that brings the image within `fit`; 8 when
// none does. The reduced size is rounded up, as libjpeg rounds it.
int JpegScaleDenominator(const ImageHeader& header, const ImageFit& fit)
{
    // With a fit of 2048 for the extent and 4194304 texels, a 5000x3000 image fails at 1, fails at
    // 2 because 2500 is too wide, and returns 4 for 1250x750.
    for (int denominator = 1;; denominator *= 2)
    {
        const std::uint64_t width = (std::uint64_t(header.width) + denominator - 1) / denominator;
        const std::uint64_t height = (std::uint64_t(header.height) + denominator - 1) / denominator;
        if (denominator == 8 || (width * height <= fit.texels && width <= std::uint64_t(fit.extent) &&
                                 height <= std::uint64_t(fit.extent)))
            return denominator;
    }
}

bool Decode(Bytes bytes, const ImageHeader& header, const ImageFit& fit, DecodedImage* image,
            Failure& failure)
{
    const ImageHeader decoded = DecodedSize(header, fit);
    if (!CheckBounds(bytes, decoded, failure))
        return false;
    image_formats::DecodeWork work;
    image_formats::TexelTarget texels(*image, decoded.width, decoded.height);
    switch (header.kind)
    {
    case ImageKind::Png:
        return image_formats::DecodePng(bytes, header, texels, work, failure);
    case ImageKind::Jpeg:
    {
        // Separate from the image's own reservation: what the JPEG decoder reserves here is handed
        // back when this case returns, while the texels stay counted as long as the image lives.
        ImageBytesReservation working;
        return image_formats::DecodeJpeg(JpegStream(bytes), decoded, JpegScaleDenominator(header, fit),
                                         texels, working, work, failure);
    }
    case ImageKind::Bmp:
        return image_formats::DecodeBmp(bytes, header, texels, work, failure);
    case ImageKind::Tga:
        return image_formats::DecodeTga(bytes, header, texels, work, failure);
    }
    return false;
}

} // namespace

// Decode sizes its texels with this same function, so a caller can learn the final size from the
// header alone. A JPEG 1001 wide at denominator 2 becomes 501.
ImageHeader DecodedSize(const ImageHeader& header, const ImageFit& fit)
{
    if (header.kind != ImageKind::Jpeg)
        return header;
    const int denominator = JpegScaleDenominator(header, fit);
    ImageHeader scaled = header;
    scaled.width = (header.width + denominator - 1) / denominator;
    scaled.height = (header.height + denominator - 1) / denominator;
    return scaled;
}

bool ReadImageHeader(std::span<const std::uint8_t> bytes, ImageHeader* header, Failure* failure)
{
    Failure found;
    *header = ImageHeader{};
    // TGA is tried last and without a signature test, so any bytes the other three tests turn down
    // end up in its header reader, which decides whether they are an image.
    bool read = false;
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n"))
        read = image_formats::ReadPngHeader(bytes, header, found);
    else if (const Bytes jpeg = JpegStream(bytes); !jpeg.empty())
        read = image_formats::ReadJpegHeader(jpeg, header, found);
    else if (StartsWith(bytes, "BM"))
        read = image_formats::ReadBmpHeader(bytes, header, found);
    else
        read = image_formats::ReadTgaHeader(bytes, header, found);
    // A side beyond the bound is refused with the header, as no texture could take the image.
    if (read && (header->width > kMaxImageEdge || header->height > kMaxImageEdge))
    {
        found = {FailureKind::TooLarge, "the image is " + Size(header->width, header->height) +
                                            ", the largest width or height is " +
                                            std::to_string(kMaxImageEdge)};
        read = false;
    }
    if (!read && failure != nullptr)
        *failure = std::move(found);
    return read;
}

// The image is emptied on entry because Take would accept a leftover buffer of equal size as its
// own. Emptying it again on failure frees partly written texels and, through the reservation's
// move assignment, returns their bytes to the budget.
bool DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage* image, Failure* failure,
                 const ImageFit& fit)
{
    *image = DecodedImage{};
    Failure found;
    ImageHeader header;
    // Decode runs only once the header has passed the edge limit, so its size arithmetic works on
    // bounded sides.
    if (ReadImageHeader(bytes, &header, &found) && Decode(bytes, header, fit, image, found))
        return true;
    *image = DecodedImage{};
    if (failure != nullptr)
        *failure = std::move(found);
    return false;
}

} // namespace platform
