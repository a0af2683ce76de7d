// This file contains the taking of a glTF model's buffers and image data URIs out of its JSON, in
// one pass over the text that knows only where values begin and end, and the filling of the
// buffers once tinygltf has parsed the rest. tinygltf would copy a data URI four times over and
// read a file once per buffer that names it; here each is held once, and reserved first, and the
// bytes of files and of a .glb's binary chunk are not copied at all.
#include "platform/models/gltf_sources.h"

#include "platform/core/large_pages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>

namespace platform
{
namespace
{

// What a buffer becomes in the JSON tinygltf is given: one byte, held in a data URI it decodes
// itself, so that it neither reads a file nor checks a length the reader fills later.
constexpr std::string_view kBufferStandIn = R"("data:application/octet-stream;base64,AA==")";
constexpr std::string_view kBufferStandInLength = "1";

// The memory of a parsed JSON value beyond its text, near enough: the value itself, an object
// member's node and key, an array's slot as the array grows; and again in tinygltf's own copies.
constexpr std::uint64_t kBytesPerJsonValue = 2 * (16 + 16);
constexpr std::uint64_t kBytesPerJsonMember = 2 * 96;
constexpr std::uint64_t kBytesPerJsonContainer = 2 * 48;

Failure Damaged(std::string reason)
{
    return {FailureKind::Damaged, std::move(reason)};
}

std::uint32_t Word(std::span<const char> bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The JSON chunk and the binary chunk of a .glb, checked against the file's length.
bool SplitGlb(std::span<const char> bytes, std::string_view& json, std::span<const unsigned char>& binary,
              Failure& failure)
{
    constexpr std::uint32_t kJsonChunk = 0x4E4F534A, kBinaryChunk = 0x004E4942;
    if (bytes.size() < 20 || Word(bytes, 4) != 2)
    {
        failure = Damaged("not a readable glTF binary: no version 2 header with a JSON chunk");
        return false;
    }
    const std::uint64_t length = Word(bytes, 8), jsonLength = Word(bytes, 12);
    if (length > bytes.size() || length < 20 || Word(bytes, 16) != kJsonChunk || jsonLength > length - 20)
    {
        failure = Damaged("not a readable glTF binary: its chunks reach past the end of the file");
        return false;
    }
    json = std::string_view(bytes.data() + 20, jsonLength);
    const std::uint64_t next = 20 + jsonLength;
    binary = {};
    if (next + 8 <= length)
    {
        const std::uint64_t binaryLength = Word(bytes, next);
        if (Word(bytes, next + 4) == kBinaryChunk)
        {
            if (binaryLength > length - next - 8)
            {
                failure =
                    Damaged("not a readable glTF binary: its binary chunk reaches past the end of the file");
                return false;
            }
            binary = {reinterpret_cast<const unsigned char*>(bytes.data() + next + 8), binaryLength};
        }
    }
    return true;
}

// A JSON string's text (between its quotes) with its escapes read; false for a bad escape.
bool Unescaped(std::string_view raw, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '\\')
        {
            out += raw[i];
            continue;
        }
        if (++i >= raw.size())
            return false;
        switch (raw[i])
        {
        case '"':
        case '\\':
        case '/':
            out += raw[i];
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u':
        {
            unsigned code = 0;
            if (i + 4 >= raw.size() ||
                std::from_chars(raw.data() + i + 1, raw.data() + i + 5, code, 16).ptr != raw.data() + i + 5)
                return false;
            i += 4;
            // A file name never needs more than the Basic Multilingual Plane's characters in
            // escapes; a surrogate is taken as it is written, which names no file.
            if (code < 0x80)
                out += static_cast<char>(code);
            else if (code < 0x800)
                out += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
            else
                out +=
                    {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (code & 0x3F))};
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The value of each base64 digit, and kNotADigit for every other byte.
constexpr std::uint8_t kNotADigit = 0xFF;
constexpr std::array<std::uint8_t, 256> kBase64Values = []
{
    std::array<std::uint8_t, 256> values{};
    values.fill(kNotADigit);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t v = 0; v < 64; ++v)
        values[static_cast<unsigned char>(alphabet[v])] = v;
    return values;
}();

// Whether the 64 bytes at `at` are all base64 digits; told without a table or an early exit, so
// that the compiler checks many bytes at once.
bool AllDigits64(const unsigned char* at)
{
    unsigned notDigits = 0;
    for (std::size_t i = 0; i < 64; ++i)
    {
        const unsigned char c = at[i];
        const bool digit = static_cast<unsigned char>(c - 'A') < 26 ||
                           static_cast<unsigned char>(c - 'a') < 26 ||
                           static_cast<unsigned char>(c - '0') < 10 || c == '+' || c == '/';
        notDigits |= digit ? 0u : 1u;
    }
    return notDigits == 0;
}

// The decoded size of base64 text (JSON's "\/" read as "/"), or false when it is not base64.
bool Base64Size(std::string_view text, std::uint64_t& size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::uint64_t digits = 0, padding = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        // Runs of plain digits, nearly all of a data URI, are skipped whole.
        if (padding == 0)
        {
            const std::size_t run = i;
            while (i + 64 <= text.size() && AllDigits64(bytes + i))
                i += 64;
            while (i < text.size() && kBase64Values[bytes[i]] != kNotADigit)
                ++i;
            digits += i - run;
            if (i == text.size())
                break;
        }
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '/')
        {
            ++i;
            ++digits;
        }
        else if (c == '=' && digits % 4 >= 2 && padding < 2)
            ++padding;
        else
            return false;
        ++i;
    }
    if (digits % 4 == 1 || (padding > 0 && (digits + padding) % 4 != 0))
        return false;
    size = digits / 4 * 3 + (digits % 4 == 0 ? 0 : digits % 4 - 1);
    return true;
}

// Decodes base64 text already measured by Base64Size into `out`, which has its size.
void DecodeBase64(std::string_view text, unsigned char* out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    // Whole groups of four digits, three bytes each, until an escape or the padding.
    for (; i + 4 <= text.size(); i += 4)
    {
        const std::uint32_t a = kBase64Values[bytes[i]], b = kBase64Values[bytes[i + 1]],
                            c = kBase64Values[bytes[i + 2]], d = kBase64Values[bytes[i + 3]];
        // A digit's value has six bits; kNotADigit sets the two above them.
        if (((a | b | c | d) & 0xC0) != 0)
            break;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
        out += 3;
    }
    std::uint32_t group = 0;
    int bits = 0;
    for (; i < text.size() && text[i] != '='; ++i)
    {
        if (text[i] == '\\')
            continue;
        group = (group << 6) | kBase64Values[bytes[i]];
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            *out++ = static_cast<unsigned char>(group >> bits);
        }
    }
}

