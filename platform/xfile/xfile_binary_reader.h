// This file contains XBinaryReader, the token and value reader of binary .x files (plain, or
// inflated as it goes from a compressed file): 16-bit tokens, names and strings with their lengths,
// and lists of integers or floats that values are taken from list by list. Every error ends the
// parse with the byte it stands at (XParseError); the reader holds no memory of its own.
#pragma once

#include "platform/xfile/mszip_inflater.h"
#include "platform/xfile/source_pages.h"
#include "platform/xfile/xfile_header.h"
#include "platform/xfile/xfile_token.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform
{

class XBinaryReader
{
public:
    // With `source`, the bytes from `begin` are inflated as the reader comes to them, and `pages`
    // takes back those it is done with; `end` is then where the inflated bytes end so far.
    XBinaryReader(const char* begin, const char* end, std::uint32_t floatBits, SourcePages* pages = nullptr,
                  MszipInflater* source = nullptr)
        : begin_(reinterpret_cast<const unsigned char*>(begin)), p_(begin_),
          end_(reinterpret_cast<const unsigned char*>(end)), floatSize_(floatBits / 8), pages_(pages),
          source_(source)
    {
    }

    // Only inflated bytes are handed back as they are read, to be inflated into again: a mapped
    // file's long lists are read in place when the mesh is built, so its pages are wanted again,
    // and handing back the others lowered no benchmark's peak (docs/loader-performance.md). The
    // values of the list at hand and the block the next one is primed with stay.
    void DropConsumed()
    {
        if (!pages_)
            return;
        const unsigned char* keep = listLeft_ > 0 ? std::min(list_, p_) : p_;
        keep = std::min(keep, begin_ + source_->DictionaryBegin());
        pages_->ReleaseBefore(reinterpret_cast<const char*>(keep));
    }

    // Whether the bytes are inflated as they are read, and so go once read past.
    bool Inflates() const { return source_ != nullptr; }

    static constexpr std::size_t kMinBytesPerValue = 4;
    static constexpr std::size_t kMinBytesPerSlotReserve = 4;
    std::size_t RemainingBytes() const
    {
        return static_cast<std::size_t>(end_ - p_) + listLeft_ * (listIsFloat_ ? floatSize_ : 4) +
               (source_ ? source_->Pending() : 0);
    }

    // "byte N", where the reader stands in the file.
    std::string Where() const;
    [[noreturn]] void Error(const std::string& what) const;

    XToken Next() { return NextToken(false); }

    // Skips a whole token, lists included, for objects of unknown templates.
    XToken NextSkippingData() { return NextToken(true); }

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

    std::string_view ReadString();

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

    // Into 32-bit slots (a float's bits) or floats.
    template <class Value> void ReadFloats(Value* out, std::size_t count)
    {
        static_assert(sizeof(Value) == 4);
        while (count > 0)
        {
            if (listLeft_ == 0)
                FetchList();
            const std::size_t n = std::min<std::size_t>(count, listLeft_);
            if (!listIsFloat_)
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = std::bit_cast<Value>(static_cast<float>(LoadDword(list_ + 4 * i)));
            else if (floatSize_ == 4)
                std::memcpy(out, list_, n * 4);
            else
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = std::bit_cast<Value>(ListFloat(i));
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

    // Whether `n` bytes from the reader's place are at hand, inflating up to them where they are
    // still to come.
    bool Have(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - p_) >= n)
            return true;
        InflateFor(n);
        return static_cast<std::size_t>(end_ - p_) >= n;
    }
    [[gnu::cold, gnu::noinline]] void InflateFor(std::size_t n);
    void Need(std::size_t n)
    {
        if (!Have(n))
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
    std::string_view Text(bool hasTerminator);
    void StartList(bool isFloat);
    // Makes the next list of values the one at hand, past separators; a token that is no value
    // is an error.
    void FetchList();
    XToken NextToken(bool skipData);

    const unsigned char* begin_;
    const unsigned char* p_;
    const unsigned char* end_;
    std::size_t floatSize_;
    const unsigned char* list_ = nullptr;
    std::size_t listLeft_ = 0;
    bool listIsFloat_ = false;
    SourcePages* pages_;
    MszipInflater* source_;
};

} // namespace platform
