// This file contains the binary reader's tokens: their numbers as the format gives them, names,
// strings and GUIDs, the keywords of template declarations, and lists started and fetched.
#include "platform/xfile/xfile_binary_reader.h"

#include "platform/xfile/xfile_parse_error.h"

namespace platform
{
namespace
{

// The 16-bit codes that begin each token. Three loops take them with Word(): NextToken for
// structure, FetchList for values and ReadString for strings. Some codes are followed by a payload
// (a length and text, a number, a GUID or a counted list), which must be stepped over before the
// next Word(), or its bytes would be read as tokens.
enum BinaryToken : std::uint16_t
{
    kTokName = 1,
    kTokString = 2,
    kTokInteger = 3,
    kTokGuid = 5,
    kTokIntegerList = 6,
    kTokFloatList = 7,
    kTokOpenBrace = 10,
    kTokCloseBrace = 11,
    kTokOpenParen = 12,
    kTokCloseParen = 13,
    kTokOpenBracket = 14,
    kTokCloseBracket = 15,
    kTokOpenAngle = 16,
    kTokCloseAngle = 17,
    kTokDot = 18,
    kTokComma = 19,
    kTokSemicolon = 20,
    kTokTemplate = 31,
    kTokWord = 40,
    kTokDword = 41,
    kTokFloat = 42,
    kTokDouble = 43,
    kTokChar = 44,
    kTokUchar = 45,
    kTokSword = 46,
    kTokSdword = 47,
    kTokVoid = 48,
    kTokLpstr = 49,
    kTokUnicode = 50,
    kTokCstring = 51,
    kTokArray = 52,
};

// Returns null for a code that is no keyword, which NextToken turns into an error. The results are
// literals, so a token's text may point at them for good.
const char* Keyword(std::uint16_t token)
{
    switch (token)
    {
    case kTokTemplate:
        return "template";
    case kTokWord:
        return "WORD";
    case kTokDword:
        return "DWORD";
    case kTokFloat:
        return "FLOAT";
    case kTokDouble:
        return "DOUBLE";
    case kTokChar:
        return "CHAR";
    case kTokUchar:
        return "UCHAR";
    case kTokSword:
        return "SWORD";
    case kTokSdword:
        return "SDWORD";
    case kTokVoid:
        return "VOID";
    case kTokLpstr:
        return "LPSTR";
    case kTokUnicode:
        return "UNICODE";
    case kTokCstring:
        return "CSTRING";
    case kTokArray:
        return "array";
    default:
        return nullptr;
    }
}

} // namespace

std::string XBinaryReader::Where() const
{
    // Offsets count from behind the header, so its size is added back. For a compressed file this
    // is a place in the inflated bytes, not in the packed ones.
    return "byte " + std::to_string(p_ - begin_ + kXHeaderSize);
}

void XBinaryReader::Error(const std::string& what) const
{
    FailParse(Where() + ": " + what);
}

std::string_view XBinaryReader::ReadString()
{
    // Dropping the count is enough to leave a list, since StartList has already moved p_ past its
    // last value.
    listLeft_ = 0;
    for (;;)
    {
        const std::uint16_t token = Word();
        if (token == kTokComma || token == kTokSemicolon)
            continue;
        if (token == kTokString || token == kTokName)
            return Text(token == kTokString);
        Error("expected a string");
    }
}

std::string_view XBinaryReader::Text(bool hasTerminator)
{
    const std::uint32_t length = Dword();
    // May inflate more, which moves end_ but not the bytes, so p_ stays good. The view returned
    // points into the source itself and lasts only until its pages are handed back.
    Need(length);
    std::string_view text(reinterpret_cast<const char*>(p_), length);
    p_ += length;
    // A string ends with a separator token; some writers leave it out.
    if (hasTerminator && Have(2))
    {
        // Looked at without Word(), so that a token other than a separator stays for the next
        // read.
        const std::uint16_t next = LoadWord(p_);
        if (next == kTokComma || next == kTokSemicolon)
            p_ += 2;
    }
    // Names may carry a trailing NUL from C writers.
    if (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    return text;
}

void XBinaryReader::InflateFor(std::size_t n)
{
    // What the file cannot hold is refused without inflating the rest of it.
    if (!source_ || n > static_cast<std::size_t>(end_ - p_) + source_->Pending())
        return;
    // The target is a total from begin_: with 100 bytes read and 50 wanted, 150. Whole blocks come
    // out, so there may be more than asked, or fewer if the input ends; Have therefore compares
    // again.
    source_->InflateUntil(static_cast<std::size_t>(p_ - begin_) + n);
    end_ = begin_ + source_->Size();
}

void XBinaryReader::StartList(bool isFloat)
{
    const std::uint32_t count = Dword();
    const std::size_t size = isFloat ? floatSize_ : 4;
    // A list is inflated whole before its first value is taken, so that values are read from one
    // run as in a plain file; the pages of the lists read before are inflated into again.
    if (!Have(std::size_t{count} * size))
        Error("a list of " + std::to_string(count) + " values is larger than the file");
    // From here two places are kept: list_ walks the values while p_ already stands at the token
    // behind them. Three 8-byte floats move p_ by 24 and leave listLeft_ at 3.
    list_ = p_;
    listLeft_ = count;
    listIsFloat_ = isFloat;
    p_ += count * size;
}

void XBinaryReader::FetchList()
{
    for (;;)
    {
        const std::uint16_t token = Word();
        switch (token)
        {
        case kTokIntegerList:
            StartList(false);
            break;
        case kTokFloatList:
            StartList(true);
            break;
        case kTokInteger:
            // A lone integer is presented as a list of one, so the value readers need no case for
            // it.
            list_ = p_;
            Need(4);
            p_ += 4;
            listLeft_ = 1;
            listIsFloat_ = false;
            break;
        case kTokComma:
        case kTokSemicolon:
            continue;
        default:
            Error("expected a value, found token " + std::to_string(token));
        }
        // An empty list goes round again, because callers count on at least one value; with none,
        // ReadIntegers would fetch once more.
        if (listLeft_ > 0)
            return;
    }
}

XToken XBinaryReader::NextToken(bool skipData)
{
    listLeft_ = 0;
    XToken t;
    for (;;)
    {
        // Running out between tokens is the regular end and gives the default token. A single
        // leftover byte passes here and fails in Word().
        if (p_ == end_ && !Have(1))
            return t;
        const std::uint16_t token = Word();
        switch (token)
        {
        case kTokName:
            t.kind = XTokenKind::Name;
            t.text = Text(false);
            return t;
        case kTokString:
            t.kind = XTokenKind::String;
            t.text = Text(true);
            return t;
        case kTokInteger:
            t.kind = XTokenKind::Integer;
            t.value = Dword();
            return t;
        case kTokGuid:
            Need(16);
            std::memcpy(t.guid.data(), p_, 16);
            p_ += 16;
            t.kind = XTokenKind::Guid;
            return t;
        case kTokIntegerList:
        case kTokFloatList:
            if (!skipData)
                Error("unexpected data values");
            // Still checks that the list fits before stepping over it; clearing the count then
            // discards its values.
            StartList(token == kTokFloatList);
            listLeft_ = 0;
            continue;
        case kTokOpenBrace:
            t.kind = XTokenKind::OpenBrace;
            return t;
        case kTokCloseBrace:
            t.kind = XTokenKind::CloseBrace;
            return t;
        case kTokOpenBracket:
            t.kind = XTokenKind::OpenBracket;
            return t;
        case kTokCloseBracket:
            t.kind = XTokenKind::CloseBracket;
            return t;
        case kTokDot:
            t.kind = XTokenKind::Dot;
            return t;
        case kTokComma:
        case kTokSemicolon:
            // Kept on the token that follows, however many separators or skipped brackets lie
            // between.
            t.afterSeparator = true;
            continue;
        case kTokOpenParen:
        case kTokCloseParen:
        case kTokOpenAngle:
        case kTokCloseAngle:
            continue;
        default:
            if (const char* keyword = Keyword(token))
            {
                t.kind = XTokenKind::Name;
                t.text = keyword;
                return t;
            }
            Error("unknown token " + std::to_string(token));
        }
    }
}

} // namespace platform
