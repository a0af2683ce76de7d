// This file contains the MSZIP blocks inflated with ISA-L, each checked against its declared sizes
// and primed with the block before, and the count of line breaks made by inflating a file again.
#include "platform/xfile/mszip_inflater.h"

#include "platform/core/load_limits.h"
#include "platform/mesh/model_bounds.h"
#include "platform/xfile/xfile_header.h"
#include "platform/xfile/xfile_parse_error.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <string>

namespace platform
{
namespace
{

constexpr std::size_t kMszipBlockLimit = 32768;

} // namespace

MszipInflater::MszipInflater(std::span<const char> bytes, InflatedBytes& out)
    : p_(reinterpret_cast<const unsigned char*>(bytes.data()) + kXHeaderSize),
      end_(reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size()), out_(out)
{
    if (end_ - p_ < 4)
        FailParse("compressed file ends before its size");
    const std::uint32_t declared = LoadDword(p_);
    p_ += 4;
    if (declared > kMaxModelInflatedBytes)
        throw XParseError{TooLargeFailure(declared, "bytes once inflated", kMaxModelInflatedBytes)};
    // Each block takes at least 6 input bytes and yields at most 32 KiB.
    const std::size_t possible = (static_cast<std::size_t>(end_ - p_) / 6 + 1) * kMszipBlockLimit;
    limit_ = std::min<std::size_t>(declared, possible);
    out_.reserve(limit_);
    stream_.reset(new inflate_state); // the library sets what it uses
    isal_inflate_init(stream_.get());
}

MszipInflater::~MszipInflater() = default;

void MszipInflater::FailEmpty()
{
    FailParse("compressed file holds no data");
}

void MszipInflater::InflateBlock()
{
    if (end_ - p_ < 6)
        FailParse("compressed block " + std::to_string(block_) + " is truncated");
    const std::uint32_t rawSize = LoadWord(p_);
    const std::uint32_t packedSize = LoadWord(p_ + 2);
    p_ += 4;
    if (rawSize == 0 || rawSize > kMszipBlockLimit)
        FailParse("compressed block " + std::to_string(block_) + " has a bad size");
    if (packedSize < 2 || packedSize > static_cast<std::size_t>(end_ - p_))
        FailParse("compressed block " + std::to_string(block_) + " is larger than the file");
    if (p_[0] != 'C' || p_[1] != 'K')
        FailParse("compressed block " + std::to_string(block_) + " lacks its \"CK\" signature");
    if (out_.size() + rawSize > limit_)
        FailParse("compressed data is larger than its declared size");

    const std::size_t begin = out_.size();
    out_.resize(begin + rawSize);
    inflate_state& z = *stream_;
    isal_inflate_reset(&z);
    z.crc_flag = ISAL_DEFLATE;
    if (block_ > 0 && isal_inflate_set_dict(&z, reinterpret_cast<std::uint8_t*>(out_.data() + previousBegin_),
                                            static_cast<std::uint32_t>(begin - previousBegin_)) != COMP_OK)
        FailParse("compressed block " + std::to_string(block_) + " could not take its dictionary");
    z.next_in = const_cast<std::uint8_t*>(p_ + 2);
    z.avail_in = packedSize - 2u;
    z.next_out = reinterpret_cast<std::uint8_t*>(out_.data() + begin);
    z.avail_out = rawSize;
    // The block must end where its bytes do and fill exactly the size it declares.
    const int result = isal_inflate(&z);
    if (result != ISAL_DECOMP_OK || z.block_state != ISAL_BLOCK_FINISH || z.avail_out != 0)
        FailParse("compressed block " + std::to_string(block_) + " is corrupt");
    previousBegin_ = begin;
    p_ += packedSize;
    ++block_;
}

std::size_t InflatedLineBreaks(std::span<const char> packed, std::size_t bytes)
{
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    InflatedBytes again;
    MszipInflater inflater(packed, again);
    std::size_t lines = 0, counted = 0, kept = 0;
    while (counted < bytes)
    {
        inflater.InflateUntil(std::min(bytes, counted + kPiece));
        const std::size_t upTo = std::min(bytes, again.size());
        if (upTo == counted)
            break;
        lines += static_cast<std::size_t>(std::count(again.data() + counted, again.data() + upTo, '\n'));
        counted = upTo;
        // The block the next one is primed with stays.
        const std::size_t done = std::min(counted, inflater.DictionaryBegin());
        again.Recycle(again.data() + kept, again.data() + done);
        kept = std::max(kept, done);
    }
    return lines;
}

} // namespace platform