// A data URI's media type, base64 text and decoded size; false when it is not base64.
bool SplitDataUri(std::string_view raw, std::string& mediaType, std::string_view& base64, std::uint64_t& size)
{
    const std::size_t comma = raw.find(',');
    constexpr std::string_view kBase64 = ";base64";
    if (comma == std::string_view::npos || comma < 5 + kBase64.size() ||
        raw.substr(comma - kBase64.size(), kBase64.size()) != kBase64)
        return false;
    mediaType = std::string(raw.substr(5, comma - kBase64.size() - 5));
    base64 = raw.substr(comma + 1);
    return Base64Size(base64, size);
}

// The members of one buffer or image element the walk found, as spans of the JSON text.
struct ElementFacts
{
    std::size_t open = 0;             // where its '{' lies
    std::string_view uri, byteLength; // their values' text, quotes included for the uri
    bool uriIsText = true, twice = false;
};

// One open object or array of the walk: the key of the member being read, or the element index.
struct Open
{
    bool object = false;
    bool expectKey = false;
    std::string_view key;
    std::size_t index = 0;
};

// Walks the JSON text once, without recursion, finding the elements of the top-level "buffers"
// and "images" arrays and counting what the parse will take.
class SourceWalk
{
public:
    explicit SourceWalk(std::string_view text) : text_(text) {}

