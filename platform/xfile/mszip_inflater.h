// This file contains the MSZIP reader of the compressed .x forms: blocks inflated on demand into
// one InflatedBytes reserved once for the whole output, so what is inflated never moves and the
// text reader can parse each block while it is fresh in the cache. A block that cannot be read,
// or data beyond the size the file declares or beyond the largest model, ends the parse with a
// reason (XParseError); what was inflated stays in the buffer for its owner to drop.
#pragma once

#include "platform/xfile/inflated_bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct inflate_state;

namespace platform
{

// MSZIP: a total size (the 16-byte header included), then blocks of
// [uncompressed size][compressed size]["CK"][raw deflate], each primed with the block before.
class MszipInflater
{
public:
    // Reads the declared size of the compressed file `bytes` (header included) and reserves room
    // for it in `out`, which must hold nothing yet; throws XParseError for a size beyond the
    // largest model, std::bad_alloc when the room cannot be mapped.
    MszipInflater(std::span<const char> bytes, InflatedBytes& out);
    ~MszipInflater();
    MszipInflater(const MszipInflater&) = delete;
    MszipInflater& operator=(const MszipInflater&) = delete;

    bool Done() const { return p_ >= end_; }
    std::size_t Size() const { return out_.size(); }
    // The bytes still to come at most (what the file declares, within what its blocks can hold).
    std::size_t Pending() const { return limit_ - out_.size(); }
    // Where the block the next one is primed with begins: the bytes from there on must stay.
    std::size_t DictionaryBegin() const { return previousBegin_; }

    // Inflates blocks until `size` bytes are out, or all of them; throws XParseError for a block
    // that cannot be read and for a file without any.
    void InflateUntil(std::size_t size)
    {
        while (p_ < end_ && out_.size() < size)
            InflateBlock();
        if (p_ >= end_ && out_.empty())
            FailEmpty();
    }

private:
    void InflateBlock();
    [[noreturn]] static void FailEmpty();

    const unsigned char* p_;
    const unsigned char* end_;
    InflatedBytes& out_;
    std::size_t limit_ = 0;
    std::size_t previousBegin_ = 0;
    std::uint32_t block_ = 0;
    // The decompressor's state holds its own window of history, too large for the stack.
    std::unique_ptr<inflate_state> stream_;
};

// The line breaks in the first `bytes` bytes that `packed` inflates to, which it inflated before
// without a fault. Inflated a piece at a time into the same few pages.
std::size_t InflatedLineBreaks(std::span<const char> packed, std::size_t bytes);

} // namespace platform
