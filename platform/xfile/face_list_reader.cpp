// This file contains the ways a face list is read. Text: a list that repeats the one read before
// is stepped over by its bytes (a mapped file's) or by the hashes of the pieces the earlier list was
// read in (inflated text, whose bytes are gone); any other is read as one list of integers and
// walked for its counts, or face by face where that fails. Binary: a list that repeats the one
// read before (and copied) is stepped over by its values; any other taken as whole faces from the
// file's integer lists, in place where long.
//
// Index:
//   [SECTION] The entry
//   [SECTION] Repeats of the list read before
//   [SECTION] Text lists
//   [SECTION] Binary lists
#include "platform/xfile/face_list_reader.h"

#include "platform/xfile/xfile_binary_reader.h"
#include "platform/xfile/xfile_parse_error.h"
#include "platform/xfile/xfile_text_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace platform
{

//-----------------------------------------------------------------------------
// [SECTION] The entry
//-----------------------------------------------------------------------------

template <class Reader> void XFaceListReader<Reader>::Read(const XTemplate& tpl, std::uint64_t count)
{
    // Most faces are triangles or quads; room for those is reserved within what the file can hold.
    slots_.Reserve(std::min<std::uint64_t>(count * 4, r_.RemainingBytes() / Reader::kMinBytesPerValue));
    const auto templateIndex = static_cast<std::size_t>(&tpl - doc_.templates.data());
    const std::size_t begin = doc_.slots.size();
    const char* textBegin = nullptr;
    pieces_.clear();
    if constexpr (std::is_same_v<Reader, XTextReader>)
    {
        // Every list's bytes begin at its first value, so that a repeat's pieces, text or
        // hashes, line up with the earlier list's.
        const char* const listBegin = r_.NextValue();
        if (r_.KeepsReadBytes())
            textBegin = listBegin;
        Walk walk;
        std::size_t alike = 0;
        if (count > 0 && last_.templateIndex == templateIndex && last_.count == count)
        {
            // The same text is the same faces, found at memory speed. Any other list is read as new
            // faces, from after the pieces that hashed alike, whose values are the last list's.
            if (SkipRepeatedBytes() || SkipRepeatedHashes(walk, alike))
                return;
            std::uint32_t* const out = slots_.Append(alike); // before the slots' address is taken
            std::memcpy(out, doc_.slots.data() + last_.slot, alike * 4);
        }
        // Inflated bytes are gone once read: the list is kept as the hashes of its pieces.
        ReadAsIntegerList(tpl, walk, count, !r_.KeepsReadBytes() && doc_.slots.size() == begin);
    }
    else
    {
        if (count > 0 && last_.templateIndex == templateIndex && last_.count == count && SkipRepeatedRun())
            return;
        ReadBinaryLists(tpl, count);
    }
    std::string_view text;
    if constexpr (std::is_same_v<Reader, XTextReader>)
        if (textBegin)
            text = std::string_view(textBegin, static_cast<std::size_t>(r_.Position() - textBegin));
    last_ = {templateIndex, count, begin, doc_.slots.size() - begin, text, std::move(pieces_)};
}

//-----------------------------------------------------------------------------
// [SECTION] Repeats of the list read before
//-----------------------------------------------------------------------------

// Steps over a list whose text is the last list's byte for byte, which it then keeps as a second
// reading of that list; says whether it was.
template <class Reader> bool XFaceListReader<Reader>::SkipRepeatedBytes()
{
    if (last_.text.empty() || !r_.SkipRepeat(last_.text))
        return false;
    slots_.AppendRepeat(last_.slot, last_.slots);
    r_.DropConsumed();
    return true;
}

// Steps over faces whose bytes hash as the pieces of the list read last, where its bytes are gone
// (inflated text): all alike, the list is kept as a second reading of the last one, and true
// returned. Otherwise the reader stands after the pieces alike, `alike` values and the walk over
// them on, which are the last list's first values.
template <class Reader> bool XFaceListReader<Reader>::SkipRepeatedHashes(Walk& walk, std::size_t& alike)
{
    for (const Piece& piece : last_.pieces)
    {
        if (!r_.SkipHashed(piece.bytes, piece.hash))
            return false;
        walk = piece.walk;
        alike += piece.values;
        r_.DropConsumed();
    }
    if (last_.pieces.empty())
        return false;
    assert(alike == last_.slots);
    slots_.AppendRepeat(last_.slot, alike);
    return true;
}

// Steps over a binary list whose values are those of the list read last, copied into the slots
// (not in place), when the integer list at hand holds them all; says whether it did.
template <class Reader> bool XFaceListReader<Reader>::SkipRepeatedRun()
{
    if (inPlace_ || last_.slots == 0)
        return false;
    const unsigned char* run = nullptr;
    if (r_.IntegerRun(run) < last_.slots ||
        std::memcmp(run, doc_.slots.data() + last_.slot, last_.slots * 4) != 0)
        return false;
    slots_.AppendRepeat(last_.slot, last_.slots);
    r_.SkipValues(last_.slots);
    r_.DropConsumed();
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Text lists
//-----------------------------------------------------------------------------

// Text faces are read as one list of integers, as many at a time as the faces to come hold at
// least, and walked for their counts afterwards. A piece that cannot be read so is read again face
// by face from where it began, so that a broken list is refused for what is wrong first (a count the
// file cannot hold, say, rather than the text its values run into), where it stands.
//
// With `record`, the bytes of each piece are hashed while they are at hand (pieces_), so that a list
// repeating them can be told without its values; the pieces are then small, so that the bytes of
// one are still in memory when they are compared.
template <class Reader>
void XFaceListReader<Reader>::ReadAsIntegerList(const XTemplate& tpl, Walk& walk, std::uint64_t count,
                                                bool record)
{
    while (walk.faces < count)
    {
        const std::size_t n = record ? std::min<std::size_t>(NextPiece(walk, count), std::size_t{1} << 16)
                                     : NextPiece(walk, count);
        const std::size_t slots = doc_.slots.size();
        const char* const pieceBegin = r_.Position();
        if (!ReadPiece(tpl, walk, slots_.Append(n), n))
        {
            pieces_.clear();
            doc_.slots.resize(slots);
            ReadFaceByFace(tpl, walk, count);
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
template <class Reader>
void XFaceListReader<Reader>::ReadFaceByFace(const XTemplate& tpl, Walk& walk, std::uint64_t count)
{
    for (; walk.faces < count; ++walk.faces)
    {
        std::uint32_t n = walk.owed;
        if (!walk.inFace)
        {
            n = r_.ReadInteger();
            CheckFaceLength(tpl, n);
            slots_.Append(1)[0] = n;
        }
        walk.inFace = false;
        walk.owed = 0;
        r_.ReadIntegers(slots_.Append(n), n);
        if ((walk.faces & 0xFFFF) == 0xFFFF)
            r_.DropConsumed();
    }
}

// Reads the next `n` values of a text face list into `values` and walks them. At a value or a
// count it cannot take, goes back to where the piece began, with the walk as it stood there, and
// returns false.
template <class Reader>
bool XFaceListReader<Reader>::ReadPiece(const XTemplate& tpl, Walk& walk, std::uint32_t* values,
                                        std::size_t n)
{
    const Walk before = walk;
    const char* const position = r_.Position();
    try
    {
        r_.ReadIntegers(values, n);
        WalkCounts(tpl, walk, values, n);
        return true;
    }
    catch (const XParseError&)
    {
        walk = before;
        r_.Rewind(position);
        return false;
    }
}

// Moves `walk` over `values`, the next of the list: each count is checked against what the file can
// still hold, and the values it counts are stepped over.
template <class Reader>
void XFaceListReader<Reader>::WalkCounts(const XTemplate& tpl, Walk& walk, const std::uint32_t* values,
                                         std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
    {
        if (walk.inFace)
        {
            if (--walk.owed == 0)
            {
                walk.inFace = false;
                ++walk.faces;
            }
            continue;
        }
        CheckFaceLength(tpl, values[k]);
        if (values[k] == 0)
            ++walk.faces;
        else
        {
            walk.inFace = true;
            walk.owed = values[k];
        }
    }
}

// How many values to read next: all the faces to come certainly hold, so that no value past the
// list is read, in pieces so that the source already read can go.
template <class Reader> std::size_t XFaceListReader<Reader>::NextPiece(const Walk& walk, std::uint64_t count)
{
    constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
    return static_cast<std::size_t>(std::min(walk.AtLeast(count), kPiece));
}

template <class Reader> void XFaceListReader<Reader>::CheckFaceLength(const XTemplate& tpl, std::uint32_t n)
{
    if (n > r_.RemainingBytes() / Reader::kMinBytesPerValue)
        r_.Error("a " + Quoted(tpl.name) + " claims " + std::to_string(n) +
                 " values, more than the file holds");
}

//-----------------------------------------------------------------------------
// [SECTION] Binary lists
//-----------------------------------------------------------------------------

// Binary files hold the faces in integer lists: whole faces are copied straight from one, or
// counted in place where they are many.
template <class Reader>
void XFaceListReader<Reader>::ReadBinaryLists(const XTemplate& tpl, std::uint64_t count)
{
    XSlots& slots = doc_.slots;
    std::uint64_t c = 0;
    while (c < count)
    {
        const unsigned char* run = nullptr;
        const std::size_t available = r_.IntegerRun(run);
        std::size_t used = 0;
        std::uint64_t faces = 0;
        // Triangles are four values each: a list of them is seen without going from count to
        // count.
        if (count - c <= available / 4 && AllTriangles(run, count - c))
        {
            faces = count - c;
            used = static_cast<std::size_t>(faces) * 4;
        }
        while (c + faces < count && used < available)
        {
            const std::uint32_t n = LoadDword(run + used * 4);
            if (n > available - used - 1)
                break;
            used += std::size_t{n} + 1;
            ++faces;
        }
        if (faces > 0)
        {
            if (inPlace_ && used >= kMinRunInPlace)
                slots_.AppendInPlace(reinterpret_cast<const char*>(run), used);
            else
                std::memcpy(slots_.Append(used), run, used * 4);
            r_.SkipValues(used);
            r_.DropConsumed();
            c += faces;
            continue;
        }
        // A face that spans lists, or floats where integers belong: read the general way.
        const std::uint32_t n = r_.ReadInteger();
        CheckFaceLength(tpl, n);
        if (slots.size() + n + 1 > slots.capacity())
            slots_.Reserve(std::size_t{n} + 1);
        const std::size_t at = slots.size();
        slots.resize(at + n + 1);
        slots[at] = n;
        r_.ReadIntegers(slots.data() + at + 1, n);
        if ((++c & 0xFFFF) == 0)
            r_.DropConsumed();
    }
}

// Whether the `count` faces of four values at `faces` each count three.
template <class Reader>
bool XFaceListReader<Reader>::AllTriangles(const unsigned char* faces, std::uint64_t count)
{
    std::uint32_t notThree = 0;
    for (std::uint64_t i = 0; i < count; ++i)
        notThree |= LoadDword(faces + i * 16) ^ 3u;
    return notThree == 0;
}

template void XFaceListReader<XTextReader>::Read(const XTemplate&, std::uint64_t);
template void XFaceListReader<XBinaryReader>::Read(const XTemplate&, std::uint64_t);

} // namespace platform
