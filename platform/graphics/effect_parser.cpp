// This file contains the effect-file parser of effect_parser.h: a small lexer (identifiers,
// numbers, strings, punctuation and raw GLSL blocks between <<< and >>>) and a recursive-descent
// reader of the statements. Every failure stops at the first error with its line; counts and
// lengths are bounded so the parse is linear in the text's size.
//
// Sections: lexer | statements | checks
#include "platform/graphics/effect_parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

namespace platform
{

// Counts the 4-byte components of a value; strings and textures give 0. ParseDefault takes from it
// how many numbers a braced list must hold.
unsigned EffectValueWords(EffectValueKind kind)
{
    switch (kind)
    {
    case EffectValueKind::Bool:
    case EffectValueKind::Int:
    case EffectValueKind::Float:
        return 1;
    case EffectValueKind::Float2:
        return 2;
    case EffectValueKind::Float3:
        return 3;
    case EffectValueKind::Float4:
        return 4;
    case EffectValueKind::Float4x4:
        return 16;
    default:
        return 0;
    }
}

// Looks for an exact, case-sensitive match among vertex and fragment stages alike, so the caller
// must check the kind. The pointer leads into the stages vector and holds only until that vector
// changes.
const EffectStageDecl* EffectSource::FindStage(std::string_view name) const
{
    for (const auto& stage : stages)
        if (stage.name == name)
            return &stage;
    return nullptr;
}

namespace
{

// Bounds the declarations of a file and, separately, the passes of one technique.
constexpr std::size_t kMaxItems = 4096;
constexpr std::size_t kMaxNameBytes = 256;

// ===================================================================== lexer

enum class TokenKind
{
    End,
    Name,
    Number,
    String,
    Code,
    Symbol
};

// One lexical unit. For a string the text has its quotes removed and its escapes resolved; for a
// code block it is the raw text between the markers. The line is the one on which the token
// starts.
struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;
    int line = 1;
};

// Hands out tokens one after another without going back. It keeps only a view, so the text must
// outlive it, while each token owns a copy of its characters.
class Lexer
{
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Reads the next token; false with a message on a lexical error.
    bool Next(Token* token, std::string* error)
    {
        if (!SkipSpace(error))
            return false;
        // Taken after the space is skipped, so the token gets its own line and not that of the
        // token before it.
        token->line = line_;
        token->text.clear();
        if (at_ >= text_.size())
        {
            token->kind = TokenKind::End;
            return true;
        }
        const char c = text_[at_];
        // The cast matters: passing a negative char to the character tests is undefined, and UTF-8
        // bytes can be negative.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            const std::size_t start = at_;
            while (at_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                ++at_;
            token->kind = TokenKind::Name;
            token->text = text_.substr(start, at_ - start);
            if (token->text.size() > kMaxNameBytes)
                return Fail(error, "name too long");
            return true;
        }
        // The scan is loose on purpose of simplicity in what follows: letters are taken too, so
        // 1.5f and 12abc each form one token, and ReadFloat or ReadInt decides whether it is
        // valid.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
        {
            const std::size_t start = at_;
            ++at_;
            // A sign continues the number only right after an e or E: 1e-3 is one token, while 1-2
            // splits into 1 and -2. Looking one character back is in range because the first one
            // has already been passed.
            while (at_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                    ((text_[at_] == '-' || text_[at_] == '+') &&
                     (text_[at_ - 1] == 'e' || text_[at_ - 1] == 'E'))))
                ++at_;
            token->kind = TokenKind::Number;
            token->text = text_.substr(start, at_ - start);
            return true;
        }
        if (c == '"')
            return ReadString(token, error);
        if (text_.substr(at_, 3) == "<<<")
            return ReadCode(token, error);
        token->kind = TokenKind::Symbol;
        token->text = std::string(1, c);
        ++at_;
        // Only these five symbols exist in the format outside strings, comments and code blocks. A
        // character that cannot be printed appears as ? in the message.
        if (std::string_view("{};=,").find(c) == std::string_view::npos)
            return Fail(error, std::string("unexpected character '") +
                                   (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "?") +
                                   "'");
        return true;
    }

