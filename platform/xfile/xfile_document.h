// This file contains the parsed form of a .x file: its header facts, the template declarations that
// describe its data, and the tree of data objects with their values flattened into one slot array.
// ParseXFile reads text, binary and MSZIP-compressed files into it. A failed parse returns false
// with a reason and leaves the document empty; no partial tree is kept.
#pragma once

#include "platform/core/failure.h"
#include "platform/mesh/uninitialised_words.h"
#include "platform/xfile/inflated_bytes.h"

#include <array>
#include <memory>
#include <new>
#include <utility>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform
{

// How the data after the 16-byte header is written.
enum class XEncoding : std::uint8_t
{
    Text,
    Binary,
    CompressedText,
    CompressedBinary,
};

// The type of one template member. Every scalar takes one 32-bit slot in XDocument::slots: integers
// as their value (signed ones sign-extended), FLOAT and DOUBLE as a 32-bit float's bits, strings as
// an index into XDocument::strings.
enum class XType : std::uint8_t
{
    Word,
    Dword,
    Float,
    Double,
    Char,
    Uchar,
    Sword,
    Sdword,
    String,
    Template, // a member whose type is another template, stored inline
};

using XGuid = std::array<std::uint8_t, 16>;

constexpr std::uint32_t kXNone = 0xFFFFFFFFu;

// One dimension of an array member: a constant, or the value of an earlier scalar member.
struct XDimension
{
    std::uint32_t constant = 0;
    std::uint32_t member = kXNone; // index of the member holding the size, or kXNone for the constant
};

struct XMember
{
    XType type = XType::Dword;
    std::uint32_t templateIndex = kXNone; // for XType::Template
    std::string name;
    std::vector<XDimension> dimensions; // empty for a scalar member
};

struct XTemplate
{
    std::string name;
    XGuid guid{};
    std::vector<XMember> members;
    std::uint32_t minSlots = 0; // slots an instance takes at least (arrays of variable size count 0)
    std::uint32_t depth = 1;    // nesting of template-typed members, itself included
};

// One data object or one reference to a named object. Children form a singly linked list.
struct XObject
{
    std::uint32_t templateIndex = kXNone; // kXNone for a reference
    std::string_view name;                // the object's name, or the referenced name (in XDocument::text)
    std::uint32_t slotBegin = 0, slotEnd = 0;
    std::uint32_t firstChild = kXNone, nextSibling = kXNone;
    std::uint32_t target = kXNone; // for a reference: the object it names, once resolved
    bool isReference = false;
};

using XSlots = UninitialisedWords;

// Where the values of a long run of slots lie that is not copied into the slot array: slots
// [slot, slot + count) are room only, never written, and the run's `values` tell where they are.
// The 32-bit little-endian words where a mapped binary file holds them, at whatever alignment it
// put them; the document reads them there, so the mapping must stay while it is used.
struct XRunInPlace
{
    const char* bytes = nullptr;
};
// A text file's decimals, read into an array of their own (XDocument::floatRuns[index]), which a
// mesh built from a document it owns may take over, leaving the array empty.
struct XRunOwned
{
    std::uint32_t index = 0;
};
// The values of slots [firstSlot, firstSlot + count) again: a face list that repeats the one
// before it.
struct XRunRepeat
{
    std::uint32_t firstSlot = 0;
};

struct XBorrowedRun
{
    std::uint32_t slot = 0;
    std::uint32_t count = 0;
    std::variant<XRunInPlace, XRunOwned, XRunRepeat> values;
};

struct XDocument
{
    XEncoding encoding = XEncoding::Text;
    std::uint32_t floatBits = 32;
    std::uint32_t versionMajor = 0, versionMinor = 0;
    std::vector<XTemplate> templates;          // the standard declarations first, then the file's
    std::vector<XObject> objects;              // every object, parents before their children
    std::vector<std::uint32_t> topLevel;       // indices of the top-level objects, in file order
    XSlots slots;                              // every scalar value of every object
    std::vector<XBorrowedRun> borrowed;        // slots whose values are held elsewhere, ascending
    std::vector<std::vector<float>> floatRuns; // long runs of a text file's decimals (XRunOwned)
    std::vector<std::string_view> strings;     // STRING values, pointing into `text`
    std::deque<std::string> text;              // every name and string, owned (elements never move)
    InflatedBytes inflated;                    // the decompressed data, while a compressed file is parsed

    // The template an object was read with, or none for a reference.
    const XTemplate* TemplateOf(const XObject& object) const
    {
        return object.templateIndex == kXNone ? nullptr : &templates[object.templateIndex];
    }
    // Where the first value of `run` lies; its values follow as 32-bit words at any alignment.
    const char* ValuesOf(const XBorrowedRun& run) const
    {
        if (const auto* inPlace = std::get_if<XRunInPlace>(&run.values))
            return inPlace->bytes;
        if (const auto* owned = std::get_if<XRunOwned>(&run.values))
            return reinterpret_cast<const char*>(floatRuns[owned->index].data());
        return reinterpret_cast<const char*>(slots.data() + std::get<XRunRepeat>(run.values).firstSlot);
    }
    // Whether some values are read where the source holds them, which must then stay until the
    // document is no longer used.
    bool ReadsInPlace() const
    {
        for (const XBorrowedRun& run : borrowed)
            if (std::holds_alternative<XRunInPlace>(run.values))
                return true;
        return false;
    }
    // The object itself, or the object a resolved reference names; none for an unresolved one.
    const XObject* Resolve(const XObject& object) const
    {
        if (!object.isReference)
            return &object;
        return object.target == kXNone ? nullptr : &objects[object.target];
    }
};

// Parses the whole file held in `bytes`; the document keeps its own copies of names and strings, so
// the bytes may go once it returns. Returns false with the failure and clears `document`: WrongFormat
// without the "xof " signature, TooLarge beyond a bound or the load's budget (what the document
// holds is reserved on it as it grows), OutOfMemory, and Damaged, with a reason
// ("line 12: ...", "byte 300: ..."), for any malformed or truncated input. References are resolved
// by name across the file; an unresolved one stays with target kXNone for the caller to judge.
bool ParseXFile(std::span<const char> bytes, XDocument& document, Failure& failure);

// As ParseXFile, for bytes that are a whole private read-only mapping of a file. A text file's pages
// are handed back to the system as they are read, so the file and the values it becomes are not
// resident together (the bytes still read the same afterwards, from the file again). A binary file's
// long runs of values are not copied: the document reads them in place (XDocument::borrowed), so
// the mapping must stay while the document is used.
bool ParseMappedXFile(std::span<const char> mapped, XDocument& document, Failure& failure);

// True when template `a` of `docA` lays out its values exactly as template `b` of `docB` does
// (same scalar types, same nesting, same sizing members; names are not compared).
bool SameLayout(const XDocument& docA, std::uint32_t a, const XDocument& docB, std::uint32_t b);

// The declarations of the standard templates, parsed once; every document starts with them.
const XDocument& StandardTemplates();

} // namespace platform
