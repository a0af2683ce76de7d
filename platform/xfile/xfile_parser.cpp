// This file contains the .x parser: header, MSZIP decompression, the text and binary token readers,
// template declarations and data objects read by their templates. Every count and size read from the
// input is checked against the bytes that are left before anything is sized by it, so a hostile file
// ends in an error with a reason, never in a crash, a hang or an oversized allocation. A failure
// leaves the document cleared.
//
// Index:
//   [SECTION] Errors and limits
//   [SECTION] Header and MSZIP
//   [SECTION] Text reader
//   [SECTION] Binary reader
//   [SECTION] Object parser (templates, data objects, references)
//   [SECTION] Entry points
#include "platform/xfile/xfile_document.h"
#include "platform/xfile/text_scan.h"

#include "platform/core/load_limits.h"
#include "platform/mesh/model_bounds.h"

#include <isa-l/igzip_lib.h>
#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace platform
{
namespace
{

//-----------------------------------------------------------------------------
// [SECTION] Errors and limits
//-----------------------------------------------------------------------------

struct ParseError
{
    Failure failure;
};

[[noreturn]] void Fail(std::string reason, FailureKind kind = FailureKind::Damaged)
{
    throw ParseError{{kind, std::move(reason)}};
}

constexpr std::size_t kHeaderSize = 16;
constexpr std::uint32_t kMaxObjectDepth = 128;   // nesting of data objects
constexpr std::uint32_t kMaxTemplateDepth = 16;  // nesting of template-typed members
constexpr std::size_t kMaxTemplateMembers = 128; // members of one template
constexpr std::size_t kMaxDimensions = 4;        // dimensions of one array member
constexpr std::size_t kMszipBlockLimit = 32768;

std::string Quoted(std::string_view text)
{
    std::string out = "'";
    out.append(text.substr(0, 64));
    out += '\'';
    return out;
}

std::size_t InflatedLineBreaks(std::span<const char> packed, std::size_t bytes);

// The pages of a file mapping that the parser has read past. Once values are copied into the
// document their bytes are not needed again, so they are handed back as parsing goes on: the
// file's bytes and the document's values are then never resident together. Only a private
// mapping of a file may be handed back this way; a page touched again (for an error's line
// number) is read again from the file.
class SourcePages
{
public:
    // With `recycle`, the source is the text inflated from the compressed file `packed`: its pages
    // handed back read as zeros from then on and are moved ahead to be inflated into again. The
    // line breaks before them are counted only when an error names its line, from `packed` again,
    // so a file without errors is not read for them at all.
    SourcePages(const char* begin, const char* end, InflatedBytes* recycle = nullptr,
                std::span<const char> packed = {})
        : begin_(begin), released_(begin), end_(end), recycle_(recycle), packed_(packed)
    {
    }

    void ReleaseBefore(const char* position)
    {
        constexpr std::size_t kStep = std::size_t{4} << 20; // few calls, each worth its cost
        const auto [from, upTo] = WholePages(released_, std::min(position, end_));
        if (upTo < from + kStep)
            return;
        const auto* until = reinterpret_cast<const char*>(upTo);
        if (recycle_)
            recycle_->Recycle(reinterpret_cast<const char*>(from), until);
        else
            ::madvise(reinterpret_cast<void*>(from), upTo - from, MADV_DONTNEED);
        released_ = until;
    }

    // Hands back again the pages within [begin, end) that were handed back before and have been
    // read since; those the reader has not yet passed stay. Only for a file's pages, which read
    // the same when touched again.
    void ReleaseAgain(const char* begin, const char* end)
    {
        if (recycle_)
            return;
        const auto [from, upTo] = WholePages(begin, std::min(end, released_));
        if (upTo > from)
            ::madvise(reinterpret_cast<void*>(from), upTo - from, MADV_DONTNEED);
    }

    // Where the bytes that still read as they were begin, and the line breaks before them, for
    // inflated bytes; otherwise none (every byte reads as it was).
    const char* LineStart(const char* begin) const { return recycle_ ? released_ : begin; }
    std::size_t LinesBefore() const
    {
        return recycle_ ? InflatedLineBreaks(packed_, static_cast<std::size_t>(released_ - begin_)) : 0;
    }

private:
    // The first and the end address of the whole pages within [begin, end).
    static std::pair<std::uintptr_t, std::uintptr_t> WholePages(const char* begin, const char* end)
    {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        return {(reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1),
                reinterpret_cast<std::uintptr_t>(end) & ~(page - 1)};
    }

    const char* begin_;
    const char* released_;
    const char* end_;
    InflatedBytes* recycle_;
    std::span<const char> packed_;
};

//-----------------------------------------------------------------------------
// [SECTION] Header and MSZIP
//-----------------------------------------------------------------------------

bool ReadDigits(const char* p, int count, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i)
    {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(p[i] - '0');
    }
    return true;
}

void ReadHeader(std::span<const char> bytes, XDocument& doc)
{
    const char* h = bytes.data();
    if (bytes.size() < 4 || std::memcmp(h, "xof ", 4) != 0)
        Fail("not a .x file (no \"xof \" signature)", FailureKind::WrongFormat);
    if (bytes.size() < kHeaderSize)
        Fail("the file is shorter than the 16-byte .x header");
    if (!ReadDigits(h + 4, 2, doc.versionMajor) || !ReadDigits(h + 6, 2, doc.versionMinor))
        Fail("bad version in the .x header");
    const std::string_view format(h + 8, 4);
    if (format == "txt ")
        doc.encoding = XEncoding::Text;
    else if (format == "bin ")
        doc.encoding = XEncoding::Binary;
    else if (format == "tzip")
        doc.encoding = XEncoding::CompressedText;
    else if (format == "bzip")
        doc.encoding = XEncoding::CompressedBinary;
    else
        Fail("unknown .x format " + Quoted(format));
    const std::string_view floats(h + 12, 4);
    if (floats == "0032")
        doc.floatBits = 32;
    else if (floats == "0064")
        doc.floatBits = 64;
    else
        Fail("unknown float size " + Quoted(floats) + " in the .x header");
}

std::uint16_t LoadWord(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t LoadDword(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// MSZIP: a total size (the 16-byte header included), then blocks of
// [uncompressed size][compressed size]["CK"][raw deflate], each primed with the block before.
// Blocks are inflated on demand into one buffer reserved once for the whole output, so what is
// inflated never moves and the text reader can parse each block while it is fresh in the cache;
// the pages the reader is done with are recycled within it (InflatedBytes::Recycle).
class Inflater
{
public:
    Inflater(std::span<const char> bytes, InflatedBytes& out)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data()) + kHeaderSize),
          end_(reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size()), out_(out)
    {
        if (end_ - p_ < 4)
            Fail("compressed file ends before its size");
        const std::uint32_t declared = LoadDword(p_);
        p_ += 4;
        if (declared > kMaxModelInflatedBytes)
            throw ParseError{TooLargeFailure(declared, "bytes once inflated", kMaxModelInflatedBytes)};
        // Each block takes at least 6 input bytes and yields at most 32 KiB.
        const std::size_t possible = (static_cast<std::size_t>(end_ - p_) / 6 + 1) * kMszipBlockLimit;
        limit_ = std::min<std::size_t>(declared, possible);
        out_.reserve(limit_);
    }

    bool Done() const { return p_ >= end_; }
    std::size_t Size() const { return out_.size(); }
    // The bytes still to come at most (what the file declares, within what its blocks can hold).
    std::size_t Pending() const { return limit_ - out_.size(); }
    // Where the block the next one is primed with begins: the bytes from there on must stay.
    std::size_t DictionaryBegin() const { return previousBegin_; }

    // Inflates blocks until `size` bytes are out, or all of them.
    void InflateUntil(std::size_t size)
    {
        while (p_ < end_ && out_.size() < size)
            InflateBlock();
        if (p_ >= end_ && out_.empty())
            Fail("compressed file holds no data");
    }

private:
    void InflateBlock()
    {
        if (end_ - p_ < 6)
            Fail("compressed block " + std::to_string(block_) + " is truncated");
        const std::uint32_t rawSize = LoadWord(p_);
        const std::uint32_t packedSize = LoadWord(p_ + 2);
        p_ += 4;
        if (rawSize == 0 || rawSize > kMszipBlockLimit)
            Fail("compressed block " + std::to_string(block_) + " has a bad size");
        if (packedSize < 2 || packedSize > static_cast<std::size_t>(end_ - p_))
            Fail("compressed block " + std::to_string(block_) + " is larger than the file");
        if (p_[0] != 'C' || p_[1] != 'K')
            Fail("compressed block " + std::to_string(block_) + " lacks its \"CK\" signature");
        if (out_.size() + rawSize > limit_)
            Fail("compressed data is larger than its declared size");

        const std::size_t begin = out_.size();
        out_.resize(begin + rawSize);
        inflate_state& z = *stream_;
        isal_inflate_reset(&z);
        z.crc_flag = ISAL_DEFLATE;
        if (block_ > 0 &&
            isal_inflate_set_dict(&z, reinterpret_cast<std::uint8_t*>(out_.data() + previousBegin_),
                                  static_cast<std::uint32_t>(begin - previousBegin_)) != COMP_OK)
            Fail("compressed block " + std::to_string(block_) + " could not take its dictionary");
        z.next_in = const_cast<std::uint8_t*>(p_ + 2);
        z.avail_in = packedSize - 2u;
        z.next_out = reinterpret_cast<std::uint8_t*>(out_.data() + begin);
        z.avail_out = rawSize;
        // The block must end where its bytes do and fill exactly the size it declares.
        const int result = isal_inflate(&z);
        if (result != ISAL_DECOMP_OK || z.block_state != ISAL_BLOCK_FINISH || z.avail_out != 0)
            Fail("compressed block " + std::to_string(block_) + " is corrupt");
        previousBegin_ = begin;
        p_ += packedSize;
        ++block_;
    }

    const unsigned char* p_;
    const unsigned char* end_;
    InflatedBytes& out_;
    std::size_t limit_ = 0;
    std::size_t previousBegin_ = 0;
    std::uint32_t block_ = 0;
    // The decompressor's state holds its own window of history, too large for the stack.
    std::unique_ptr<inflate_state> stream_ = NewInflateState();

    static std::unique_ptr<inflate_state> NewInflateState()
    {
        std::unique_ptr<inflate_state> state(new inflate_state); // the library sets what it uses
        isal_inflate_init(state.get());
        return state;
    }
};

void Decompress(std::span<const char> bytes, InflatedBytes& out)
{
    Inflater(bytes, out).InflateUntil(std::numeric_limits<std::size_t>::max());
}

// The line breaks in the first `bytes` bytes that `packed` inflates to, which it inflated before
// without a fault. Inflated a piece at a time into the same few pages.
std::size_t InflatedLineBreaks(std::span<const char> packed, std::size_t bytes)
{
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    InflatedBytes again;
    Inflater inflater(packed, again);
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

//-----------------------------------------------------------------------------
// [SECTION] Text reader
//-----------------------------------------------------------------------------

enum class Tok : std::uint8_t
{
    End,
    Name,
    String,
    Integer,
    Guid,
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Dot,
};

struct Token
{
    Tok kind = Tok::End;
    std::string_view text;
    std::uint32_t value = 0;
    XGuid guid{};
    bool afterSeparator = false; // a ',' or ';' came before it (ends a member in a template)
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseGuidText(std::string_view text, XGuid& guid)
{
    // 8-4-4-4-12 hex digits; the first three groups are stored little-endian as in binary files.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    std::uint8_t digits[16];
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '-')
            continue;
        const int hi = HexValue(text[i]), lo = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        digits[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        guid[static_cast<std::size_t>(i)] = digits[order[i]];
    return true;
}

class TextReader
{
public:
    // With `source`, the bytes from `begin` are inflated as the reader comes to them; `end` is then
    // where the inflated bytes end so far.
    TextReader(const char* begin, const char* end, SourcePages* pages, Inflater* source = nullptr)
        : begin_(begin), p_(begin), end_(end), pages_(pages), source_(source)
    {
    }

    // Hands back the source bytes already read, where the source allows it; for inflated bytes
    // not the block the next one is primed with.
    void DropConsumed()
    {
        if (pages_)
            pages_->ReleaseBefore(source_ ? std::min(p_, begin_ + source_->DictionaryBegin()) : p_);
    }

    static constexpr std::size_t kMinBytesPerValue = 1;
    static constexpr std::size_t kMinBytesPerSlotReserve = 2; // a value and its separator
    std::size_t RemainingBytes() const
    {
        return static_cast<std::size_t>(end_ - p_) + (source_ ? source_->Pending() : 0);
    }

    std::string Where() const
    {
        const char* from = pages_ ? pages_->LineStart(begin_) : begin_;
        const std::size_t before = pages_ ? pages_->LinesBefore() : 0;
        return "line " + std::to_string(before + static_cast<std::size_t>(std::count(from, p_, '\n')) + 1);
    }
    [[noreturn]] void Error(const std::string& what) const { Fail(Where() + ": " + what); }

    Token Next()
    {
        Token t;
        t.afterSeparator = SkipFiller();
        if (p_ == end_)
            return t;
        const char c = *p_;
        switch (c)
        {
        case '{':
            ++p_;
            t.kind = Tok::OpenBrace;
            return t;
        case '}':
            ++p_;
            t.kind = Tok::CloseBrace;
            return t;
        case '[':
            ++p_;
            t.kind = Tok::OpenBracket;
            return t;
        case ']':
            ++p_;
            t.kind = Tok::CloseBracket;
            return t;
        case '"':
            t.kind = Tok::String;
            t.text = ReadQuoted();
            return t;
        case '<':
        {
            const char* close =
                static_cast<const char*>(std::memchr(p_, '>', static_cast<std::size_t>(end_ - p_)));
            if (!close && More())
            {
                InflateAll();
                close = static_cast<const char*>(std::memchr(p_, '>', static_cast<std::size_t>(end_ - p_)));
            }
            if (!close)
                Error("unterminated GUID");
            std::string_view text(p_ + 1, static_cast<std::size_t>(close - p_ - 1));
            while (!text.empty() && IsSpace(text.front()))
                text.remove_prefix(1);
            while (!text.empty() && IsSpace(text.back()))
                text.remove_suffix(1);
            if (!ParseGuidText(text, t.guid))
                Error("malformed GUID");
            p_ = close + 1;
            t.kind = Tok::Guid;
            return t;
        }
        default:
            break;
        }
        const char* start = p_;
        while (p_ != end_ && !IsDelimiter(*p_))
            ++p_;
        if (p_ == end_ && More())
        {
            // A name running into the end of what is inflated so far is read again whole.
            InflateAll();
            p_ = start;
            while (p_ != end_ && !IsDelimiter(*p_))
                ++p_;
        }
        if (p_ == start)
            Error("unexpected character " + Quoted(std::string_view(p_, 1)));
        t.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
        if (t.text.find_first_not_of('.') == std::string_view::npos)
        {
            t.kind = Tok::Dot;
            return t;
        }
        t.kind = Tok::Name;
        std::uint32_t v = 0;
        const auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
        if (ec == std::errc() && ptr == t.text.data() + t.text.size())
        {
            t.kind = Tok::Integer;
            t.value = v;
        }
        return t;
    }

    // Values: separators (whitespace, ',', ';', comments) between them are optional.
    [[gnu::always_inline]] std::uint32_t ReadInteger()
    {
        SkipFiller();
        const char* p = p_;
        const bool negative = p != end_ && *p == '-';
        if (p != end_ && (*p == '-' || *p == '+'))
            ++p;
        const char* digits = p;
        std::uint64_t v = 0;
        while (p != end_ && static_cast<unsigned char>(*p - '0') < 10)
            v = v * 10 + static_cast<unsigned>(*p++ - '0');
        if (p == end_ && More())
            return ReadIntegerWhole();
        if (p == digits || p - digits > 10 || v > 0xFFFFFFFFull || (p != end_ && !IsDelimiter(*p)))
            BadInteger(p != digits && (p - digits > 10 || v > 0xFFFFFFFFull));
        p_ = p;
        const auto u = static_cast<std::uint32_t>(v);
        return negative ? 0u - u : u;
    }

    // The number may go on past what is inflated so far: it is read again once the rest is.
    [[gnu::cold, gnu::noinline]] std::uint32_t ReadIntegerWhole()
    {
        InflateAll();
        return ReadInteger();
    }

    [[gnu::cold, gnu::noinline]] void BadInteger(bool range) const
    {
        if (range)
            Error("expected an integer of at most 32 bits");
        Error("expected an integer, found " +
              Quoted(std::string_view(p_, std::min<std::size_t>(16, end_ - p_))));
    }

    float ReadFloat()
    {
        SkipFiller();
        const char* p = p_;
        float v = 0;
        if (!ParseShortFloat(p, v))
        {
            p = p_;
            if (p != end_ && *p == '+')
                ++p;
            const auto [ptr, ec] = std::from_chars(p, end_, v);
            if (ec == std::errc::result_out_of_range)
                v = OutOfRange(p, ptr);
            else if (ec != std::errc())
                Error("expected a number");
            p = ptr;
        }
        if (p == end_ && More())
        {
            InflateAll(); // the number may go on past what is inflated so far: read it again whole
            return ReadFloat();
        }
        if (p != end_ && !IsDelimiter(*p))
        {
            // Some exporters write NaN and infinity as 1.#QNAN0, -1.#IND00 or 1.#INF00: they are read
            // as what they stand for, so that the mesh can refuse them where they matter.
            if (*p != '#')
                Error("expected a number");
            const bool infinite = end_ - p > 3 && std::memcmp(p, "#INF", 4) == 0;
            while (p != end_ && !IsDelimiter(*p))
                ++p;
            v = infinite ? std::copysign(std::numeric_limits<float>::infinity(), v)
                         : std::numeric_limits<float>::quiet_NaN();
        }
        p_ = p;
        return v;
    }

    // A decimal beyond a float's range is the infinity it rounds to, or zero when it is too small.
    static float OutOfRange(const char* begin, const char* end)
    {
        double d = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, d);
        if (ec == std::errc())
            return std::fabs(d) > std::numeric_limits<float>::max()
                       ? std::copysign(std::numeric_limits<float>::infinity(),
                                       static_cast<float>(d > 0 ? 1 : -1))
                       : static_cast<float>(d);
        const bool negative = *begin == '-';
        const std::string_view text(begin, static_cast<std::size_t>(ptr - begin));
        const std::size_t e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        const float magnitude = tiny ? 0.0f : std::numeric_limits<float>::infinity();
        return negative ? -magnitude : magnitude;
    }

    std::string_view ReadString()
    {
        SkipFiller();
        if (p_ == end_ || *p_ != '"')
            Error("expected a string");
        return ReadQuoted();
    }

    void ReadIntegers(std::uint32_t* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count;)
        {
            i += ReadPlainValues<false>(out + i, count - i);
            if (i < count)
                out[i++] = ReadInteger();
        }
    }
    // Into slots (a float's bits) or into floats.
    template <class Value> void ReadFloats(Value* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count;)
        {
            i += ReadPlainValues<true>(out + i, count - i);
            if (i < count)
            {
                const float value = ReadFloat();
                std::memcpy(out + i++, &value, 4);
            }
        }
    }
    void EndValues() {}

    // Where the next value begins, past the filler before it, and where the reader stands.
    const char* NextValue()
    {
        SkipFiller();
        return p_;
    }
    const char* Position() const { return p_; }
    // Goes back to `position`, where the reader stood since the bytes were last handed back.
    void Rewind(const char* position) { p_ = position; }
    // Whether the bytes read still read as they were until the parse ends: all but inflated ones,
    // whose pages are inflated into again.
    bool KeepsReadBytes() const { return source_ == nullptr; }

    // Steps over the bytes ahead when they repeat `earlier`, bytes read before, and says whether
    // they did: the values they hold are then the values read there. The last number must end
    // where `earlier` does, or it would be another number.
    bool SkipRepeat(std::string_view earlier)
    {
        SkipFiller();
        const std::size_t n = earlier.size();
        if (static_cast<std::size_t>(end_ - p_) < n || (p_ + n != end_ && !IsDelimiter(p_[n])))
            return false;
        // Compared a piece at a time, so that pages of the earlier bytes handed back before and read
        // again for the comparison go back again as it goes.
        constexpr std::size_t kPiece = std::size_t{4} << 20;
        for (std::size_t done = 0; done < n; done += kPiece)
        {
            const std::size_t k = std::min(kPiece, n - done);
            const bool same = std::memcmp(p_ + done, earlier.data() + done, k) == 0;
            if (pages_)
                pages_->ReleaseAgain(earlier.data() + done, earlier.data() + done + k);
            if (!same)
                return false;
        }
        p_ += n;
        return true;
    }

    // Steps over the next `n` bytes when they hash as `hash` (bytes read before, which are gone)
    // and are followed by a delimiter, so that their last number ends where it did; says whether
    // they were.
    bool SkipHashed(std::size_t n, const XXH128_hash_t& hash)
    {
        if (More() && static_cast<std::size_t>(end_ - p_) <= n)
        {
            source_->InflateUntil(static_cast<std::size_t>(p_ - begin_) + n + 1);
            end_ = begin_ + source_->Size();
        }
        if (static_cast<std::size_t>(end_ - p_) < n || (p_ + n != end_ && !IsDelimiter(p_[n])) ||
            !XXH128_isEqual(XXH3_128bits(p_, n), hash))
            return false;
        p_ += n;
        return true;
    }

private:
    enum : std::uint8_t
    {
        kSpace = 1,     // whitespace and control characters
        kSeparator = 2, // ',' and ';'
        kDelimiter = 4, // ends a name or a number
    };
    static constexpr std::array<std::uint8_t, 256> kClass = []
    {
        std::array<std::uint8_t, 256> table{};
        for (int c = 0; c <= ' '; ++c)
            table[c] = kSpace | kDelimiter;
        for (char c : {',', ';'})
            table[static_cast<unsigned char>(c)] = kSeparator | kDelimiter;
        for (char c : {'{', '}', '[', ']', '<', '>', '"'})
            table[static_cast<unsigned char>(c)] = kDelimiter;
        return table;
    }();
    static std::uint8_t ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
    static bool IsSpace(char c) { return ClassOf(c) & kSpace; }
    static bool IsDelimiter(char c) { return ClassOf(c) & kDelimiter; }

    // Inflated bytes are kept this far ahead of the reader, so that a token (names, numbers and
    // strings are short in any real file) is whole when it is read; one that is not is read again
    // once everything is inflated.
    static constexpr std::ptrdiff_t kReadAhead = std::ptrdiff_t{1} << 20;
    bool More() const { return source_ && !source_->Done(); }
    void InflateAhead()
    {
        if (More() && end_ - p_ < kReadAhead)
        {
            source_->InflateUntil(static_cast<std::size_t>(p_ - begin_ + 2 * kReadAhead));
            end_ = begin_ + source_->Size();
        }
    }
    [[gnu::cold, gnu::noinline]] void InflateAll()
    {
        source_->InflateUntil(std::numeric_limits<std::size_t>::max());
        end_ = begin_ + source_->Size();
    }

    [[gnu::always_inline]] bool SkipFiller()
    {
        if (source_)
            InflateAhead();
        bool separator = false;
        for (;;)
        {
            while (p_ != end_)
            {
                const std::uint8_t k = ClassOf(*p_);
                if (k & (kSpace | kSeparator))
                {
                    separator |= (k & kSeparator) != 0;
                    ++p_;
                }
                else if (*p_ == '#' || (*p_ == '/' && p_ + 1 != end_ && p_[1] == '/'))
                {
                    const void* nl = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
                    if (!nl && More())
                    {
                        InflateAll();
                        continue;
                    }
                    p_ = nl ? static_cast<const char*>(nl) + 1 : end_;
                }
                else if (*p_ == '/' && p_ + 1 == end_ && More())
                    InflateAll(); // the start of a comment, perhaps
                else
                    break;
            }
            if (p_ != end_ || !More())
                return separator;
            InflateAll(); // filler up to the end of what is inflated so far
        }
    }

    std::string_view ReadQuoted()
    {
        const char* open = p_;
        const char* close =
            static_cast<const char*>(std::memchr(p_ + 1, '"', static_cast<std::size_t>(end_ - p_ - 1)));
        if (!close && More())
        {
            InflateAll();
            close =
                static_cast<const char*>(std::memchr(p_ + 1, '"', static_cast<std::size_t>(end_ - p_ - 1)));
        }
        if (!close)
            Error("unterminated string");
        p_ = close + 1;
        return std::string_view(open + 1, static_cast<std::size_t>(close - open - 1));
    }

    // Reads values while they are plain numbers: unsigned integers of at most eight digits ("3",
    // "120577"), or for `floats` decimals ("-0.997175", "12", "5.") of at most eight digits either
    // side of the point and fifteen in all, each followed by filler. Returns how many it read, up
    // to `count`; what stops it is left to the general reading, which finds the same value or the
    // error. The bytes are classified 64 at a time and the numbers among them found from the bits,
    // so where one ends takes no branch per byte and no number waits for the one before.
    template <bool floats, class Value> std::size_t ReadPlainValues(Value* out, std::size_t count)
    {
        static_assert(sizeof(Value) == 4);
        // Digits are read eight at a time, so 16 bytes past the classified ones must be readable.
        constexpr std::ptrdiff_t kRoom = 64 + 16;
        if (source_)
            InflateAhead();
        if (end_ - p_ < kRoom)
            return 0;
        const char* const lastBlock = end_ - kRoom;
        std::size_t i = 0;
        while (i < count && p_ <= lastBlock)
        {
            const ByteClasses64 classes = ClassifyBytes64(p_);
            const std::uint64_t value = ~classes.filler;
            // The reader stands after a value or filler, so a run of value bytes at bit 0 begins there.
            std::uint64_t starts = value & ~(value << 1);
            std::uint64_t ends = classes.filler & (value << 1);
            // The block ends before the run of the first byte no plain number holds.
            const std::uint64_t allowed =
                floats ? classes.digit | classes.point | (classes.minus & starts) : classes.digit;
            if (const std::uint64_t other = value & ~allowed)
            {
                const std::uint64_t first = other & (0 - other);
                const std::uint64_t startsUpTo = starts & (first | (first - 1));
                const std::uint64_t cut = std::uint64_t{1} << (63 - std::countl_zero(startsUpTo));
                starts &= cut - 1;
                ends &= cut - 1;
            }
            const char* const block = p_;
            const char* next = block;
            bool stopped = false;
            for (; ends != 0 && i < count; ++i)
            {
                const int start = std::countr_zero(starts), end = std::countr_zero(ends);
                starts &= starts - 1;
                ends &= ends - 1;
                std::uint32_t bits;
                const bool read = floats ? PlainFloat(block + start, end - start, classes, start, bits)
                                         : PlainInteger(block + start, end - start, bits);
                if (!read)
                {
                    stopped = true;
                    break;
                }
                std::memcpy(out + i, &bits, 4);
                next = block + end;
            }
            p_ = next;
            if (stopped || next == block)
                break;
        }
        return i;
    }

    // `run` is digits only.
    static bool PlainInteger(const char* run, int length, std::uint32_t& value)
    {
        if (length > 8)
            return false;
        value = DigitsValue(LoadBytes8(run), length);
        return true;
    }

    // `run` is a '-' or a digit followed by digits and points (`classes` of the block it begins
    // `at` in).
    static bool PlainFloat(const char* run, int length, const ByteClasses64& classes, int at,
                           std::uint32_t& value)
    {
        static constexpr std::uint64_t kScales[] = {1,      10,      100,      1000,     10000,
                                                    100000, 1000000, 10000000, 100000000};
        static constexpr double kInversePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
        if (length > 18)
            return false;
        const int sign = static_cast<int>((classes.minus >> at) & 1);
        const std::uint64_t points = (classes.point >> at) & ((std::uint64_t{1} << length) - 1);
        if ((points & (points - 1)) != 0)
            return false;
        const int digits = length - sign - (points ? 1 : 0);
        const int whole = points ? std::countr_zero(points) - sign : digits;
        const int fraction = digits - whole;
        if (whole > 8 || fraction > 8 || digits == 0 || digits > 15)
            return false;
        std::uint64_t mantissa;
        if (length - sign <= 8)
        {
            // The point dropped, the digits read together.
            std::uint64_t bytes = LoadBytes8(run + sign);
            if (points)
            {
                const std::uint64_t before = (std::uint64_t{1} << (8 * whole)) - 1;
                bytes = (bytes & before) | ((bytes >> 8) & ~before);
            }
            mantissa = DigitsValue(bytes, digits);
        }
        else
            mantissa = std::uint64_t{DigitsValue(LoadBytes8(run + sign), whole)} * kScales[fraction] +
                       DigitsValue(LoadBytes8(run + sign + whole + 1), fraction);
        // A product, not a quotient: it lies within two units in the double's last place of the
        // decimal, so rounding it to float rounds the decimal itself unless a halfway point between
        // floats lies that near. Those few are left to the exact reading.
        const double d = static_cast<double>(static_cast<std::int64_t>(mantissa)) * kInversePowers[fraction];
        const auto bits = std::bit_cast<std::uint64_t>(d);
        if (mantissa != 0 && (bits & 0x1FFFFFFFu) - (0x10000000u - 4u) <= 8u)
            return false;
        value = std::bit_cast<std::uint32_t>(static_cast<float>(d)) | static_cast<std::uint32_t>(sign) << 31;
        return true;
    }

    // The common short decimal ("-0.639216", "12", "1.5e3") read exactly without the general parser:
    // the digits and the power of ten are exact doubles, so their quotient is the correctly rounded
    // double, and rounding that to float matches rounding the decimal itself unless it lands exactly
    // halfway between two floats, which is left to std::from_chars. Returns false to defer.
    bool ParseShortFloat(const char*& cursor, float& value) const
    {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char* p = cursor;
        const bool negative = p != end_ && *p == '-';
        if (p != end_ && (*p == '-' || *p == '+'))
            ++p;
        std::uint64_t mantissa = 0;
        int digits = 0, exponent = 0;
        bool any = false;
        while (p != end_ && static_cast<unsigned char>(*p - '0') < 10)
        {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
            any = true;
            if (mantissa != 0 && ++digits > 15)
                return false;
        }
        if (p != end_ && *p == '.')
        {
            ++p;
            while (p != end_ && static_cast<unsigned char>(*p - '0') < 10)
            {
                mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
                --exponent;
                any = true;
                if (mantissa != 0 && ++digits > 15)
                    return false;
            }
        }
        if (!any)
            return false;
        if (p != end_ && (*p == 'e' || *p == 'E'))
        {
            ++p;
            const bool negativeExponent = p != end_ && *p == '-';
            if (p != end_ && (*p == '-' || *p == '+'))
                ++p;
            int e = 0;
            const char* start = p;
            while (p != end_ && static_cast<unsigned char>(*p - '0') < 10 && e < 1000)
                e = e * 10 + (*p++ - '0');
            if (p == start)
                return false;
            exponent += negativeExponent ? -e : e;
        }
        if (exponent < -22 || exponent > 22)
            return false;
        double d = static_cast<double>(mantissa);
        d = exponent < 0 ? d / kPowers[-exponent] : d * kPowers[exponent];
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        if (mantissa != 0 && (bits & 0x1FFFFFFFu) == 0x10000000u)
            return false; // exactly halfway between two floats
        value = static_cast<float>(negative ? -d : d);
        cursor = p;
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    SourcePages* pages_;
    Inflater* source_;
};

//-----------------------------------------------------------------------------
// [SECTION] Binary reader
//-----------------------------------------------------------------------------

enum BinaryToken : std::uint16_t
{
    kTokName = 1,
    kTokString = 2,
    kTokInteger = 3,
    kTokGuid = 5,
    kTokIntegerList = 6,
    kTokFloatList = 7,
    kTokOpenBrace = 10,
    kTokCloseBrace = 11,
    kTokOpenParen = 12,
    kTokCloseParen = 13,
    kTokOpenBracket = 14,
    kTokCloseBracket = 15,
    kTokOpenAngle = 16,
    kTokCloseAngle = 17,
    kTokDot = 18,
    kTokComma = 19,
    kTokSemicolon = 20,
    kTokTemplate = 31,
    kTokWord = 40,
    kTokDword = 41,
    kTokFloat = 42,
    kTokDouble = 43,
    kTokChar = 44,
    kTokUchar = 45,
    kTokSword = 46,
    kTokSdword = 47,
    kTokVoid = 48,
    kTokLpstr = 49,
    kTokUnicode = 50,
    kTokCstring = 51,
    kTokArray = 52,
};

class BinaryReader
{
public:
    BinaryReader(const char* begin, const char* end, std::uint32_t floatBits, SourcePages* pages)
        : begin_(reinterpret_cast<const unsigned char*>(begin)), p_(begin_),
          end_(reinterpret_cast<const unsigned char*>(end)), floatSize_(floatBits / 8), pages_(pages)
    {
    }

    // Hands back the source bytes already read, where the source allows it; the rest of the list
    // at hand is still to be read.
    void DropConsumed()
    {
        if (pages_)
            pages_->ReleaseBefore(reinterpret_cast<const char*>(listLeft_ > 0 ? list_ : p_));
    }

    static constexpr std::size_t kMinBytesPerValue = 4;
    static constexpr std::size_t kMinBytesPerSlotReserve = 4;
    std::size_t RemainingBytes() const
    {
        return static_cast<std::size_t>(end_ - p_) + listLeft_ * (listIsFloat_ ? floatSize_ : 4);
    }

    std::string Where() const { return "byte " + std::to_string(p_ - begin_ + kHeaderSize); }
    [[noreturn]] void Error(const std::string& what) const { Fail(Where() + ": " + what); }

    Token Next() { return NextToken(false); }

    // Skips a whole token, lists included, for objects of unknown templates.
    Token NextSkippingData() { return NextToken(true); }

    std::uint32_t ReadInteger()
    {
        std::uint32_t v;
        ReadIntegers(&v, 1);
        return v;
    }
    float ReadFloat()
    {
        std::uint32_t v;
        ReadFloats(&v, 1);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }

    std::string_view ReadString()
    {
        listLeft_ = 0;
        for (;;)
        {
            const std::uint16_t token = Word();
            if (token == kTokComma || token == kTokSemicolon)
                continue;
            if (token == kTokString || token == kTokName)
                return Text(token == kTokString);
            Error("expected a string");
        }
    }

    // An integer member written as a float keeps its whole part; a value no 32-bit member can
    // hold is an error, since converting it would be undefined.
    std::uint32_t IntegerFromFloat(float value) const
    {
        if (!(value > -2147483649.0f && value < 4294967296.0f))
            Error("integer member out of range");
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
    }

    void ReadIntegers(std::uint32_t* out, std::size_t count)
    {
        while (count > 0)
        {
            if (listLeft_ == 0)
                FetchList();
            const std::size_t n = std::min<std::size_t>(count, listLeft_);
            if (listIsFloat_)
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = IntegerFromFloat(ListFloat(i));
            else
                std::memcpy(out, list_, n * 4);
            Consume(n);
            out += n;
            count -= n;
        }
    }

    void ReadFloats(std::uint32_t* out, std::size_t count)
    {
        while (count > 0)
        {
            if (listLeft_ == 0)
                FetchList();
            const std::size_t n = std::min<std::size_t>(count, listLeft_);
            if (!listIsFloat_)
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = FloatBits(static_cast<float>(LoadDword(list_ + 4 * i)));
            else if (floatSize_ == 4)
                std::memcpy(out, list_, n * 4);
            else
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = FloatBits(ListFloat(i));
            Consume(n);
            out += n;
            count -= n;
        }
    }

    // Values a list holds beyond the object's members are dropped, as in the text form.
    void EndValues() { listLeft_ = 0; }

    // The integers left in the current list, fetching the next list when this one is used up; 0 when
    // the values at hand are floats. The caller reads them in place and then calls SkipValues.
    std::size_t IntegerRun(const unsigned char*& data)
    {
        if (listLeft_ == 0)
            FetchList();
        data = list_;
        return listIsFloat_ ? 0 : listLeft_;
    }
    void SkipValues(std::size_t count) { Consume(count); }

    // Where the next `count` values lie, when the list at hand holds them all as 32-bit words of the
    // kind asked for; the reader moves past them. Null otherwise, with nothing read.
    const char* TakeInPlace(std::size_t count, bool asFloats)
    {
        if (listLeft_ == 0)
            FetchList();
        if (listLeft_ < count || listIsFloat_ != asFloats || (asFloats && floatSize_ != 4))
            return nullptr;
        const char* at = reinterpret_cast<const char*>(list_);
        Consume(count);
        return at;
    }

private:
    static std::uint32_t FloatBits(float f)
    {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    }
    float ListFloat(std::size_t i) const
    {
        if (!listIsFloat_)
            return static_cast<float>(LoadDword(list_ + 4 * i));
        if (floatSize_ == 4)
        {
            float f;
            std::memcpy(&f, list_ + 4 * i, 4);
            return f;
        }
        double d;
        std::memcpy(&d, list_ + 8 * i, 8);
        return static_cast<float>(d);
    }
    void Consume(std::size_t n)
    {
        list_ += n * (listIsFloat_ ? floatSize_ : 4);
        listLeft_ -= n;
    }

    void Need(std::size_t n) const
    {
        if (static_cast<std::size_t>(end_ - p_) < n)
            Error("the file ends inside a token");
    }
    std::uint16_t Word()
    {
        Need(2);
        const std::uint16_t v = LoadWord(p_);
        p_ += 2;
        return v;
    }
    std::uint32_t Dword()
    {
        Need(4);
        const std::uint32_t v = LoadDword(p_);
        p_ += 4;
        return v;
    }
    std::string_view Text(bool hasTerminator)
    {
        const std::uint32_t length = Dword();
        Need(length);
        std::string_view text(reinterpret_cast<const char*>(p_), length);
        p_ += length;
        // A string ends with a separator token; some writers leave it out.
        if (hasTerminator && end_ - p_ >= 2)
        {
            const std::uint16_t next = LoadWord(p_);
            if (next == kTokComma || next == kTokSemicolon)
                p_ += 2;
        }
        // Names may carry a trailing NUL from C writers.
        if (!text.empty() && text.back() == '\0')
            text.remove_suffix(1);
        return text;
    }
    void StartList(bool isFloat)
    {
        const std::uint32_t count = Dword();
        const std::size_t size = isFloat ? floatSize_ : 4;
        if (count > static_cast<std::size_t>(end_ - p_) / size)
            Error("a list of " + std::to_string(count) + " values is larger than the file");
        list_ = p_;
        listLeft_ = count;
        listIsFloat_ = isFloat;
        p_ += count * size;
    }
    void FetchList()
    {
        for (;;)
        {
            const std::uint16_t token = Word();
            switch (token)
            {
            case kTokIntegerList:
                StartList(false);
                break;
            case kTokFloatList:
                StartList(true);
                break;
            case kTokInteger:
                list_ = p_;
                Need(4);
                p_ += 4;
                listLeft_ = 1;
                listIsFloat_ = false;
                break;
            case kTokComma:
            case kTokSemicolon:
                continue;
            default:
                Error("expected a value, found token " + std::to_string(token));
            }
            if (listLeft_ > 0)
                return;
        }
    }

    Token NextToken(bool skipData)
    {
        listLeft_ = 0;
        Token t;
        for (;;)
        {
            if (p_ == end_)
                return t;
            const std::uint16_t token = Word();
            switch (token)
            {
            case kTokName:
                t.kind = Tok::Name;
                t.text = Text(false);
                return t;
            case kTokString:
                t.kind = Tok::String;
                t.text = Text(true);
                return t;
            case kTokInteger:
                t.kind = Tok::Integer;
                t.value = Dword();
                return t;
            case kTokGuid:
                Need(16);
                std::memcpy(t.guid.data(), p_, 16);
                p_ += 16;
                t.kind = Tok::Guid;
                return t;
            case kTokIntegerList:
            case kTokFloatList:
                if (!skipData)
                    Error("unexpected data values");
                StartList(token == kTokFloatList);
                listLeft_ = 0;
                continue;
            case kTokOpenBrace:
                t.kind = Tok::OpenBrace;
                return t;
            case kTokCloseBrace:
                t.kind = Tok::CloseBrace;
                return t;
            case kTokOpenBracket:
                t.kind = Tok::OpenBracket;
                return t;
            case kTokCloseBracket:
                t.kind = Tok::CloseBracket;
                return t;
            case kTokDot:
                t.kind = Tok::Dot;
                return t;
            case kTokComma:
            case kTokSemicolon:
                t.afterSeparator = true;
                continue;
            case kTokOpenParen:
            case kTokCloseParen:
            case kTokOpenAngle:
            case kTokCloseAngle:
                continue;
            default:
                if (const char* keyword = Keyword(token))
                {
                    t.kind = Tok::Name;
                    t.text = keyword;
                    return t;
                }
                Error("unknown token " + std::to_string(token));
            }
        }
    }

    static const char* Keyword(std::uint16_t token)
    {
        switch (token)
        {
        case kTokTemplate:
            return "template";
        case kTokWord:
            return "WORD";
        case kTokDword:
            return "DWORD";
        case kTokFloat:
            return "FLOAT";
        case kTokDouble:
            return "DOUBLE";
        case kTokChar:
            return "CHAR";
        case kTokUchar:
            return "UCHAR";
        case kTokSword:
            return "SWORD";
        case kTokSdword:
            return "SDWORD";
        case kTokVoid:
            return "VOID";
        case kTokLpstr:
            return "LPSTR";
        case kTokUnicode:
            return "UNICODE";
        case kTokCstring:
            return "CSTRING";
        case kTokArray:
            return "array";
        default:
            return nullptr;
        }
    }

    const unsigned char* begin_;
    const unsigned char* p_;
    const unsigned char* end_;
    std::size_t floatSize_;
    const unsigned char* list_ = nullptr;
    std::size_t listLeft_ = 0;
    bool listIsFloat_ = false;
    SourcePages* pages_;
};

//-----------------------------------------------------------------------------
// [SECTION] Object parser (templates, data objects, references)
//-----------------------------------------------------------------------------

bool IsIntegerType(XType type)
{
    return type != XType::Float && type != XType::Double && type != XType::String && type != XType::Template;
}

bool ScalarType(std::string_view name, XType& type)
{
    struct Entry
    {
        const char* name;
        XType type;
    };
    static constexpr Entry kTypes[] = {
        {"WORD", XType::Word},     {"DWORD", XType::Dword},     {"FLOAT", XType::Float},
        {"DOUBLE", XType::Double}, {"CHAR", XType::Char},       {"UCHAR", XType::Uchar},
        {"BYTE", XType::Uchar},    {"SWORD", XType::Sword},     {"SDWORD", XType::Sdword},
        {"STRING", XType::String}, {"CSTRING", XType::String},  {"UNICODE", XType::String},
        {"LPSTR", XType::String},  {"ULONGLONG", XType::Dword},
    };
    for (const Entry& e : kTypes)
    {
        const std::string_view n = e.name;
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return a == (b & ~0x20); }))
        {
            type = e.type;
            return true;
        }
    }
    return false;
}

struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class Reader> class ObjectParser
{
public:
    // With `inPlace`, long runs of values are read where they lie in the source (binary files only).
    ObjectParser(Reader& reader, XDocument& doc, bool inPlace = false)
        : r_(reader), doc_(doc), inPlace_(inPlace)
    {
        for (std::uint32_t i = 0; i < doc_.templates.size(); ++i)
            Name(i);
        meshTemplate_ = FindTemplate("Mesh");
    }

    void ParseFile()
    {
        // Values fill most of a file, each taking at least a few bytes: room for as many as the
        // file could hold is reserved once (address space only, until written), so the slot array
        // never moves while it grows.
        doc_.slots.reserve(std::min<std::size_t>(r_.RemainingBytes() / Reader::kMinBytesPerSlotReserve + 16,
                                                 kMaxModelValues));
        for (;;)
        {
            const Token t = r_.Next();
            if (t.kind == Tok::End)
                return;
            if (t.kind != Tok::Name)
                r_.Error("expected a template or a data object");
            if (t.text == "template")
                ParseTemplate();
            else
            {
                const std::uint32_t index = ParseObject(t.text, 0);
                if (index != kXNone)
                    doc_.topLevel.push_back(index);
            }
        }
    }

private:
    Token Expect(Tok kind, const char* what)
    {
        Token t = r_.Next();
        if (t.kind != kind)
            r_.Error(std::string("expected ") + what);
        return t;
    }

    // ---- templates ----

    void ParseTemplate()
    {
        XTemplate tpl;
        tpl.name = std::string(Expect(Tok::Name, "a template name").text);
        Expect(Tok::OpenBrace, "'{' after the template name");
        Token t = r_.Next();
        if (t.kind == Tok::Guid)
        {
            tpl.guid = t.guid;
            t = r_.Next();
        }
        while (t.kind != Tok::CloseBrace)
        {
            if (t.kind == Tok::End)
                r_.Error("the file ends inside template " + Quoted(tpl.name));
            if (t.kind == Tok::OpenBracket)
            {
                // Restrictions name which children are allowed; children are read whatever they are.
                do
                {
                    t = r_.Next();
                    if (t.kind == Tok::End || t.kind == Tok::OpenBrace || t.kind == Tok::CloseBrace)
                        r_.Error("unterminated restriction list in template " + Quoted(tpl.name));
                } while (t.kind != Tok::CloseBracket);
                t = r_.Next();
                continue;
            }
            if (t.kind != Tok::Name)
                r_.Error("expected a member in template " + Quoted(tpl.name));
            const bool isArray = t.text == "array";
            if (isArray)
                t = Expect(Tok::Name, "an array member type");
            XMember member;
            if (!ScalarType(t.text, member.type))
            {
                const std::uint32_t found = FindTemplate(t.text);
                if (found == kXNone)
                    r_.Error("unknown type " + Quoted(t.text) + " in template " + Quoted(tpl.name));
                member.type = XType::Template;
                member.templateIndex = found;
            }
            member.name = std::string(Expect(Tok::Name, "a member name").text);
            t = r_.Next();
            if (isArray)
            {
                // A '[' after the member's ';' opens the restriction list, not another dimension.
                while (t.kind == Tok::OpenBracket && !t.afterSeparator)
                {
                    if (member.dimensions.size() == kMaxDimensions)
                        r_.Error("too many array dimensions");
                    const Token size = r_.Next();
                    XDimension dim;
                    if (size.kind == Tok::Integer)
                        dim.constant = size.value;
                    else if (size.kind == Tok::Name)
                        dim.member = SizingMember(tpl, size.text);
                    else
                        r_.Error("expected an array size");
                    member.dimensions.push_back(dim);
                    Expect(Tok::CloseBracket, "']' after an array size");
                    t = r_.Next();
                }
                if (member.dimensions.empty())
                    r_.Error("array member " + Quoted(member.name) + " has no size");
            }
            if (tpl.members.size() == kMaxTemplateMembers)
                r_.Error("template " + Quoted(tpl.name) + " has too many members");
            tpl.members.push_back(std::move(member));
        }
        AddTemplate(std::move(tpl));
    }

    std::uint32_t SizingMember(const XTemplate& tpl, std::string_view name)
    {
        for (std::uint32_t i = 0; i < tpl.members.size(); ++i)
        {
            const XMember& m = tpl.members[i];
            if (m.name == name)
            {
                if (!m.dimensions.empty() || !IsIntegerType(m.type))
                    r_.Error("array size " + Quoted(name) + " is not an integer member");
                return i;
            }
        }
        r_.Error("array size " + Quoted(name) + " is not an earlier member");
    }

    void AddTemplate(XTemplate tpl)
    {
        std::uint64_t minSlots = 0;
        std::uint32_t depth = 1;
        for (const XMember& m : tpl.members)
        {
            std::uint64_t each = 1;
            if (m.type == XType::Template)
            {
                const XTemplate& sub = doc_.templates[m.templateIndex];
                each = sub.minSlots;
                depth = std::max(depth, sub.depth + 1);
            }
            std::uint64_t count = 1;
            for (const XDimension& d : m.dimensions)
                count = d.member == kXNone ? std::min<std::uint64_t>(count * d.constant, 1ull << 32) : 0;
            minSlots = std::min<std::uint64_t>(minSlots + each * count, 1ull << 32);
        }
        if (depth > kMaxTemplateDepth)
            r_.Error("template " + Quoted(tpl.name) + " nests too deeply");
        if (minSlots > 0xFFFFFFFFull)
            r_.Error("template " + Quoted(tpl.name) + " is too large");
        tpl.minSlots = static_cast<std::uint32_t>(minSlots);
        tpl.depth = depth;

        const auto found = templateByName_.find(tpl.name);
        const auto index = static_cast<std::uint32_t>(doc_.templates.size());
        doc_.templates.push_back(std::move(tpl));
        // A file repeating a declaration it shares with us keeps the known one.
        if (found != templateByName_.end() && SameLayout(doc_, found->second, doc_, index))
        {
            doc_.templates.pop_back();
            return;
        }
        Name(index);
    }

    // ---- data objects ----

    // Files name templates by their exact spelling; some exporters spell standard names in their own
    // case ("TextureFileName"), which is the fallback.
    static std::string Folded(std::string_view name)
    {
        std::string folded(name);
        for (char& c : folded)
            c = static_cast<char>(c | 0x20);
        return folded;
    }
    void Name(std::uint32_t index)
    {
        templateByName_[doc_.templates[index].name] = index;
        templateByFoldedName_[Folded(doc_.templates[index].name)] = index;
    }
    std::uint32_t FindTemplate(std::string_view name) const
    {
        auto exact = templateByName_.find(name);
        if (exact != templateByName_.end())
            return exact->second;
        auto folded = templateByFoldedName_.find(Folded(name));
        return folded == templateByFoldedName_.end() ? kXNone : folded->second;
    }

    std::uint32_t ParseObject(std::string_view nameInSource, std::uint32_t depth)
    {
        // Kept: the source bytes it points into may be handed back while the object is read.
        const std::string templateName(nameInSource);
        if (depth >= kMaxObjectDepth)
            r_.Error("data objects nest too deeply");
        std::string_view name;
        Token t = r_.Next();
        if (t.kind == Tok::Name || t.kind == Tok::Integer)
        {
            name = t.text;
            t = r_.Next();
        }
        if (t.kind == Tok::Guid)
            t = r_.Next();
        if (t.kind != Tok::OpenBrace)
            r_.Error("expected '{' to open " + Quoted(templateName));

        const std::uint32_t found = FindTemplate(templateName);
        if (found == kXNone)
        {
            SkipObject(templateName);
            return kXNone;
        }
        const auto index = static_cast<std::uint32_t>(doc_.objects.size());
        {
            XObject object;
            object.templateIndex = found;
            object.name = Keep(name);
            object.slotBegin = static_cast<std::uint32_t>(doc_.slots.size());
            doc_.objects.push_back(object);
        }
        ReadInstance(found);
        r_.EndValues();
        if (doc_.slots.size() > 0xFFFFFFFFull)
            r_.Error("the file holds too many values");
        doc_.objects[index].slotEnd = static_cast<std::uint32_t>(doc_.slots.size());

        std::uint32_t last = kXNone;
        for (;;)
        {
            t = r_.Next();
            std::uint32_t child = kXNone;
            if (t.kind == Tok::CloseBrace)
                break;
            if (t.kind == Tok::End)
                r_.Error("the file ends inside " + Quoted(templateName));
            if (t.kind == Tok::OpenBrace)
                child = ParseReference();
            else if (t.kind == Tok::Name)
                child = ParseObject(t.text, depth + 1);
            else
                r_.Error("expected a child object or '}' in " + Quoted(templateName));
            if (child == kXNone)
                continue;
            if (last == kXNone)
                doc_.objects[index].firstChild = child;
            else
                doc_.objects[last].nextSibling = child;
            last = child;
        }
        return index;
    }

    std::uint32_t ParseReference()
    {
        XObject ref;
        ref.isReference = true;
        Token t = r_.Next();
        if (t.kind == Tok::Name || t.kind == Tok::Integer)
        {
            ref.name = Keep(t.text);
            t = r_.Next();
        }
        if (t.kind == Tok::Guid)
            t = r_.Next();
        if (t.kind != Tok::CloseBrace)
            r_.Error("expected '}' to close a reference");
        const auto index = static_cast<std::uint32_t>(doc_.objects.size());
        doc_.objects.push_back(ref);
        return index;
    }

    void SkipObject(std::string_view templateName)
    {
        std::size_t open = 1;
        while (open > 0)
        {
            Token t;
            if constexpr (std::is_same_v<Reader, BinaryReader>)
                t = r_.NextSkippingData();
            else
                t = r_.Next();
            if (t.kind == Tok::End)
                r_.Error("the file ends inside " + Quoted(templateName));
            if (t.kind == Tok::OpenBrace)
                ++open;
            else if (t.kind == Tok::CloseBrace)
                --open;
        }
    }

    // A copy of a name or string the document owns, so the source bytes may go once parsed.
    std::string_view Keep(std::string_view text)
    {
        if (text.empty())
            return {};
        return doc_.text.emplace_back(text);
    }

    // Grows the slot array in steps, so many small arrays do not copy it again and again; never
    // beyond the values one model file may hold.
    void ReserveSlots(std::size_t count)
    {
        XSlots& slots = doc_.slots;
        if (count > kMaxModelValues - std::min<std::size_t>(slots.size(), kMaxModelValues))
            throw ParseError{TooLargeFailure(std::max<std::uint64_t>(count, slots.size() + count), "values",
                                             kMaxModelValues)};
        if (slots.size() + count > slots.capacity())
            slots.reserve(std::min<std::size_t>(
                std::max(slots.size() + count, slots.capacity() + slots.capacity() / 2), kMaxModelValues));
    }
    std::uint32_t* AppendSlots(std::size_t count)
    {
        ReserveSlots(count);
        const std::size_t size = doc_.slots.size();
        doc_.slots.resize(size + count);
        return doc_.slots.data() + size;
    }

    // Runs this long are worth reading in place; shorter ones are copied, as their values are few.
    static constexpr std::size_t kMinRunInPlace = 1024;

    // Counts `count` values at `bytes` in the source as the next slots, without copying them: their
    // room in the slot array is never written, so it costs address space only.
    void AppendInPlace(const char* bytes, std::size_t count)
    {
        const std::size_t slot = doc_.slots.size();
        AppendSlots(count);
        doc_.borrowed.push_back({static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(count), bytes});
    }

    // Runs of decimals this long (a mesh's positions, normals, texture coordinates) are read into
    // arrays of their own, which a mesh built from the document takes over without a copy.
    static constexpr std::size_t kMinRunOwned = 1024;

    // Their slots are room only, as for a run read in place.
    void ReadOwnedFloats(std::size_t count)
    {
        const std::size_t slot = doc_.slots.size();
        AppendSlots(count);
        std::vector<float> run;
        run.reserve(count);
        // In pieces small enough to be still in the cache when they are filled after being made,
        // and so that the source already read can go.
        constexpr std::size_t kPiece = std::size_t{1} << 14;
        for (std::size_t done = 0; done < count; done += kPiece)
        {
            const std::size_t n = std::min(kPiece, count - done);
            run.resize(done + n);
            r_.ReadFloats(run.data() + done, n);
            r_.DropConsumed();
        }
        doc_.borrowed.push_back({static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(count),
                                 reinterpret_cast<const char*>(run.data()), 0,
                                 static_cast<std::uint32_t>(doc_.floatRuns.size())});
        doc_.floatRuns.push_back(std::move(run));
    }

    void ReadScalars(XType type, std::size_t count)
    {
        if (count == 0)
            return;
        if (type == XType::String)
        {
            ReserveSlots(count);
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::string_view s = r_.ReadString();
                if (doc_.strings.size() >= 0xFFFFFFFFull)
                    r_.Error("the file holds too many strings");
                doc_.slots.push_back(static_cast<std::uint32_t>(doc_.strings.size()));
                doc_.strings.push_back(Keep(s));
            }
            return;
        }
        if constexpr (std::is_same_v<Reader, TextReader>)
            if ((type == XType::Float || type == XType::Double) && count >= kMinRunOwned)
            {
                ReadOwnedFloats(count);
                return;
            }
        if constexpr (std::is_same_v<Reader, BinaryReader>)
        {
            const bool floats = type == XType::Float || type == XType::Double;
            if (inPlace_ && count >= kMinRunInPlace &&
                (floats || type == XType::Dword || type == XType::Sdword))
                if (const char* bytes = r_.TakeInPlace(count, floats))
                {
                    AppendInPlace(bytes, count);
                    return;
                }
        }
        std::uint32_t* out = AppendSlots(count);
        // Read in pieces, so that the source already read can go while a large array is read.
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        for (std::size_t done = 0; done < count; done += kPiece)
        {
            const std::size_t n = std::min(kPiece, count - done);
            if (type == XType::Float || type == XType::Double)
                r_.ReadFloats(out + done, n);
            else
            {
                r_.ReadIntegers(out + done, n);
                for (std::size_t i = done; i < done + n; ++i)
                    out[i] = Narrow(type, out[i]);
            }
            r_.DropConsumed();
        }
    }

    static std::uint32_t Narrow(XType type, std::uint32_t v)
    {
        switch (type)
        {
        case XType::Word:
            return v & 0xFFFF;
        case XType::Char:
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(v)));
        case XType::Uchar:
            return v & 0xFF;
        case XType::Sword:
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(v)));
        default:
            return v;
        }
    }

    void ReadInstance(std::uint32_t templateIndex)
    {
        const XTemplate& tpl = doc_.templates[templateIndex];
        std::uint32_t memberSlot[kMaxTemplateMembers];
        for (std::size_t i = 0; i < tpl.members.size(); ++i)
        {
            const XMember& m = tpl.members[i];
            memberSlot[i] = static_cast<std::uint32_t>(doc_.slots.size());
            if (m.dimensions.empty())
            {
                if (m.type == XType::Template)
                    ReadInstance(m.templateIndex);
                else
                    ReadScalars(m.type, 1);
                continue;
            }
            const std::uint64_t remaining = r_.RemainingBytes();
            std::uint64_t count = 1;
            std::uint64_t exact = 1; // the product the file declares, saturated
            std::string declared;    // the sizes as the file gives them, for the reason of a refusal
            for (const XDimension& d : m.dimensions)
            {
                std::uint64_t size = d.constant;
                if (d.member != kXNone)
                {
                    size = doc_.slots[memberSlot[d.member]];
                    const XType sizeType = tpl.members[d.member].type;
                    if ((sizeType == XType::Sword || sizeType == XType::Sdword || sizeType == XType::Char) &&
                        static_cast<std::int32_t>(size) < 0)
                        r_.Error("negative size for array " + Quoted(m.name));
                }
                declared += (declared.empty() ? "" : " x ") + std::to_string(size);
                exact = size != 0 && exact > std::numeric_limits<std::uint64_t>::max() / size
                            ? std::numeric_limits<std::uint64_t>::max()
                            : exact * size;
                // Stop multiplying once the product is beyond anything the file could hold.
                if (size != 0 && count > remaining / size)
                    count = remaining + 1;
                else
                    count *= size;
            }
            const std::uint64_t perElement =
                m.type == XType::Template
                    ? std::max<std::uint32_t>(doc_.templates[m.templateIndex].minSlots, 1)
                    : 1;
            if (count > r_.RemainingBytes() / (perElement * Reader::kMinBytesPerValue))
                r_.Error("array " + Quoted(m.name) + " of " + Quoted(tpl.name) + " claims " + declared +
                         " elements, more than the file holds");
            if (templateIndex == meshTemplate_)
                CheckMeshSize(m.name, exact);
            if (m.type != XType::Template)
            {
                ReadScalars(m.type, count);
                continue;
            }
            const XTemplate& sub = doc_.templates[m.templateIndex];
            ReserveSlots(count * sub.minSlots);
            if (IsUniformFloat(sub))
                ReadScalars(XType::Float, count * sub.minSlots);
            else if (IsCountedRun(sub))
                ReadCountedRuns(sub, count);
            else
                for (std::uint64_t c = 0; c < count; ++c)
                    ReadInstance(m.templateIndex);
        }
    }

    // A Mesh larger than the largest model is refused from its counts, before its arrays are read.
    void CheckMeshSize(const std::string& member, std::uint64_t count)
    {
        if (member == "vertices" && count > kMaxModelVertices)
            throw ParseError{TooLargeFailure(count, "vertices", kMaxModelVertices)};
        if (member == "faces" && count > kMaxModelTriangles)
            throw ParseError{TooLargeFailure(count, "faces", kMaxModelTriangles)};
    }

    // A template of a count and the integers it counts (MeshFace), read without the general walk.
    static bool IsCountedRun(const XTemplate& tpl)
    {
        return tpl.members.size() == 2 && tpl.members[0].dimensions.empty() &&
               tpl.members[0].type == XType::Dword && tpl.members[1].type == XType::Dword &&
               tpl.members[1].dimensions.size() == 1 && tpl.members[1].dimensions[0].member == 0;
    }

    void ReadCountedRuns(const XTemplate& tpl, std::uint64_t count)
    {
        // Most runs are triangles or quads; room for those is reserved within what the file can hold.
        ReserveSlots(std::min<std::uint64_t>(count * 4, r_.RemainingBytes() / Reader::kMinBytesPerValue));
        const auto templateIndex = static_cast<std::size_t>(&tpl - doc_.templates.data());
        const std::size_t begin = doc_.slots.size();
        const char* textBegin = nullptr;
        pieces_.clear();
        if constexpr (std::is_same_v<Reader, TextReader>)
        {
            // Every list's bytes begin at its first value, so that a repeat's pieces, text or
            // hashes, line up with the earlier list's.
            const char* const listBegin = r_.NextValue();
            if (r_.KeepsReadBytes())
                textBegin = listBegin;
            RunWalk walk;
            std::size_t alike = 0;
            if (count > 0 && lastRuns_.templateIndex == templateIndex && lastRuns_.count == count)
            {
                // The same text is the same runs, found at memory speed; otherwise the values
                // are compared as they are read, whatever their layout.
                if (!lastRuns_.text.empty() && r_.SkipRepeat(lastRuns_.text))
                {
                    AppendRepeat(lastRuns_.slot, lastRuns_.slots);
                    r_.DropConsumed();
                    return;
                }
                if (SkipHashedRepeat(walk, alike))
                    return;
                bool same = false;
                walk = ReadRunsAgain(tpl, count, same, alike, walk);
                if (same)
                    return;
            }
            // Inflated bytes are gone once read: the list is kept as the hashes of its pieces.
            ReadTextRuns(tpl, walk, count, !r_.KeepsReadBytes() && doc_.slots.size() == begin);
        }
        else
            ReadBinaryRuns(tpl, count);
        std::string_view text;
        if constexpr (std::is_same_v<Reader, TextReader>)
            if (textBegin)
                text = std::string_view(textBegin, static_cast<std::size_t>(r_.Position() - textBegin));
        lastRuns_ = {templateIndex, count, begin, doc_.slots.size() - begin, text, std::move(pieces_)};
    }

    // The next `count` slots are a second reading of those from `from`, and are never written.
    void AppendRepeat(std::size_t from, std::size_t count)
    {
        const std::size_t slot = doc_.slots.size();
        AppendSlots(count);
        doc_.borrowed.push_back({static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(count), nullptr,
                                 static_cast<std::uint32_t>(from)});
    }

    void CheckRunLength(const XTemplate& tpl, std::uint32_t n)
    {
        if (n > r_.RemainingBytes() / Reader::kMinBytesPerValue)
            r_.Error("a " + Quoted(tpl.name) + " claims " + std::to_string(n) +
                     " values, more than the file holds");
    }

    // Where a walk over the values of runs (a count, then that many values) stands.
    struct RunWalk
    {
        std::uint64_t runs = 0; // runs complete
        std::uint32_t owed = 0; // values the run begun still lacks
        bool inRun = false;

        // Values the runs still to come hold at least: each its count, the one begun what it lacks.
        std::uint64_t AtLeast(std::uint64_t count) const { return owed + (count - runs - (inRun ? 1 : 0)); }
    };

    void Walk(const XTemplate& tpl, RunWalk& walk, const std::uint32_t* values, std::size_t n)
    {
        // Triangles, as most faces are, are walked a block at a time: each a count of 3, which
        // the file can hold when it can hold one, and its values.
        constexpr std::size_t kBlock = 64;
        const bool threeFits = r_.RemainingBytes() / Reader::kMinBytesPerValue >= 3;
        std::size_t blocksFrom = 0; // where a block may begin, past one that held another count
        for (std::size_t k = 0; k < n; ++k)
        {
            if (threeFits && !walk.inRun && k >= blocksFrom && n - k >= kBlock * 4)
            {
                std::uint32_t notThree = 0;
                for (std::size_t b = 0; b < kBlock; ++b)
                    notThree |= values[k + b * 4] ^ 3u;
                if (notThree == 0)
                {
                    walk.runs += kBlock;
                    k += kBlock * 4 - 1;
                    continue;
                }
                blocksFrom = k + kBlock * 4;
            }
            if (walk.inRun)
            {
                if (--walk.owed == 0)
                {
                    walk.inRun = false;
                    ++walk.runs;
                }
                continue;
            }
            CheckRunLength(tpl, values[k]);
            if (values[k] == 0)
                ++walk.runs;
            else
            {
                walk.inRun = true;
                walk.owed = values[k];
            }
        }
    }

    // How many values to read next: all the runs to come certainly hold, so that no value past the
    // list is read, in pieces so that the source already read can go.
    static std::size_t NextPiece(const RunWalk& walk, std::uint64_t count)
    {
        constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
        return static_cast<std::size_t>(std::min(walk.AtLeast(count), kPiece));
    }

    // Reads the next `n` values of a text list of runs into `values` and walks them. At a value or
    // a count it cannot take, goes back to where the piece began, with the walk as it stood there,
    // and returns false.
    bool ReadRunsPiece(const XTemplate& tpl, RunWalk& walk, std::uint32_t* values, std::size_t n)
    {
        const RunWalk before = walk;
        const char* const position = r_.Position();
        try
        {
            r_.ReadIntegers(values, n);
            Walk(tpl, walk, values, n);
            return true;
        }
        catch (const ParseError&)
        {
            walk = before;
            r_.Rewind(position);
            return false;
        }
    }

    // Steps over runs whose bytes hash as the pieces of the list read last, where its bytes are
    // gone (inflated text): all alike, the list is kept as a second reading of the last one, and
    // true returned. Otherwise the reader stands after the pieces alike, `alike` values and the
    // walk over them on.
    bool SkipHashedRepeat(RunWalk& walk, std::size_t& alike)
    {
        const std::vector<RunPiece>& pieces = lastRuns_.pieces;
        for (const RunPiece& piece : pieces)
        {
            if (!r_.SkipHashed(piece.bytes, piece.hash))
                return false;
            walk = piece.walk;
            alike += piece.values;
            r_.DropConsumed();
        }
        if (pieces.empty())
            return false;
        assert(alike == lastRuns_.slots);
        AppendRepeat(lastRuns_.slot, alike);
        return true;
    }

    // Reads runs while they repeat those of the list read last (a mesh's normals indexed as its
    // positions, as most exporters write them), comparing them instead of storing them. All alike,
    // the list is kept as a second reading of the last one (`same`). At the first difference the
    // values read so far are stored as usual; returns where the walk over them stands. The first
    // `at` values are known to be alike already, and `walk` is the walk over them.
    RunWalk ReadRunsAgain(const XTemplate& tpl, std::uint64_t count, bool& same, std::size_t at, RunWalk walk)
    {
        const std::size_t from = lastRuns_.slot, length = lastRuns_.slots;
        while (walk.runs < count)
        {
            // Small pieces, so that the values compared are still in the cache.
            const std::size_t n = std::min<std::size_t>(NextPiece(walk, count), std::size_t{1} << 14);
            run_.resize(n);
            if (!ReadRunsPiece(tpl, walk, run_.data(), n))
            {
                // The runs alike so far are stored, and the rest is read again as new runs, which
                // refuse what the file gets wrong.
                std::memcpy(AppendSlots(at), doc_.slots.data() + from, at * 4);
                return walk;
            }
            if (at + n > length || std::memcmp(doc_.slots.data() + from + at, run_.data(), n * 4) != 0)
            {
                std::uint32_t* out = AppendSlots(at + n);
                std::memcpy(out, doc_.slots.data() + from, at * 4);
                std::memcpy(out + at, run_.data(), n * 4);
                return walk;
            }
            at += n;
            r_.DropConsumed();
        }
        AppendRepeat(from, at);
        same = true;
        return walk;
    }

    // Text runs are read as one list of integers, as many at a time as the runs to come hold at
    // least, and walked for their counts afterwards. A piece that cannot be read so is read again
    // run by run from where it began, so that a broken list is refused for what is wrong first (a
    // count the file cannot hold, say, rather than the text its values run into), where it stands.
    //
    // With `record`, the bytes of each piece are hashed while they are at hand (pieces_), so that a
    // list repeating them can be told without its values; the pieces are then small, so that the
    // bytes of one are still in memory when they are compared.
    void ReadTextRuns(const XTemplate& tpl, RunWalk& walk, std::uint64_t count, bool record)
    {
        while (walk.runs < count)
        {
            const std::size_t n = record ? std::min<std::size_t>(NextPiece(walk, count), std::size_t{1} << 16)
                                         : NextPiece(walk, count);
            const std::size_t slots = doc_.slots.size();
            const char* const pieceBegin = r_.Position();
            if (!ReadRunsPiece(tpl, walk, AppendSlots(n), n))
            {
                pieces_.clear();
                doc_.slots.resize(slots);
                ReadTextRunsOneByOne(tpl, walk, count);
                return;
            }
            if (record)
            {
                const auto bytes = static_cast<std::size_t>(r_.Position() - pieceBegin);
                pieces_.push_back({bytes, XXH3_128bits(pieceBegin, bytes), n, walk});
            }
            r_.DropConsumed();
        }
    }

    // Each count is checked as it is read, before the values it counts.
    void ReadTextRunsOneByOne(const XTemplate& tpl, RunWalk& walk, std::uint64_t count)
    {
        for (; walk.runs < count; ++walk.runs)
        {
            std::uint32_t n = walk.owed;
            if (!walk.inRun)
            {
                n = r_.ReadInteger();
                CheckRunLength(tpl, n);
                AppendSlots(1)[0] = n;
            }
            walk.inRun = false;
            walk.owed = 0;
            r_.ReadIntegers(AppendSlots(n), n);
            if ((walk.runs & 0xFFFF) == 0xFFFF)
                r_.DropConsumed();
        }
    }

    // Binary files hold the runs in integer lists: whole runs are copied straight from one.
    void ReadBinaryRuns(const XTemplate& tpl, std::uint64_t count)
    {
        XSlots& slots = doc_.slots;
        std::uint64_t c = 0;
        while (c < count)
        {
            const unsigned char* run = nullptr;
            const std::size_t available = r_.IntegerRun(run);
            std::size_t used = 0;
            std::uint64_t runs = 0;
            // Triangles are four values each: a list of them is seen without going from count to
            // count.
            if (count - c <= available / 4 && AllTriangles(run, count - c))
            {
                runs = count - c;
                used = static_cast<std::size_t>(runs) * 4;
            }
            while (c + runs < count && used < available)
            {
                const std::uint32_t n = LoadDword(run + used * 4);
                if (n > available - used - 1)
                    break;
                used += std::size_t{n} + 1;
                ++runs;
            }
            if (runs > 0)
            {
                if (inPlace_ && used >= kMinRunInPlace)
                    AppendInPlace(reinterpret_cast<const char*>(run), used);
                else
                    std::memcpy(AppendSlots(used), run, used * 4);
                r_.SkipValues(used);
                r_.DropConsumed();
                c += runs;
                continue;
            }
            // A run that spans lists, or floats where integers belong: read the general way.
            const std::uint32_t n = r_.ReadInteger();
            CheckRunLength(tpl, n);
            if (slots.size() + n + 1 > slots.capacity())
                ReserveSlots(std::size_t{n} + 1);
            const std::size_t at = slots.size();
            slots.resize(at + n + 1);
            slots[at] = n;
            r_.ReadIntegers(slots.data() + at + 1, n);
            if ((++c & 0xFFFF) == 0)
                r_.DropConsumed();
        }
    }

    // Whether the `runs` runs of four values at `run` each count three.
    static bool AllTriangles(const unsigned char* run, std::uint64_t runs)
    {
        std::uint32_t notThree = 0;
        for (std::uint64_t i = 0; i < runs; ++i)
            notThree |= LoadDword(run + i * 16) ^ 3u;
        return notThree == 0;
    }

    // A template made only of FLOAT scalars (Vector, Coords2d, ColorRGBA) is read as one run.
    bool IsUniformFloat(const XTemplate& tpl) const
    {
        if (tpl.members.empty())
            return false;
        for (const XMember& m : tpl.members)
            if (m.type != XType::Float || !m.dimensions.empty())
                return false;
        return true;
    }

    Reader& r_;
    XDocument& doc_;
    bool inPlace_;
    // The bytes of a piece of a list of runs, and the values they hold.
    struct RunPiece
    {
        std::size_t bytes = 0;
        XXH128_hash_t hash{};
        std::size_t values = 0;
        RunWalk walk; // where the walk over the list stands after the piece
    };
    // The runs (faces) read last, in the slots, for a list that repeats them.
    struct CountedRuns
    {
        std::size_t templateIndex = kXNone;
        std::uint64_t count = 0;
        std::size_t slot = 0, slots = 0;
        std::string_view text;        // their bytes in the source, while those read as they were
        std::vector<RunPiece> pieces; // otherwise the hashes of their bytes, for inflated text
    };
    CountedRuns lastRuns_;
    std::vector<RunPiece> pieces_;        // the pieces of the list being read
    std::vector<std::uint32_t> run_;      // one run, while it is compared
    std::uint32_t meshTemplate_ = kXNone; // the standard Mesh, whose counts are bounded
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> templateByName_;
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> templateByFoldedName_;
};