    int Line() const { return line_; }

private:
    bool Fail(std::string* error, const std::string& message)
    {
        *error = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    bool SkipSpace(std::string* error)
    {
        while (at_ < text_.size())
        {
            const char c = text_[at_];
            if (c == '\n')
            {
                ++line_;
                ++at_;
            }
            else if (std::isspace(static_cast<unsigned char>(c)))
                ++at_;
            else if (text_.substr(at_, 2) == "//")
            {
                // Stops in front of the line break, so that the next round of the loop counts it.
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
            }
            else if (text_.substr(at_, 2) == "/*")
            {
                const std::size_t end = text_.find("*/", at_ + 2);
                if (end == std::string_view::npos)
                    return Fail(error, "unterminated comment");
                // A comment may span lines; its breaks are added here because the jump below
                // passes over them. An unterminated comment is thus reported at the line where it
                // opens.
                for (std::size_t i = at_; i < end; ++i)
                    line_ += text_[i] == '\n';
                at_ = end + 2;
            }
            else
                break;
        }
        return true;
    }

    bool ReadString(Token* token, std::string* error)
    {
        ++at_;
        token->kind = TokenKind::String;
        while (at_ < text_.size() && text_[at_] != '"')
        {
            char c = text_[at_++];
            if (c == '\n')
                return Fail(error, "line break inside a string");
            if (c == '\\')
            {
                // A backslash as the last character of the text leaves the loop and ends in the
                // unterminated string error below.
                if (at_ >= text_.size())
                    break;
                const char escaped = text_[at_++];
                // Only n and t have a special meaning; another escaped character stands for
                // itself, which is how a quote or a backslash gets into a string.
                c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            }
            token->text.push_back(c);
        }
        if (at_ >= text_.size())
            return Fail(error, "unterminated string");
        ++at_;
        return true;
    }

    bool ReadCode(Token* token, std::string* error)
    {
        at_ += 3;
        // The first >>> ends the block, wherever it stands: code has no escapes, and GLSL comments
        // or strings inside it are not recognised.
        const std::size_t end = text_.find(">>>", at_);
        if (end == std::string_view::npos)
            return Fail(error, "code block without its closing >>>");
        token->kind = TokenKind::Code;
        // Set before the breaks inside are counted, so the token carries the line of the opening
        // marker, to which lines within the code can be related.
        token->line = line_;
        token->text = text_.substr(at_, end - at_);
        for (const char c : token->text)
            line_ += c == '\n';
        at_ = end + 3;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// ===================================================================== statements

class Parser
{
public:
    // The parser looks one token ahead: token_ is the next one not yet consumed, and the Read and
    // Expect methods test it and then advance. Each failing method has already written the
    // message, so its caller just returns false. Source and error are borrowed and must outlive
    // the parser.
    Parser(std::string_view text, EffectSource* source, std::string* error)
        : lexer_(text), source_(source), error_(error)
    {
    }

    // Checks the version line, then picks a reader by the first word of each declaration. The
    // cross-checks come last, so a pass may name a stage that is declared further down.
    bool Parse()
    {
        if (!Advance())
            return false;
        // Whichever of the three parts fails, this message replaces the more specific one written
        // before it.
        if (!ExpectName("effect") || !ExpectVersion() || !ExpectSymbol(";"))
            return Fail("an effect file begins with \"effect 1;\"");
        while (token_.kind != TokenKind::End)
        {
            if (source_->parameters.size() + source_->stages.size() + source_->techniques.size() > kMaxItems)
                return Fail("too many declarations");
            if (token_.kind != TokenKind::Name)
                return Fail("expected a declaration");
            const std::string word = token_.text;
            if (word == "vertex" || word == "fragment")
            {
                if (!ParseStage(word == "vertex"))
                    return false;
            }
            else if (word == "common")
            {
                if (!ParseCommon())
                    return false;
            }
            else if (word == "technique")
            {
                if (!ParseTechnique())
                    return false;
            }
            else if (!ParseParameter())
                return false;
        }
        return Check();
    }

private:
    // Reports the line of the token at which the parser now stands, so it should be called before
    // advancing past the offending one.
    bool Fail(const std::string& message)
    {
        *error_ = "line " + std::to_string(token_.line) + ": " + message;
        return false;
    }

    bool Advance()
    {
        // The lexer's message already begins with a line number, so it is passed on without going
        // through Fail.
        std::string lexError;
        if (!lexer_.Next(&token_, &lexError))
        {
            *error_ = lexError;
            return false;
        }
        return true;
    }

    bool IsSymbol(const char* symbol) const
    {
        return token_.kind == TokenKind::Symbol && token_.text == symbol;
    }

    bool ExpectSymbol(const char* symbol)
    {
        if (!IsSymbol(symbol))
            return Fail(std::string("expected '") + symbol + "'");
        return Advance();
    }

    bool ExpectName(const char* word)
    {
        if (token_.kind != TokenKind::Name || token_.text != word)
            return Fail(std::string("expected '") + word + "'");
        return Advance();
    }

    bool ExpectVersion()
    {
        // Compares the spelling, not the value: 1.0 or +1 is refused.
        if (token_.kind != TokenKind::Number || token_.text != "1")
            return Fail("unknown effect format version");
        return Advance();
    }

    bool ReadName(std::string* name, const char* what)
    {
        if (token_.kind != TokenKind::Name)
            return Fail(std::string("expected ") + what);
        *name = token_.text;
        return Advance();
    }

    bool ReadFloat(float* value)
    {
        if (token_.kind != TokenKind::Number)
            return Fail("expected a number");
        std::string text = token_.text;
        // One trailing f is dropped, as in GLSL and C literals, since from_chars would stop at it:
        // 1.5f is read as 1.5.
        if (!text.empty() && (text.back() == 'f' || text.back() == 'F'))
            text.pop_back();
        // std::from_chars accepts a leading minus but not a plus.
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, *value);
        // The whole text must be used up, which refuses 12abc. The finite test is needed because
        // from_chars also understands words: -nan reaches this point as a number token.
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(*value))
            return Fail("bad number '" + token_.text + "'");
        return Advance();
    }

    bool ReadInt(int* value)
    {
        if (token_.kind != TokenKind::Number)
            return Fail("expected an integer");
        std::string text = token_.text;
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        const char* end = text.data() + text.size();
        // Reads base 10 only. 1.5 and 0x10 stop before the end and fail, and 2147483648 fails as
        // out of range for a 32-bit int.
        const auto result = std::from_chars(text.data(), end, *value);
        if (result.ec != std::errc() || result.ptr != end)
            return Fail("bad integer '" + token_.text + "'");
        return Advance();
    }

    bool ReadBool(bool* value)
    {
        if (token_.kind == TokenKind::Name && (token_.text == "true" || token_.text == "false"))
        {
            *value = token_.text == "true";
            return Advance();
        }
        return Fail("expected true or false");
    }

    // Matches the word exactly and leaves the token in place, so that an error still points at it;
    // the caller advances.
    bool ParseKind(const std::string& word, EffectValueKind* kind)
    {
        static const std::pair<const char*, EffectValueKind> kinds[] = {
            {"bool", EffectValueKind::Bool},           {"int", EffectValueKind::Int},
            {"float", EffectValueKind::Float},         {"float2", EffectValueKind::Float2},
            {"float3", EffectValueKind::Float3},       {"float4", EffectValueKind::Float4},
            {"float4x4", EffectValueKind::Float4x4},   {"string", EffectValueKind::String},
            {"texture2D", EffectValueKind::Texture2D}, {"textureCube", EffectValueKind::TextureCube}};
        for (const auto& [name, value] : kinds)
            if (word == name)
            {
                *kind = value;
                return true;
            }
        return Fail("unknown type or statement '" + word + "'");
    }

    // Entered with the equals sign already consumed. Scalars and strings stand bare, while vectors
    // and matrices need braces with exactly as many numbers as the type has components: a float2
    // takes { 1, 2 }.
    bool ParseDefault(EffectParameterDecl* p)
    {
        p->hasDefault = true;
        switch (p->kind)
        {
        case EffectValueKind::Bool:
        {
            bool value = false;
            if (!ReadBool(&value))
                return false;
            p->integer = value ? 1 : 0;
            return true;
        }
        case EffectValueKind::Int:
            return ReadInt(&p->integer);
        case EffectValueKind::Float:
            p->floats.assign(1, 0.0f);
            return ReadFloat(&p->floats[0]);
        case EffectValueKind::String:
            if (token_.kind != TokenKind::String)
                return Fail("expected a string in double quotes");
            p->text = token_.text;
            return Advance();
        case EffectValueKind::Texture2D:
        case EffectValueKind::TextureCube:
            return Fail("textures have no default value");
        default:
            break;
        }
        const unsigned words = EffectValueWords(p->kind);
        if (!ExpectSymbol("{"))
            return false;
        p->floats.assign(words, 0.0f);
        // Commas only separate: one after the last number fails, because the closing brace is
        // expected there. The numbers are stored in the order written.
        for (unsigned i = 0; i < words; ++i)
        {
            if (i > 0 && !ExpectSymbol(","))
                return false;
            if (!ReadFloat(&p->floats[i]))
                return false;
        }
        return ExpectSymbol("}");
    }

    bool ParseSampler(EffectParameterDecl* p)
    {
        if (!ExpectSymbol("{"))
            return false;
        // An empty block is allowed, and of a repeated setting the last one counts. At the end of
        // the text ReadName fails, so a missing brace cannot keep the loop running.
        while (!IsSymbol("}"))
        {
            std::string key, value;
            if (!ReadName(&key, "a sampler setting") || !ExpectSymbol("=") ||
                !ReadName(&value, "a setting value"))
                return false;
            if (key == "filter" && value == "point")
                p->filter = SamplerFilter::Point;
            else if (key == "filter" && value == "linear")
                p->filter = SamplerFilter::Linear;
            else if (key == "filter" && value == "trilinear")
                p->filter = SamplerFilter::Trilinear;
            else if (key == "address" && value == "wrap")
                p->address = SamplerAddress::Wrap;
            else if (key == "address" && value == "clamp")
                p->address = SamplerAddress::Clamp;
            else if (key == "address" && value == "mirror")
                p->address = SamplerAddress::Mirror;
            else
                return Fail("unknown sampler setting '" + key + " = " + value + "'");
            if (!ExpectSymbol(";"))
                return false;
        }
        return Advance();
    }

    bool ParseParameter()
    {
        EffectParameterDecl p;
        // Taken before anything is consumed, so that the errors of Check point at the start of the
        // declaration, including a leading shared.
        p.line = token_.line;
        if (token_.text == "shared")
        {
            p.shared = true;
            if (!Advance())
                return false;
            if (token_.kind != TokenKind::Name)
                return Fail("expected a type after 'shared'");
        }
        if (!ParseKind(token_.text, &p.kind) || !Advance() || !ReadName(&p.name, "a parameter name"))
            return false;
        const bool texture = p.kind == EffectValueKind::Texture2D || p.kind == EffectValueKind::TextureCube;
        // Cube textures start out clamped. This has to come before ParseSampler, so that an
        // address setting in the file can override it.
        if (p.kind == EffectValueKind::TextureCube)
            p.address = SamplerAddress::Clamp;
        // After a sampler block the semicolon is optional; each other form of parameter needs one.
        // A texture followed by an equals sign takes the other branch and is refused in
        // ParseDefault.
        if (texture && IsSymbol("{"))
        {
            if (!ParseSampler(&p))
                return false;
            if (IsSymbol(";") && !Advance())
                return false;
        }
        else
        {
            if (IsSymbol("="))
            {
                if (!Advance() || !ParseDefault(&p))
                    return false;
            }
            if (!ExpectSymbol(";"))
                return false;
        }
        source_->parameters.push_back(std::move(p));
        return true;
    }

    bool ReadCode(std::string* code, int* line)
    {
        if (token_.kind != TokenKind::Code)
            return Fail("expected a code block between <<< and >>>");
        *code = token_.text;
        *line = token_.line;
        return Advance();
    }

    bool ParseStage(bool vertex)
    {
        EffectStageDecl stage;
        stage.vertex = vertex;
        // The first Advance passes the keyword. The line kept is that of the code block, not of
        // the keyword, and Check uses it as well when it reports a second stage of the same name.
        if (!Advance() || !ReadName(&stage.name, "a stage name") || !ReadCode(&stage.code, &stage.line))
            return false;
        source_->stages.push_back(std::move(stage));
        return true;
    }

    bool ParseCommon()
    {
        if (!source_->common.empty())
            return Fail("a second common block");
        std::string code;
        if (!Advance() || !ReadCode(&code, &source_->commonLine))
            return false;
        // A non-empty text is also the mark that a common block was seen. An empty block is
        // therefore stored as one space, so that a second block still fails the test above.
        source_->common = code.empty() ? std::string(" ") : code;
        return true;
    }

    bool ParseState(EffectPassDecl* pass)
    {
        std::string key, value;
        if (!ReadName(&key, "a pass setting") || !ExpectSymbol("="))
            return false;
        if (!ReadName(&value, "a setting value"))
            return false;
        // Stage names are stored unchecked, as the stage may not have been read yet; Check
        // resolves them. A known key with an unknown value, such as cull = front, falls through to
        // the last branch, whose message names both.
        if (key == "vertex")
            pass->vertex = value;
        else if (key == "fragment")
            pass->fragment = value;
        else if (key == "cull" && (value == "none" || value == "cw" || value == "ccw"))
            pass->cull = value == "none" ? CullMode::None
                         : value == "cw" ? CullMode::Clockwise
                                         : CullMode::CounterClockwise;
        else if (key == "depth" && (value == "true" || value == "false"))
            pass->depthTest = value == "true";
        else if (key == "depthwrite" && (value == "true" || value == "false"))
            pass->depthWrite = value == "true";
        else if (key == "blend" && (value == "none" || value == "alpha" || value == "add"))
            pass->blend = value == "none"    ? BlendMode::None
                          : value == "alpha" ? BlendMode::Alpha
                                             : BlendMode::Add;
        else
            return Fail("unknown pass setting '" + key + " = " + value + "'");
        return ExpectSymbol(";");
    }

    bool ParseTechnique()
    {
        EffectTechniqueDecl technique;
        if (!Advance() || !ReadName(&technique.name, "a technique name") || !ExpectSymbol("{"))
            return false;
        while (!IsSymbol("}"))
        {
            // Parse counts a technique as one declaration however many passes it has, so the
            // passes need a limit of their own.
            if (technique.passes.size() >= kMaxItems)
                return Fail("too many passes");
            EffectPassDecl pass;
            if (!ExpectName("pass") || !ReadName(&pass.name, "a pass name") || !ExpectSymbol("{"))
                return false;
            while (!IsSymbol("}"))
                if (!ParseState(&pass))
                    return false;
            if (!Advance())
                return false;
            technique.passes.push_back(std::move(pass));
        }
        if (!Advance())
            return false;
        source_->techniques.push_back(std::move(technique));
        return true;
    }

    // ===================================================================== checks

    bool Check()
    {
        // Parameters, stages and techniques each have their own set, so the same name may be used
        // once in each group. Pass names are not compared.
        std::set<std::string> names;
        for (const auto& p : source_->parameters)
        {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix. GLSL reserves names that begin with gl_.
            if (p.name.rfind("gl_", 0) == 0)
                return FailAt(p.line, "parameter names may not begin with gl_");
            if (!names.insert(p.name).second)
                return FailAt(p.line, "second parameter named '" + p.name + "'");
        }
        std::set<std::string> stages;
        for (const auto& s : source_->stages)
            if (!stages.insert(s.name).second)
                return FailAt(s.line, "second stage named '" + s.name + "'");
        // The whole text has been read by now, so the lexer's line is the last one. Errors about
        // techniques and passes carry that line, since the line of their own declaration is not
        // used here.
        if (source_->techniques.empty())
            return FailAt(lexer_.Line(), "no technique");
        std::set<std::string> techniques;
        for (const auto& t : source_->techniques)
        {
            if (!techniques.insert(t.name).second)
                return FailAt(lexer_.Line(), "second technique named '" + t.name + "'");
            if (t.passes.empty())
                return FailAt(lexer_.Line(), "technique '" + t.name + "' has no pass");
            for (const auto& pass : t.passes)
            {
                const EffectStageDecl* vertex = source_->FindStage(pass.vertex);
                const EffectStageDecl* fragment = source_->FindStage(pass.fragment);
                // A name that exists but belongs to the wrong kind of stage is refused too, so a
                // vertex setting cannot point to a fragment stage.
                if (!vertex || !vertex->vertex)
                    return FailAt(lexer_.Line(), "pass '" + pass.name + "' names no vertex stage");
                if (!fragment || fragment->vertex)
                    return FailAt(lexer_.Line(), "pass '" + pass.name + "' names no fragment stage");
            }
        }
        return true;
    }

    bool FailAt(int line, const std::string& message)
    {
        *error_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }

    Lexer lexer_;
    EffectSource* source_;
    std::string* error_;
    Token token_;
};

} // namespace

bool ParseEffect(std::string_view text, EffectSource* source, std::string* error)
{
    *source = EffectSource{};
    // Both outputs are reset first: a failure leaves the source empty with a message, and success
    // leaves the error empty.
    error->clear();
    // This test and the next run before the lexer exists, so their messages have no line number.
    if (text.size() > kMaxEffectTextBytes)
    {
        *error = "effect text too large";
        return false;
    }
    // A NUL inside a name or a code block would end it early wherever it is later read as a C
    // string.
    if (text.find('\0') != std::string_view::npos)
    {
        *error = "effect text holds a NUL character";
        return false;
    }
    // Editors on the program's first platform often start UTF-8 files with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Parsing fills a local object that is moved out only on success, so the caller does not see
    // the declarations read before an error.
    EffectSource parsed;
    Parser parser(text, &parsed, error);
    if (!parser.Parse())
        return false;
    *source = std::move(parsed);
    return true;
}

} // namespace platform
