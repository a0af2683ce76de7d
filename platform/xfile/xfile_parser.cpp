// This file contains the entry points of the .x parser: the header read, then the reader the
// encoding needs (text or binary, either inflated as it goes) under the object parser, the
// references resolved by name, and every failure turned into a reason with the document cleared.
// The standard templates are parsed here once, from their declarations in xfile_templates.cpp.
#include "platform/xfile/xfile_document.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/xfile/mszip_inflater.h"
#include "platform/xfile/source_pages.h"
#include "platform/xfile/xfile_binary_reader.h"
#include "platform/xfile/xfile_header.h"
#include "platform/xfile/xfile_object_parser.h"
#include "platform/xfile/xfile_parse_error.h"
#include "platform/xfile/xfile_text_reader.h"

#include <cassert>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace platform
{
namespace
{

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

// The room a compressed file is inflated into, on the load's budget until the load ends.
void ReserveInflated(const InflatedBytes& inflated)
{
    Failure failure;
    if (!ReserveLoadBytes(inflated.capacity(), "inflated data", failure))
        FailParse(failure.reason, failure.kind);
}

bool Parse(std::span<const char> bytes, XDocument& doc, Failure& failure, bool withStandard, bool mappedFile)
{
    doc = XDocument{};
    try
    {
        if (withStandard)
            doc.templates = StandardTemplates().templates;
        ReadXHeader(bytes, doc);
        const char* begin = bytes.data() + kXHeaderSize;
        const char* end = bytes.data() + bytes.size();
        // Compressed files are inflated as they are parsed; what is parsed goes back to the system
        // on the way.
        if (doc.encoding == XEncoding::CompressedText)
        {
            MszipInflater inflater(bytes, doc.inflated);
            ReserveInflated(doc.inflated);
            inflater.InflateUntil(1); // a file without blocks is refused here, as when inflated whole
            begin = doc.inflated.data();
            SourcePages inflatedPages(begin, begin + doc.inflated.capacity(), &doc.inflated, bytes);
            XTextReader reader(begin, begin + doc.inflated.size(), &inflatedPages, &inflater);
            XObjectParser<XTextReader>(reader, doc).ParseFile();
        }
        else if (doc.encoding == XEncoding::CompressedBinary)
        {
            MszipInflater inflater(bytes, doc.inflated);
            ReserveInflated(doc.inflated);
            inflater.InflateUntil(1);
            begin = doc.inflated.data();
            SourcePages inflatedPages(begin, begin + doc.inflated.capacity(), &doc.inflated, bytes);
            XBinaryReader reader(begin, begin + doc.inflated.size(), doc.floatBits, &inflatedPages,
                                 &inflater);
            XObjectParser<XBinaryReader>(reader, doc).ParseFile();
        }
        else if (doc.encoding == XEncoding::Text)
        {
            // A mapped file's pages go back as they are read past: they read the same when touched
            // again, from the file.
            SourcePages filePages(bytes.data(), end);
            XTextReader reader(begin, end, mappedFile ? &filePages : nullptr);
            XObjectParser<XTextReader>(reader, doc).ParseFile();
        }
        else
        {
            // From a mapped file the long runs are read in place. Bytes of the caller's are copied,
            // as they may go.
            XBinaryReader reader(begin, end, doc.floatBits);
            XObjectParser<XBinaryReader>(reader, doc, mappedFile).ParseFile();
        }
        ResolveReferences(doc);
        doc.inflated = {};
        return true;
    }
    catch (const XParseError& e)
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
        // Read once for the whole process, by whichever load comes first: on a budget of its own, so
        // that a load already stopped or near its bounds cannot leave every later load without them.
        LoadBudget own(kMaxModelLoadBytes, kMaxLoadSteps);
        const LoadBudgetScope scope(own);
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
