// This file contains XTextReader, the token and value reader of text .x files, plain or inflated as
// it goes from a compressed file. Values are read where separators between them are optional, plain
// numbers 64 bytes at a time (text_scan.h), anything else by the general reading. Every error ends
// the parse with the line it stands on (XParseError); the reader holds no memory of its own.
//
// Index:
//   [SECTION] Tokens and values
//   [SECTION] Repeats of bytes read before
//   [SECTION] Filler and inflating ahead
//   [SECTION] Plain numbers
#pragma once

#include "platform/xfile/mszip_inflater.h"
#include "platform/xfile/source_pages.h"
#include "platform/core/text_scan.h"
#include "platform/xfile/xfile_token.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform
{

class XTextReader
{
public:
    // With `source`, the bytes from `begin` are inflated as the reader comes to them; `end` is then
    // where the inflated bytes end so far.
    XTextReader(const char* begin, const char* end, SourcePages* pages, MszipInflater* source = nullptr)
        : begin_(begin), p_(begin), end_(end), pages_(pages), source_(source)
    {
    }

    //-----------------------------------------------------------------------------
    // [SECTION] Tokens and values
    //-----------------------------------------------------------------------------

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

    // "line N", where the reader stands.
    std::string Where() const;
    [[noreturn]] void Error(const std::string& what) const;

    XToken Next();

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

    float ReadFloat();
    std::string_view ReadString();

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

    //-----------------------------------------------------------------------------
    // [SECTION] Repeats of bytes read before
    //-----------------------------------------------------------------------------

    // Steps over the bytes ahead when they repeat `earlier`, bytes read before, and says whether
    // they did: the values they hold are then the values read there. The last number must end
    // where `earlier` does, or it would be another number.
    bool SkipRepeat(std::string_view earlier);

    // Steps over the next `n` bytes when they hash as `hash` (bytes read before, which are gone)
    // and are followed by a delimiter, so that their last number ends where it did; says whether
    // they were.
    bool SkipHashed(std::size_t n, const XXH128_hash_t& hash);

private:
    //-----------------------------------------------------------------------------
    // [SECTION] Filler and inflating ahead
    //-----------------------------------------------------------------------------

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
    [[gnu::cold, gnu::noinline]] void InflateAll();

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

    std::string_view ReadQuoted();
    // The number may go on past what is inflated so far: it is read again once the rest is.
    [[gnu::cold, gnu::noinline]] std::uint32_t ReadIntegerWhole();
    [[gnu::cold, gnu::noinline]] void BadInteger(bool range) const;
    // A decimal beyond a float's range is the infinity it rounds to, or zero when it is too small.
    static float OutOfRange(const char* begin, const char* end);

    //-----------------------------------------------------------------------------
    // [SECTION] Plain numbers
    //-----------------------------------------------------------------------------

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
                const bool read = floats ? ReadPlainFloat(block + start, end - start, classes, start, bits)
                                         : ReadPlainInteger(block + start, end - start, bits);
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

    const char* begin_;
    const char* p_;
    const char* end_;
    SourcePages* pages_;
    MszipInflater* source_;
};

} // namespace platform