void ResolveReferences(XDocument& doc)
{
    std::unordered_map<std::string_view, std::uint32_t> byName;
    for (std::uint32_t i = 0; i < doc.objects.size(); ++i)
    {
        const XObject& o = doc.objects[i];
        if (!o.isReference && !o.name.empty())
            byName.emplace(o.name, i);
    }
    for (XObject& o : doc.objects)
    {
        if (!o.isReference)
            continue;
        const auto found = byName.find(o.name);
        if (found != byName.end())
            o.target = found->second;
    }
}

bool SameLayoutAt(const XDocument& da, std::uint32_t a, const XDocument& db, std::uint32_t b, int depth)
{
    if (depth > static_cast<int>(kMaxTemplateDepth))
        return false;
    const XTemplate& ta = da.templates[a];
    const XTemplate& tb = db.templates[b];
    if (ta.members.size() != tb.members.size())
        return false;
    for (std::size_t i = 0; i < ta.members.size(); ++i)
    {
        const XMember& ma = ta.members[i];
        const XMember& mb = tb.members[i];
        auto kind = [](XType t) { return t == XType::Double ? XType::Float : t; };
        if (kind(ma.type) != kind(mb.type) || ma.dimensions.size() != mb.dimensions.size())
            return false;
        for (std::size_t d = 0; d < ma.dimensions.size(); ++d)
            if (ma.dimensions[d].member != mb.dimensions[d].member ||
                ma.dimensions[d].constant != mb.dimensions[d].constant)
                return false;
        if (ma.type == XType::Template &&
            !SameLayoutAt(da, ma.templateIndex, db, mb.templateIndex, depth + 1))
            return false;
    }
    return true;
}

