// This file contains the one entry point that decodes PNG, JPEG, BMP and TGA images held in
// memory: PNG through libpng, JPEG through libjpeg-turbo, BMP and TGA through stb_image behind
// our own header checks. Every image is bounded before it is decoded (file bytes, extent, decoded
// bytes) and while it is (the work of a JPEG's scans, the time of one decode), a JPEG may be decoded
// scaled down, and its decoded bytes are reserved against the thread's load budget. A failure leaves
// no texels and nothing reserved.
#pragma once

#include "platform/core/failure.h"
#include "platform/core/load_budget.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

namespace platform
{

// The largest width or height the decoder accepts, in pixels.
constexpr int kMaxImageEdge = 16384;
// Scans of one JPEG: ordinary progressive files have about ten, a hand-made script a few dozen.
constexpr int kMaxJpegScans = 300;
// Blocks a JPEG's scans may decode together, in passes over every block of the image: an
// ordinary progressive file makes three to five; every scan past the first costs at least one.
constexpr int kMaxJpegBlockPasses = 64;
// The time one image may take to decode, whatever its kind; only a hostile file comes near it.
constexpr std::chrono::seconds kMaxImageDecodeTime{10};

enum class ImageKind : std::uint8_t
{
    Png,
    Jpeg,
    Bmp,
    Tga,
};

struct ImageHeader
{
    ImageKind kind = ImageKind::Png;
    int width = 0;
    int height = 0;
    bool alpha = false; // the image has an alpha channel or a transparent colour
};

// Bytes of decoded images held against the load budget that was current when they were reserved;
// handed back to that budget when the reservation ends. Without a budget it counts nothing.
class ImageBytesReservation
{
public:
    ImageBytesReservation() = default;
    ~ImageBytesReservation();
    ImageBytesReservation(ImageBytesReservation&& other) noexcept;
    ImageBytesReservation& operator=(ImageBytesReservation&& other) noexcept;

    // Reserves `bytes` more. False with the budget's failure (TooLarge, OutOfMemory or Cancelled)
    // and nothing more reserved when the budget refuses.
    bool Add(std::uint64_t bytes, Failure& failure);
    // Hands back everything reserved here.
    void Clear();

    std::uint64_t Bytes() const { return bytes_; }

private:
    LoadBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
};

// Texels of a decoded image: B, G, R, A bytes each (the memory order of D3DFMT_A8R8G8B8), rows
// from the top, no padding. Their bytes stay reserved while the image holds them.
struct DecodedImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
    ImageBytesReservation reservation;
};

// Reads the kind, size and alpha of a PNG, JPEG, BMP or TGA image from its header without decoding
// it. False with a WrongFormat failure for bytes of none of the four kinds, Damaged for a header
// that contradicts itself or its file, TooLarge for a side beyond kMaxImageEdge; nothing is reserved.
bool ReadImageHeader(std::span<const std::uint8_t> bytes, ImageHeader* header, Failure* failure);

// The largest image a decode is to give where the decoder can scale while it decodes: a JPEG
// beyond it is decoded at the largest of libjpeg's scales 1/2, 1/4 and 1/8 that fits (1/8 when
// none does), so that its full size is never held. Other kinds decode at their own size.
struct ImageFit
{
    std::uint64_t texels = UINT64_MAX;
    int extent = INT_MAX; // width and height
};

// The header with the size DecodeImage decodes the image to for `fit`: a JPEG's reduced size, else
// its own.
ImageHeader DecodedSize(const ImageHeader& header, const ImageFit& fit);

// Decodes the image to `image`, at its own size or, for a JPEG beyond `fit`, scaled down. False,
// with `image` emptied and nothing reserved, when the image is beyond a bound (TooLarge: its
// decoded bytes at the size it decodes to beyond kMaxDecodedImageBytes), damaged or cut short where its
// decoder cannot go on (Damaged), refused by the load budget or stopped through it, or not an
// image of the four kinds.
bool DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage* image, Failure* failure,
                 const ImageFit& fit = {});

} // namespace platform
