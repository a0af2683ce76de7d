// This file contains the parser of our effect files (the format is described in effect_format.md):
// parameter declarations with types, defaults and sampler settings, GLSL stages, and techniques of
// passes with their render states. It touches no GL state, so it can be fuzzed alone. A text that
// is not a well-formed effect returns false with a message naming the line; the output is then
// left empty. Sizes are bounded so hostile input cannot grow it without limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class EffectValueKind
{
    Bool,
    Int,
    Float,
    Float2,
    Float3,
    Float4,
    Float4x4,
    String,
    Texture2D,
    TextureCube
};

// Number of 32-bit words a value of the kind holds (0 for strings and textures).
unsigned EffectValueWords(EffectValueKind kind);

enum class SamplerFilter
{
    Point,
    Linear,
    Trilinear
};

enum class SamplerAddress
{
    Wrap,
    Clamp,
    Mirror
};

struct EffectParameterDecl
{
    std::string name;
    EffectValueKind kind = EffectValueKind::Float;
    bool shared = false;
    bool hasDefault = false;
    std::vector<float> floats; // defaults of float kinds, row by row for matrices
    int integer = 0;           // default of bool (0 or 1) and int
    std::string text;          // default of string
    SamplerFilter filter = SamplerFilter::Trilinear;
    SamplerAddress address = SamplerAddress::Wrap; // textureCube defaults to Clamp
    int line = 0;
};

struct EffectStageDecl
{
    std::string name;
    bool vertex = true; // false: a fragment stage
    std::string code;
    int line = 0; // line of the first code line
};

enum class CullMode
{
    None,
    Clockwise,
    CounterClockwise
};

enum class BlendMode
{
    None,
    Alpha,
    Add
};

struct EffectPassDecl
{
    std::string name;
    std::string vertex;
    std::string fragment;
    CullMode cull = CullMode::CounterClockwise;
    bool depthTest = true;
    bool depthWrite = true;
    BlendMode blend = BlendMode::None;
};

struct EffectTechniqueDecl
{
    std::string name;
    std::vector<EffectPassDecl> passes;
};

struct EffectSource
{
    std::vector<EffectParameterDecl> parameters;
    std::vector<EffectStageDecl> stages;
    std::string common; // code added to every stage
    int commonLine = 0;
    std::vector<EffectTechniqueDecl> techniques;

    const EffectStageDecl* FindStage(std::string_view name) const;
};

constexpr std::size_t kMaxEffectTextBytes = std::size_t{8} << 20;

// Parses text into source. Returns false with a message ("line N: ...") for anything malformed:
// a missing "effect 1;" header, an unknown type or state, a bad default, a duplicate name, a pass
// naming a missing stage, no technique.
bool ParseEffect(std::string_view text, EffectSource* source, std::string* error);

} // namespace platform