    bool Walk(Failure& failure)
    {
        // A byte order mark may open the text, as the JSON parser allows.
        std::size_t at = text_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        while (at < text_.size())
        {
            const char c = text_[at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':')
                ++at;
            else if (c == ',')
            {
                if (stack_.empty())
                    return Broken(failure);
                if (stack_.back().object)
                    stack_.back().expectKey = true;
                else
                    ++stack_.back().index;
                ++at;
            }
            else if (c == '{' || c == '[')
            {
                Value(at, at + 1, false);
                stack_.push_back({c == '{', c == '{', {}, 0});
                parseBytes_ += kBytesPerJsonContainer;
                ++at;
            }
            else if (c == '}' || c == ']')
            {
                if (stack_.empty() || stack_.back().object != (c == '}'))
                    return Broken(failure);
                stack_.pop_back();
                ++at;
                if (stack_.empty())
                    return true;
            }
            else if (c == '"')
            {
                const std::size_t end = StringEnd(at + 1);
                if (end >= text_.size())
                    return Broken(failure);
                const std::string_view inside = text_.substr(at + 1, end - at - 1);
                parseBytes_ += 2 * (inside.size() + 1);
                if (!stack_.empty() && stack_.back().expectKey)
                {
                    stack_.back().key = inside;
                    stack_.back().expectKey = false;
                    parseBytes_ += kBytesPerJsonMember;
                    if (stack_.size() == 1 && ListNamed(inside) != nullptr)
                    {
                        listedTwice = listedTwice || std::find(listsSeen_.begin(), listsSeen_.end(),
                                                               inside) != listsSeen_.end();
                        listsSeen_.push_back(inside);
                    }
                }
                else
                    Value(at, end + 1, true);
                at = end + 1;
            }
            else
            {
                std::size_t end = at + 1; // the first byte is the token's, whatever it is
                while (end < text_.size() && std::strchr(" \t\n\r,:[]{}\"", text_[end]) == nullptr)
                    ++end;
                Value(at, end, false);
                at = end;
            }
        }
        return Broken(failure);
    }

    std::map<std::size_t, ElementFacts> buffers, images;
    bool listedTwice = false;
    std::uint64_t ParseBytes() const { return parseBytes_; }

private:
    // Where the string whose text begins at `from` ends: the first quote not escaped, found by
    // memchr since a data URI's text has hundreds of megabytes without one; the text's size for none.
    std::size_t StringEnd(std::size_t from) const
    {
        while (from < text_.size())
        {
            const void* found = std::memchr(text_.data() + from, '"', text_.size() - from);
            if (!found)
                return text_.size();
            const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
            // Escaped when an odd run of backslashes stands before it (inside the string).
            std::size_t backslashes = 0;
            while (quote - backslashes > from && text_[quote - backslashes - 1] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0)
                return quote;
            from = quote + 1;
        }
        return text_.size();
    }

    bool Broken(Failure& failure) const
    {
        failure = Damaged("not a readable glTF file: its JSON is cut short or its brackets do not match");
        return false;
    }

    // A value starting at `begin`: an element of a top-level list, or a member of one.
    void Value(std::size_t begin, std::size_t end, bool text)
    {
        parseBytes_ += kBytesPerJsonValue;
        if (stack_.size() == 2 && stack_[0].object && !stack_[1].object && text_[begin] == '{')
            if (auto* list = ListNamed(stack_[0].key))
                (*list)[stack_[1].index].open = begin;
        if (stack_.size() != 3 || !stack_[0].object || stack_[1].object || !stack_[2].object)
            return;
        auto* list = ListNamed(stack_[0].key);
        if (list == nullptr)
            return;
        ElementFacts& facts = (*list)[stack_[1].index];
        const std::string_view value = text_.substr(begin, end - begin);
        if (stack_[2].key == "uri")
        {
            facts.twice = facts.twice || !facts.uri.empty();
            facts.uri = value;
            facts.uriIsText = text;
        }
        else if (stack_[2].key == "byteLength")
        {
            facts.twice = facts.twice || !facts.byteLength.empty();
            facts.byteLength = value;
        }
    }

    std::map<std::size_t, ElementFacts>* ListNamed(std::string_view key)
    {
        return key == "buffers" ? &buffers : key == "images" ? &images : nullptr;
    }

    std::string_view text_;
    std::vector<Open> stack_;
    std::vector<std::string_view> listsSeen_;
    std::uint64_t parseBytes_ = 0;
};

