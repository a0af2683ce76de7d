// This file contains XSlotWriter, where every value the .x parser reads goes: the document's slot
// array, grown in steps and never beyond the values one model file may hold, or one of the three
// kinds of run whose values lie elsewhere (XBorrowedRun): in place, owned, a repeat. A bound passed
// ends the parse with the reader's position (XParseError); what was appended stays for the parse's
// failure to clear with the document.
#pragma once

#include "platform/core/load_limits.h"
#include "platform/mesh/model_bounds.h"
#include "platform/xfile/xfile_document.h"
#include "platform/xfile/xfile_parse_error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

// Runs this long are worth reading in place (a mapped binary file's lists) or into arrays of their
// own (a text file's decimals: a mesh's positions, normals and texture coordinates); shorter ones
// are copied, as their values are few.
constexpr std::size_t kMinRunInPlace = 1024;
constexpr std::size_t kMinRunOwned = 1024;

template <class Reader> class XSlotWriter
{
public:
    XSlotWriter(Reader& reader, XDocument& doc) : r_(reader), doc_(doc) {}

    // Grows the slot array in steps, so many small arrays do not copy it again and again; never
    // beyond the values one model file may hold.
    void Reserve(std::size_t count)
    {
        XSlots& slots = doc_.slots;
        if (count > kMaxModelValues - std::min<std::size_t>(slots.size(), kMaxModelValues))
            throw XParseError{TooLargeFailure(std::max<std::uint64_t>(count, slots.size() + count), "values",
                                              kMaxModelValues)};
        if (slots.size() + count > slots.capacity())
            slots.reserve(std::min<std::size_t>(
                std::max(slots.size() + count, slots.capacity() + slots.capacity() / 2), kMaxModelValues));
    }
    // The next `count` slots, for the caller to write.
    std::uint32_t* Append(std::size_t count)
    {
        Reserve(count);
        const std::size_t size = doc_.slots.size();
        doc_.slots.resize(size + count);
        return doc_.slots.data() + size;
    }

    // Counts `count` values at `bytes` in the source as the next slots, without copying them: their
    // room in the slot array is never written, so it costs address space only.
    void AppendInPlace(const char* bytes, std::size_t count)
    {
        const std::size_t slot = doc_.slots.size();
        Append(count);
        doc_.borrowed.push_back(
            {static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(count), XRunInPlace{bytes}});
    }

    // Reads the next `count` decimals into an array of their own, which a mesh built from the
    // document may take over without a copy; their slots are room only, as for a run in place.
    void AppendOwnedFloats(std::size_t count)
    {
        const std::size_t slot = doc_.slots.size();
        Append(count);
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
                                 XRunOwned{static_cast<std::uint32_t>(doc_.floatRuns.size())}});
        doc_.floatRuns.push_back(std::move(run));
    }

    // The next `count` slots are a second reading of those from `from`, and are never written.
    void AppendRepeat(std::size_t from, std::size_t count)
    {
        const std::size_t slot = doc_.slots.size();
        Append(count);
        doc_.borrowed.push_back({static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(count),
                                 XRunRepeat{static_cast<std::uint32_t>(from)}});
    }

private:
    Reader& r_;
    XDocument& doc_;
};

} // namespace platform
