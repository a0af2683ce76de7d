// This file contains the MSZIP packer of the sample generator, built on zlib's raw deflate with a
// preset dictionary. A failure leaves the output vector empty and names the zlib step that failed.
#include "mszip.h"

#include <zlib.h>

#include <algorithm>

namespace samplegen
{

namespace
{

// Stores the low 16 bits of v with the low byte first, so 0x1234 goes out as 34 12. Higher bits
// are dropped, so callers split or range-check larger values beforehand.
void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

struct Deflater
{
    // Zeroed so that zlib finds null allocator hooks in deflateInit2 and uses its own.
    z_stream z{};
    bool ready = false;
    // The negative window size asks for raw deflate without the zlib header and checksum, over a
    // 32 KiB window, which is exactly one block.
    Deflater() { ready = deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&z);
    }
    // zlib's internal state belongs to this one z_stream, and a copy would end it a second time.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

} // namespace

bool PackMszip(std::span<const std::uint8_t> data, std::size_t headerSize, std::vector<std::uint8_t>& out,
               std::string& error)
{
    out.clear();
    const std::size_t total = data.size() + headerSize;
    if (total > 0xFFFFFFFFu)
    {
        error = "data too large for a compressed file";
        return false;
    }
    Deflater deflater;
    if (!deflater.ready)
    {
        error = "deflateInit2 failed";
        return false;
    }
    // The two words form one little-endian 32-bit total. Empty data ends with just these four
    // bytes.
    PutWord(out, static_cast<std::uint32_t>(total & 0xFFFFu));
    PutWord(out, static_cast<std::uint32_t>(total >> 16));

    std::vector<std::uint8_t> packed(compressBound(kMszipBlockSize) + 64);
    for (std::size_t begin = 0; begin < data.size(); begin += kMszipBlockSize)
    {
        // The last block may be shorter: 70000 bytes give 32768, 32768 and 4464.
        const std::size_t size = std::min(kMszipBlockSize, data.size() - begin);
        z_stream& z = deflater.z;
        // The reset lets the next block be a complete stream of its own. It also forgets the
        // dictionary, which is why that is set again afterwards and before deflate.
        if (deflateReset(&z) != Z_OK)
        {
            error = "deflateReset failed";
            out.clear();
            return false;
        }
        // Each block may point back into the one before, as the reader primes its window with it.
        if (begin > 0 && deflateSetDictionary(&z, data.data() + begin - kMszipBlockSize,
                                              static_cast<uInt>(kMszipBlockSize)) != Z_OK)
        {
            error = "deflateSetDictionary failed";
            out.clear();
            return false;
        }
        z.next_in = const_cast<Bytef*>(data.data() + begin);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        // The whole block must finish in this one call, so running out of output space also counts
        // as a failure.
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        {
            error = "deflate did not finish a block";
            out.clear();
            return false;
        }
        // avail_out holds what deflate left unused of the buffer.
        const std::size_t packedSize = packed.size() - z.avail_out;
        if (packedSize + 2 > 0xFFFFu)
        {
            error = "a packed block does not fit its size field";
            out.clear();
            return false;
        }
        PutWord(out, static_cast<std::uint32_t>(size));
        PutWord(out, static_cast<std::uint32_t>(packedSize + 2));
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    }
    return true;
}

} // namespace samplegen
