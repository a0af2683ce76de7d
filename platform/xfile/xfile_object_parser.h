// This file contains XObjectParser, the reading of a .x file's template declarations and data
// objects from the tokens and values of either reader: each object's values read by its template
// into the document's slots, its children linked after it, objects of templates the file never
// declares skipped by their braces. Every count and size is checked against the bytes left before
// anything is sized by it; an error ends the parse (XParseError) with the document half filled,
// for the caller to clear.
#pragma once

#include "platform/core/load_budget.h"
#include "platform/xfile/face_list_reader.h"
#include "platform/xfile/xfile_document.h"
#include "platform/xfile/xfile_held_bytes.h"
#include "platform/xfile/xfile_slot_writer.h"
#include "platform/xfile/xfile_token.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform
{

// The nesting of template-typed members a declaration may have, itself included.
constexpr std::uint32_t kMaxTemplateDepth = 16;

template <class Reader> class XObjectParser
{
public:
    // With `inPlace`, long runs of values are read where they lie in the source (binary files only).
    XObjectParser(Reader& reader, XDocument& doc, bool inPlace = false);

    // Reads every declaration and object up to the end of the file into the document.
    void ParseFile();

private:
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using TemplateNames = std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>>;

    XToken Expect(XTokenKind kind, const char* what);

    void ParseTemplate();
    std::uint32_t SizingMember(const XTemplate& tpl, std::string_view name);
    void AddTemplate(XTemplate tpl);
    void Name(std::uint32_t index);
    std::uint32_t FindTemplate(std::string_view name) const;

    std::uint32_t ParseObject(std::string_view nameInSource, std::uint32_t depth);
    std::uint32_t ParseReference();
    // Counts an object as the load's work; a load past its steps, or stopped, ends the parse.
    void CountObject();
    void SkipObject(std::string_view templateName);
    std::string_view Keep(std::string_view text);

    void ReadInstance(std::uint32_t templateIndex);
    void ReadScalars(XType type, std::size_t count);
    void CheckMeshSize(const std::string& member, std::uint64_t count);

    Reader& r_;
    XDocument& doc_;
    bool inPlace_;
    XSlotWriter<Reader> slots_;
    XFaceListReader<Reader> faces_;
    XHeldBytes held_;                     // what the document holds, reserved as it grows
    std::uint32_t meshTemplate_ = kXNone; // the standard Mesh, whose counts are bounded
    LoadWorkTally work_;                  // the objects read, spent as the load's work in batches
    TemplateNames templateByName_;
    TemplateNames templateByFoldedName_;
};

} // namespace platform
