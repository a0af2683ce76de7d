// This file contains the object parser: template declarations with their members, array sizes and
// restrictions; data objects, references and the objects skipped by their braces; the values of an
// instance read member by member, with the arrays that have a faster way (uniform floats, face
// lists, long runs) sent to it.
//
// Index:
//   [SECTION] Types and names
//   [SECTION] Templates
//   [SECTION] Data objects
//   [SECTION] Values
#include "platform/xfile/xfile_object_parser.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/mesh/model_bounds.h"
#include "platform/xfile/xfile_binary_reader.h"
#include "platform/xfile/xfile_parse_error.h"
#include "platform/xfile/xfile_text_reader.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

namespace platform
{
namespace
{

// What parts of a document hold beyond their values, near enough: an array's element counted
// twice for the room it grows into, a name's owned copy (on the heap beyond the small-string
// room), a named object's entry in the table references are resolved by, a template with its
// entries in the name tables.
constexpr std::uint64_t kHeldPerObject = 2 * (sizeof(XObject) + sizeof(std::uint32_t));
constexpr std::uint64_t kHeldPerString = 2 * sizeof(std::string_view) + sizeof(std::uint32_t);
constexpr std::uint64_t kHeldPerNamedObject = 64;
constexpr std::uint64_t kHeldPerTemplate = 2 * sizeof(XTemplate) + 2 * 96;
constexpr std::uint64_t kHeldPerMember = 2 * sizeof(XMember) + sizeof(XDimension);

std::uint64_t HeldByText(std::size_t length)
{
    return sizeof(std::string) + (length >= sizeof(std::string) / 2 ? length + 1 : 0);
}

//-----------------------------------------------------------------------------
// [SECTION] Types and names
//-----------------------------------------------------------------------------

constexpr std::uint32_t kMaxObjectDepth = 128; // nesting of data objects
// Steps of the load's work (load_limits.h) a data object counts, read or skipped: a few bytes each
// can ask for tens of millions.
constexpr std::uint64_t kObjectSteps = 8;
constexpr std::size_t kMaxTemplateMembers = 128; // members of one template
constexpr std::size_t kMaxDimensions = 4;        // dimensions of one array member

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

// Files name templates by their exact spelling; some exporters spell standard names in their own
// case ("TextureFileName"), which is the fallback.
std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(c | 0x20);
    return folded;
}

std::uint32_t Narrow(XType type, std::uint32_t v)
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

// A template made only of FLOAT scalars (Vector, Coords2d, ColorRGBA) is read as one run.
bool IsUniformFloat(const XTemplate& tpl)
{
    if (tpl.members.empty())
        return false;
    for (const XMember& m : tpl.members)
        if (m.type != XType::Float || !m.dimensions.empty())
            return false;
    return true;
}

} // namespace

template <class Reader>
XObjectParser<Reader>::XObjectParser(Reader& reader, XDocument& doc, bool inPlace)
    : r_(reader), doc_(doc), inPlace_(inPlace), slots_(reader, doc), faces_(reader, doc, slots_, inPlace)
{
    for (std::uint32_t i = 0; i < doc_.templates.size(); ++i)
        Name(i);
    meshTemplate_ = FindTemplate("Mesh");
}

