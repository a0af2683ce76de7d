// This file contains XFaceListReader, the reading of a .x face list (MeshFace: a count, then that
// many vertex indices, face after face) into the document's slots. It has one entry, Read; the ways
// it reads a list are its private parts: a repeat of the list read before told by its bytes or by
// their hashes, a text list read as one list of integers and walked for its counts, the same read
// face by face where that fails, and a binary list taken from its integer lists. Every count is
// checked against what the file can still hold; an error ends the parse (XParseError).
#pragma once

#include "platform/xfile/xfile_document.h"
#include "platform/xfile/xfile_slot_writer.h"

#include <xxhash.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform
{

template <class Reader> class XFaceListReader
{
public:
    // With `inPlace`, long runs of faces are read where they lie in the source (binary files only).
    XFaceListReader(Reader& reader, XDocument& doc, XSlotWriter<Reader>& slots, bool inPlace)
        : r_(reader), doc_(doc), slots_(slots), inPlace_(inPlace)
    {
    }

    // Whether instances of `tpl` are faces: a DWORD count and an array of that many DWORDs.
    static bool IsFaceTemplate(const XTemplate& tpl)
    {
        return tpl.members.size() == 2 && tpl.members[0].dimensions.empty() &&
               tpl.members[0].type == XType::Dword && tpl.members[1].type == XType::Dword &&
               tpl.members[1].dimensions.size() == 1 && tpl.members[1].dimensions[0].member == 0;
    }

    // Reads `count` instances of the face template `tpl` (one of the document's) as the next slots:
    // each its count and its indices, as the general walk over the template would.
    void Read(const XTemplate& tpl, std::uint64_t count);

private:
    // Where a walk over the values of faces (a count, then that many values) stands.
    struct Walk
    {
        std::uint64_t faces = 0; // faces complete
        std::uint32_t owed = 0;  // values the face begun still lacks
        bool inFace = false;

        // Values the faces still to come hold at least: each its count, the one begun what it lacks.
        std::uint64_t AtLeast(std::uint64_t count) const { return owed + (count - faces - (inFace ? 1 : 0)); }
    };

    // The bytes of a piece of a face list, and the values they hold.
    struct Piece
    {
        std::size_t bytes = 0;
        XXH128_hash_t hash{};
        std::size_t values = 0;
        Walk walk; // where the walk over the list stands after the piece
    };

    // The faces read last, in the slots, for a list that repeats them.
    struct LastList
    {
        std::size_t templateIndex = kXNone;
        std::uint64_t count = 0;
        std::size_t slot = 0, slots = 0;
        std::string_view text;     // their bytes in the source, while those read as they were
        std::vector<Piece> pieces; // otherwise the hashes of their bytes, for inflated text
    };

    // The ways of reading a list, each in one place.
    bool SkipRepeatedBytes();
    bool SkipRepeatedHashes(Walk& walk, std::size_t& alike);
    bool SkipRepeatedRun();
    void ReadAsIntegerList(const XTemplate& tpl, Walk& walk, std::uint64_t count, bool record);
    void ReadFaceByFace(const XTemplate& tpl, Walk& walk, std::uint64_t count);
    void ReadBinaryLists(const XTemplate& tpl, std::uint64_t count);

    // What the ways share: the walk over the counts, and the checks of a count.
    void WalkCounts(const XTemplate& tpl, Walk& walk, const std::uint32_t* values, std::size_t n);
    bool ReadPiece(const XTemplate& tpl, Walk& walk, std::uint32_t* values, std::size_t n);
    static std::size_t NextPiece(const Walk& walk, std::uint64_t count);
    void CheckFaceLength(const XTemplate& tpl, std::uint32_t n);
    static bool AllTriangles(const unsigned char* faces, std::uint64_t count);

    Reader& r_;
    XDocument& doc_;
    XSlotWriter<Reader>& slots_;
    bool inPlace_;
    LastList last_;
    std::vector<Piece> pieces_; // the pieces of the list being read
};

} // namespace platform
