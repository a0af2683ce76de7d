// This file contains what the image decoder's formats share behind its one entry point
// (image_decoder.h): the work a decode has spent against its time bound and the load budget, and
// each format's header reader and decoder. A decoder is handed texels already reserved and sized
// for the header's extent; on failure it leaves them unspecified and reserves nothing more.
#pragma once

#include "platform/graphics/image_decoder.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace platform::image_formats
{

using Bytes = std::span<const std::uint8_t>;

// The work one decode has done: texels or coefficients decoded, counted against the load budget
// in steps of 4,096, and the time since it began, against kMaxImageDecodeTime.
class DecodeWork
{
public:
    DecodeWork();
    // Counts `units` more. False with the failure (TooLarge for the time or the budget's steps,
    // Cancelled for a stopped load) once the decode must end.
    bool Count(std::uint64_t units, Failure& failure);

private:
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t unspent_ = 0;
};

// The texels a decoder fills: reserved and allocated only once the decoder is ready to write them,
// so that a file refused while its header or its scans are read never costs them.
class TexelTarget
{
public:
    TexelTarget(DecodedImage& image, int width, int height);
    // The image's width x height x 4 bytes, rows from the top. Null with the failure (the load
    // budget's refusal, or OutOfMemory) when they cannot be had.
    std::uint8_t* Take(Failure& failure);

private:
    DecodedImage& image_;
    int width_;
    int height_;
};

// A Damaged failure "the <kind> image ...: <what>" in one form for every format.
Failure DamagedImage(const char* kind, const char* what);

bool ReadPngHeader(Bytes bytes, ImageHeader* header, Failure& failure);
bool DecodePng(Bytes bytes, const ImageHeader& header, TexelTarget& texels, DecodeWork& work,
               Failure& failure);

bool ReadJpegHeader(Bytes bytes, ImageHeader* header, Failure& failure);
// Reserves libjpeg's own buffers (the whole image's coefficients for a file of several scans) in
// `working` before the library takes them. The image is decoded at 1/`scaleDenominator` (1, 2, 4
// or 8) of its size; `scaled` is the header with the size it decodes to, rounded up as libjpeg does.
bool DecodeJpeg(Bytes bytes, const ImageHeader& scaled, int scaleDenominator, TexelTarget& texels,
                ImageBytesReservation& working, DecodeWork& work, Failure& failure);

bool ReadBmpHeader(Bytes bytes, ImageHeader* header, Failure& failure);
bool DecodeBmp(Bytes bytes, const ImageHeader& header, TexelTarget& texels, DecodeWork& work,
               Failure& failure);

bool ReadTgaHeader(Bytes bytes, ImageHeader* header, Failure& failure);
bool DecodeTga(Bytes bytes, const ImageHeader& header, TexelTarget& texels, DecodeWork& work,
               Failure& failure);

} // namespace platform::image_formats