bool Parse(std::span<const char> bytes, XDocument& doc, Failure& failure, bool withStandard, bool mappedFile)
{
    doc = XDocument{};
    try
    {
        if (withStandard)
            doc.templates = StandardTemplates().templates;
        ReadHeader(bytes, doc);
        const char* begin = bytes.data() + kHeaderSize;
        const char* end = bytes.data() + bytes.size();
        SourcePages filePages(bytes.data(), end);
        SourcePages* pages = mappedFile ? &filePages : nullptr;
        if (doc.encoding == XEncoding::CompressedText)
        {
            // Inflated as it is parsed; what is parsed goes back to the system on the way.
            Inflater inflater(bytes, doc.inflated);
            inflater.InflateUntil(1); // a file without blocks is refused here, as when inflated whole
            begin = doc.inflated.data();
            SourcePages inflatedPages(begin, begin + doc.inflated.capacity(), &doc.inflated, bytes);
            TextReader reader(begin, begin + doc.inflated.size(), &inflatedPages, &inflater);
            ObjectParser<TextReader>(reader, doc).ParseFile();
        }
        else if (doc.encoding == XEncoding::CompressedBinary)
        {
            Decompress(bytes, doc.inflated);
            begin = doc.inflated.data();
            end = begin + doc.inflated.size();
            BinaryReader reader(begin, end, doc.floatBits, nullptr);
            ObjectParser<BinaryReader>(reader, doc).ParseFile();
        }
        else if (doc.encoding == XEncoding::Text)
        {
            TextReader reader(begin, end, pages);
            ObjectParser<TextReader>(reader, doc).ParseFile();
        }
        else
        {
            // From a mapped file the long runs are read in place: pages handed back read the same
            // when the document comes to them. Bytes of the caller's are copied, as they may go.
            BinaryReader reader(begin, end, doc.floatBits, pages);
            ObjectParser<BinaryReader>(reader, doc, mappedFile).ParseFile();
        }
        ResolveReferences(doc);
        doc.inflated = {};
        return true;
    }
    catch (const ParseError& e)
    {
        failure = e.failure;
    }
    catch (const std::bad_alloc&)
    {
        failure = {FailureKind::OutOfMemory, "out of memory"};
    }
    catch (const std::length_error&)
    {
        failure = {FailureKind::OutOfMemory, "out of memory"};
    }
    doc = XDocument{};
    return false;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------

bool ParseXFile(std::span<const char> bytes, XDocument& document, Failure& failure)
{
    return Parse(bytes, document, failure, true, false);
}

bool ParseMappedXFile(std::span<const char> mapped, XDocument& document, Failure& failure)
{
    return Parse(mapped, document, failure, true, true);
}

bool SameLayout(const XDocument& docA, std::uint32_t a, const XDocument& docB, std::uint32_t b)
{
    return SameLayoutAt(docA, a, docB, b, 0);
}

extern const char kStandardTemplateText[];
extern const std::size_t kStandardTemplateSize;

const XDocument& StandardTemplates()
{
    static const XDocument standard = []
    {
        XDocument doc;
        Failure failure;
        const bool ok = Parse(std::span<const char>(kStandardTemplateText, kStandardTemplateSize), doc,
                              failure, false, false);
        assert(ok && "the standard template declarations must parse");
        (void)ok;
        return doc;
    }();
    return standard;
}

} // namespace platform