struct Replacement
{
    std::size_t at = 0, length = 0;
    std::string text;
};

} // namespace

bool TakeGltfSources(std::span<const char> bytes, bool binary, GltfSources& sources, Failure& failure)
{
    sources = GltfSources{};
    std::string_view json(bytes.data(), bytes.size());
    if (binary && !SplitGlb(bytes, json, sources.binaryChunk, failure))
        return false;
    SourceWalk walk(json);
    if (!walk.Walk(failure))
        return false;
    if (walk.listedTwice)
    {
        failure = Damaged("the file lists its buffers or its images twice");
        return false;
    }
    std::vector<Replacement> replacements;
    for (const auto& [index, facts] : walk.buffers)
    {
        const std::string which = "buffer " + std::to_string(index);
        if (facts.twice || !facts.uriIsText)
        {
            failure = Damaged(which + " gives its uri or its byteLength twice, or a uri that is no text");
            return false;
        }
        GltfBufferSource source;
        const char* lengthEnd = facts.byteLength.data() + facts.byteLength.size();
        const std::from_chars_result length =
            std::from_chars(facts.byteLength.data(), lengthEnd, source.byteLength);
        if (facts.byteLength.empty() || length.ec != std::errc() || length.ptr != lengthEnd)
        {
            failure = Damaged(which + " gives no byteLength as a whole number of bytes");
            return false;
        }
        if (index >= sources.buffers.size())
            sources.buffers.resize(index + 1);
        const std::string_view inside =
            facts.uri.empty() ? std::string_view() : facts.uri.substr(1, facts.uri.size() - 2);
        if (facts.uri.empty())
        {
            if (!binary)
            {
                failure = Damaged(which + " names no file and the model is not a glTF binary");
                return false;
            }
            source.kind = GltfBufferSource::Kind::BinaryChunk;
            // The element gains the stand-in's uri: a buffer of the binary chunk has none.
            replacements.push_back({facts.open + 1, 0, "\"uri\": " + std::string(kBufferStandIn) + ","});
        }
        else if (inside.substr(0, 5) == "data:")
        {
            std::string mediaType;
            if (!SplitDataUri(inside, mediaType, source.base64, source.decodedBytes))
            {
                failure = Damaged("the data URI of " + which + " is not base64");
                return false;
            }
            source.kind = GltfBufferSource::Kind::DataUri;
        }
        else if (!Unescaped(inside, source.name))
        {
            failure = Damaged("the uri of " + which + " holds a malformed escape");
            return false;
        }
        if (!facts.uri.empty())
            replacements.push_back({static_cast<std::size_t>(facts.uri.data() - json.data()),
                                    facts.uri.size(), std::string(kBufferStandIn)});
        replacements.push_back({static_cast<std::size_t>(facts.byteLength.data() - json.data()),
                                facts.byteLength.size(), std::string(kBufferStandInLength)});
        sources.buffers[index] = std::move(source);
    }
    for (const auto& [index, facts] : walk.images)
    {
        if (!facts.uriIsText || facts.uri.size() < 2)
            continue;
        const std::string_view inside = facts.uri.substr(1, facts.uri.size() - 2);
        if (inside.substr(0, 5) != "data:")
            continue;
        GltfImageSource image;
        image.image = static_cast<std::uint32_t>(index);
        if (facts.twice || !SplitDataUri(inside, image.mediaType, image.base64, image.decodedBytes))
        {
            failure = Damaged("the data URI of image " + std::to_string(index) + " is not base64");
            return false;
        }
        // A name no file can have: it begins with a NUL, which the reader looks for.
        replacements.push_back({static_cast<std::size_t>(facts.uri.data() - json.data()), facts.uri.size(),
                                "\"\\u0000" + std::to_string(index) + "\""});
        sources.images.push_back(std::move(image));
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.at < b.at; });
    std::size_t kept = json.size();
    for (const Replacement& r : replacements)
        kept += r.text.size() - r.length;
    sources.json.reserve(kept);
    std::size_t from = 0;
    for (const Replacement& r : replacements)
    {
        sources.json.append(json.substr(from, r.at - from));
        sources.json += r.text;
        from = r.at + r.length;
    }
    sources.json.append(json.substr(from));
    // What the parse takes is counted on the text it is given, without the data taken out.
    SourceWalk rewritten(sources.json);
    if (!rewritten.Walk(failure))
        return false;
    sources.parseBytes = rewritten.ParseBytes();
    return true;
}