template <class Reader> void XObjectParser<Reader>::ParseFile()
{
    // Values fill most of a file, each taking at least a few bytes: room for as many as the file
    // could hold is reserved once (address space only, until written), so the slot array never
    // moves while it grows.
    doc_.slots.reserve(
        std::min<std::size_t>(r_.RemainingBytes() / Reader::kMinBytesPerSlotReserve + 16, kMaxModelValues));
    for (;;)
    {
        const XToken t = r_.Next();
        if (t.kind == XTokenKind::End)
        {
            held_.Flush();
            return;
        }
        if (t.kind != XTokenKind::Name)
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

template <class Reader> XToken XObjectParser<Reader>::Expect(XTokenKind kind, const char* what)
{
    XToken t = r_.Next();
    if (t.kind != kind)
        r_.Error(std::string("expected ") + what);
    return t;
}

//-----------------------------------------------------------------------------
// [SECTION] Templates
//-----------------------------------------------------------------------------

template <class Reader> void XObjectParser<Reader>::ParseTemplate()
{
    XTemplate tpl;
    tpl.name = std::string(Expect(XTokenKind::Name, "a template name").text);
    Expect(XTokenKind::OpenBrace, "'{' after the template name");
    XToken t = r_.Next();
    if (t.kind == XTokenKind::Guid)
    {
        tpl.guid = t.guid;
        t = r_.Next();
    }
    while (t.kind != XTokenKind::CloseBrace)
    {
        if (t.kind == XTokenKind::End)
            r_.Error("the file ends inside template " + Quoted(tpl.name));
        if (t.kind == XTokenKind::OpenBracket)
        {
            // Restrictions name which children are allowed; children are read whatever they are.
            do
            {
                t = r_.Next();
                if (t.kind == XTokenKind::End || t.kind == XTokenKind::OpenBrace ||
                    t.kind == XTokenKind::CloseBrace)
                    r_.Error("unterminated restriction list in template " + Quoted(tpl.name));
            } while (t.kind != XTokenKind::CloseBracket);
            t = r_.Next();
            continue;
        }
        if (t.kind != XTokenKind::Name)
            r_.Error("expected a member in template " + Quoted(tpl.name));
        const bool isArray = t.text == "array";
        if (isArray)
            t = Expect(XTokenKind::Name, "an array member type");
        XMember member;
        if (!ScalarType(t.text, member.type))
        {
            const std::uint32_t found = FindTemplate(t.text);
            if (found == kXNone)
                r_.Error("unknown type " + Quoted(t.text) + " in template " + Quoted(tpl.name));
            member.type = XType::Template;
            member.templateIndex = found;
        }
        member.name = std::string(Expect(XTokenKind::Name, "a member name").text);
        t = r_.Next();
        if (isArray)
        {
            // A '[' after the member's ';' opens the restriction list, not another dimension.
            while (t.kind == XTokenKind::OpenBracket && !t.afterSeparator)
            {
                if (member.dimensions.size() == kMaxDimensions)
                    r_.Error("too many array dimensions");
                const XToken size = r_.Next();
                XDimension dim;
                if (size.kind == XTokenKind::Integer)
                    dim.constant = size.value;
                else if (size.kind == XTokenKind::Name)
                    dim.member = SizingMember(tpl, size.text);
                else
                    r_.Error("expected an array size");
                member.dimensions.push_back(dim);
                Expect(XTokenKind::CloseBracket, "']' after an array size");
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

template <class Reader>
std::uint32_t XObjectParser<Reader>::SizingMember(const XTemplate& tpl, std::string_view name)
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

template <class Reader> void XObjectParser<Reader>::AddTemplate(XTemplate tpl)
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
        r_.Error("template " + Quoted(tpl.name) + " nests deeper than " + std::to_string(kMaxTemplateDepth) +
                 " levels");
    if (minSlots > 0xFFFFFFFFull)
        r_.Error("template " + Quoted(tpl.name) + " is too large");
    tpl.minSlots = static_cast<std::uint32_t>(minSlots);
    tpl.depth = depth;
    held_.Add(kHeldPerTemplate + 3 * HeldByText(tpl.name.size()) + kHeldPerMember * tpl.members.size());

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

template <class Reader> void XObjectParser<Reader>::Name(std::uint32_t index)
{
    templateByName_[doc_.templates[index].name] = index;
    templateByFoldedName_[Folded(doc_.templates[index].name)] = index;
}

template <class Reader> std::uint32_t XObjectParser<Reader>::FindTemplate(std::string_view name) const
{
    auto exact = templateByName_.find(name);
    if (exact != templateByName_.end())
        return exact->second;
    auto folded = templateByFoldedName_.find(Folded(name));
    return folded == templateByFoldedName_.end() ? kXNone : folded->second;
}

//-----------------------------------------------------------------------------
// [SECTION] Data objects
//-----------------------------------------------------------------------------

template <class Reader> void XObjectParser<Reader>::CountObject()
{
    Failure failure;
    if (!work_.Count(kObjectSteps, failure))
        FailParse(std::move(failure.reason), failure.kind);
}

template <class Reader>
std::uint32_t XObjectParser<Reader>::ParseObject(std::string_view nameInSource, std::uint32_t depth)
{
    // Kept: the source bytes it points into may be handed back while the object is read.
    const std::string templateName(nameInSource);
    if (depth >= kMaxObjectDepth)
        r_.Error("data objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    CountObject();
    std::string_view name;
    XToken t = r_.Next();
    if (t.kind == XTokenKind::Name || t.kind == XTokenKind::Integer)
    {
        name = t.text;
        t = r_.Next();
    }
    if (t.kind == XTokenKind::Guid)
        t = r_.Next();
    if (t.kind != XTokenKind::OpenBrace)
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
        held_.Add(kHeldPerObject + (name.empty() ? 0 : kHeldPerNamedObject));
    }
    ReadInstance(found);
    r_.EndValues();
    if (doc_.slots.size() > 0xFFFFFFFFull)
        r_.Error("the file holds too many values");
    doc_.objects[index].slotEnd = static_cast<std::uint32_t>(doc_.slots.size());
    held_.Add(sizeof(std::uint32_t) *
              std::uint64_t{doc_.objects[index].slotEnd - doc_.objects[index].slotBegin});

    std::uint32_t last = kXNone;
    for (;;)
    {
        t = r_.Next();
        std::uint32_t child = kXNone;
        if (t.kind == XTokenKind::CloseBrace)
            break;
        if (t.kind == XTokenKind::End)
            r_.Error("the file ends inside " + Quoted(templateName));
        if (t.kind == XTokenKind::OpenBrace)
            child = ParseReference();
        else if (t.kind == XTokenKind::Name)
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

template <class Reader> std::uint32_t XObjectParser<Reader>::ParseReference()
{
    CountObject();
    XObject ref;
    ref.isReference = true;
    XToken t = r_.Next();
    if (t.kind == XTokenKind::Name || t.kind == XTokenKind::Integer)
    {
        ref.name = Keep(t.text);
        t = r_.Next();
    }
    if (t.kind == XTokenKind::Guid)
        t = r_.Next();
    if (t.kind != XTokenKind::CloseBrace)
        r_.Error("expected '}' to close a reference");
    const auto index = static_cast<std::uint32_t>(doc_.objects.size());
    doc_.objects.push_back(ref);
    held_.Add(kHeldPerObject);
    return index;
}

template <class Reader> void XObjectParser<Reader>::SkipObject(std::string_view templateName)
{
    std::size_t open = 1;
    while (open > 0)
    {
        XToken t;
        if constexpr (std::is_same_v<Reader, XBinaryReader>)
            t = r_.NextSkippingData();
        else
            t = r_.Next();
        if (t.kind == XTokenKind::End)
            r_.Error("the file ends inside " + Quoted(templateName));
        if (t.kind == XTokenKind::OpenBrace)
            ++open;
        else if (t.kind == XTokenKind::CloseBrace)
            --open;
    }
}

// A copy of a name or string the document owns, so the source bytes may go once parsed.
template <class Reader> std::string_view XObjectParser<Reader>::Keep(std::string_view text)
{
    if (text.empty())
        return {};
    held_.Add(HeldByText(text.size()));
    return doc_.text.emplace_back(text);
}

//-----------------------------------------------------------------------------
// [SECTION] Values
//-----------------------------------------------------------------------------

template <class Reader> void XObjectParser<Reader>::ReadInstance(std::uint32_t templateIndex)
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
            m.type == XType::Template ? std::max<std::uint32_t>(doc_.templates[m.templateIndex].minSlots, 1)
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
        slots_.Reserve(count * sub.minSlots);
        if (IsUniformFloat(sub))
            ReadScalars(XType::Float, count * sub.minSlots);
        else if (XFaceListReader<Reader>::IsFaceTemplate(sub))
            faces_.Read(sub, count);
        else
            for (std::uint64_t c = 0; c < count; ++c)
                ReadInstance(m.templateIndex);
    }
}

template <class Reader> void XObjectParser<Reader>::ReadScalars(XType type, std::size_t count)
{
    if (count == 0)
        return;
    if (type == XType::String)
    {
        slots_.Reserve(count);
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::string_view s = r_.ReadString();
            if (doc_.strings.size() >= 0xFFFFFFFFull)
                r_.Error("the file holds too many strings");
            doc_.slots.push_back(static_cast<std::uint32_t>(doc_.strings.size()));
            doc_.strings.push_back(Keep(s));
            held_.Add(kHeldPerString);
        }
        return;
    }
    const bool floats = type == XType::Float || type == XType::Double;
    bool owned = floats && count >= kMinRunOwned;
    if constexpr (std::is_same_v<Reader, XBinaryReader>)
        owned = owned && r_.Inflates(); // only inflated bytes go once read; a file's stay to be read
    if (owned)
    {
        slots_.AppendOwnedFloats(count);
        return;
    }
    if constexpr (std::is_same_v<Reader, XBinaryReader>)
        if (inPlace_ && count >= kMinRunInPlace && (floats || type == XType::Dword || type == XType::Sdword))
            if (const char* bytes = r_.TakeInPlace(count, floats))
            {
                slots_.AppendInPlace(bytes, count);
                return;
            }
    std::uint32_t* out = slots_.Append(count);
    // Read in pieces, so that the source already read can go while a large array is read.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (std::size_t done = 0; done < count; done += kPiece)
    {
        const std::size_t n = std::min(kPiece, count - done);
        if (floats)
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

// A Mesh larger than the largest model is refused from its counts, before its arrays are read.
template <class Reader>
void XObjectParser<Reader>::CheckMeshSize(const std::string& member, std::uint64_t count)
{
    // Every face is at least one triangle of the merged mesh.
    Failure bound;
    if ((member == "vertices" && !CheckModelSize(count, 0, bound)) ||
        (member == "faces" && !CheckModelSize(0, count, bound)))
        throw XParseError{std::move(bound)};
}

template XObjectParser<XTextReader>::XObjectParser(XTextReader&, XDocument&, bool);
template XObjectParser<XBinaryReader>::XObjectParser(XBinaryReader&, XDocument&, bool);
template void XObjectParser<XTextReader>::ParseFile();
template void XObjectParser<XBinaryReader>::ParseFile();

} // namespace platform
