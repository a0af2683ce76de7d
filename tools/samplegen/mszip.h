// This file contains the MSZIP packing used by compressed .x files: the data after the 16-byte
// header cut into blocks of at most 32 KiB, each a raw deflate stream primed with the block before.
// Packing works in memory; a failure returns false and leaves the output empty.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace samplegen
{

constexpr std::size_t kMszipBlockSize = 32768;

// Appends to out: the total unpacked size (header included, as the format counts it), then every
// block as [unpacked size: WORD][packed size incl. "CK": WORD]["CK"][deflate]. Returns false with a
// reason when zlib fails or a block does not fit its WORD sizes.
bool PackMszip(std::span<const std::uint8_t> data, std::size_t headerSize, std::vector<std::uint8_t>& out,
               std::string& error);

} // namespace samplegen