bool FillGltfSources(const GltfSources& sources, const ModelFileReader& files, tinygltf::Model& model,
                     GltfBuffers& buffers, LoadReservation& held, Failure& failure)
{
    if (model.buffers.size() != sources.buffers.size())
    {
        failure = Damaged("the file's buffers are not those its JSON lists");
        return false;
    }
    const auto declares =
        [](std::size_t buffer, std::uint64_t declared, std::uint64_t holds, const std::string& where)
    {
        return Damaged("buffer " + std::to_string(buffer) + " declares " + std::to_string(declared) +
                       " bytes and " + where + " holds " + std::to_string(holds));
    };
    std::map<std::string, std::size_t> firstNaming; // a buffer file's name, made plain, and its first buffer
    buffers.bytes.assign(sources.buffers.size(), {});
    for (std::size_t i = 0; i < sources.buffers.size(); ++i)
    {
        const GltfBufferSource& source = sources.buffers[i];
        // tinygltf's one-byte stand-in goes: the bytes are read where they lie.
        model.buffers[i].data = {};
        if (source.kind == GltfBufferSource::Kind::File)
        {
            const auto [first, fresh] = firstNaming.emplace(
                std::filesystem::path(source.name).lexically_normal().generic_string(), i);
            if (!fresh)
            {
                const std::uint64_t holds = sources.buffers[first->second].byteLength;
                if (source.byteLength != holds)
                {
                    failure = declares(i, source.byteLength, holds, "its file " + source.name);
                    return false;
                }
                buffers.bytes[i] = buffers.bytes[first->second];
                continue;
            }
            ModelBytes bytes;
            Failure read{FailureKind::Unreadable, "no files can be read beside this model"};
            if (!files || !files(source.name, bytes, read))
            {
                failure = {read.kind, "a file the model needs cannot be read: " + read.reason};
                return false;
            }
            if (bytes.size() != source.byteLength)
            {
                failure = declares(i, source.byteLength, bytes.size(), "its file " + source.name);
                return false;
            }
            buffers.bytes[i] = {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
            buffers.files.push_back(std::move(bytes));
        }
        else if (source.kind == GltfBufferSource::Kind::DataUri)
        {
            const std::uint64_t size = source.decodedBytes;
            if (size != source.byteLength)
            {
                failure = declares(i, source.byteLength, size, "its data URI");
                return false;
            }
            if (!held.Add(size, "decoded data URIs", failure))
                return false;
            // Written whole by the decoding: no zeros first, and in large pages where they can be.
            auto data = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(size));
            AdviseLargePages(data.get(), static_cast<std::size_t>(size));
            DecodeBase64(source.base64, data.get());
            // The text is not read again: where it lies in a mapped file, its pages go back now.
            ReleaseReadPages(
                {reinterpret_cast<const unsigned char*>(source.base64.data()), source.base64.size()});
            buffers.bytes[i] = {data.get(), static_cast<std::size_t>(size)};
            buffers.decoded.push_back(std::move(data));
        }
        else
        {
            if (source.byteLength > sources.binaryChunk.size())
            {
                failure = declares(i, source.byteLength, sources.binaryChunk.size(), "the binary chunk");
                return false;
            }
            buffers.bytes[i] = sources.binaryChunk.first(static_cast<std::size_t>(source.byteLength));
        }
    }
    for (const GltfImageSource& source : sources.images)
    {
        if (source.image >= model.images.size())
            continue;
        tinygltf::Image& image = model.images[source.image];
        const std::uint64_t size = source.decodedBytes;
        if (!held.Add(size, "decoded data URIs", failure))
            return false;
        image.image.resize(size);
        DecodeBase64(source.base64, image.image.data());
        image.uri.clear();
        // Only an image type says what the bytes are; the texture loader tells the rest by them.
        image.mimeType = source.mediaType.rfind("image/", 0) == 0 ? source.mediaType : std::string();
    }
    return true;
}

} // namespace platform
