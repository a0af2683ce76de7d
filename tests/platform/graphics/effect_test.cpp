// Tests of effects without drawing: the parser's acceptance and refusals, creation failures and
// their result codes (missing files, another shading language, stages that do not compile,
// shared parameters of another type), technique validity, parameter look-up and descriptions,
// the type and size checks of the setters, and parameter blocks replaying only what they recorded.
#include "tests/support/draw_helpers.h"
#include "tests/support/gl_test_context.h"

#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/effect_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{

using test::GLTest;

const char* const kValidEffect = R"(effect 1;
shared float4x4 g_mWorld;
float4 g_vColour = { 0.25, 0.5, 0.75, 1 };
float3 g_vAxis = { 1, 2, 3 };
bool g_bOn = true;
int g_nCount = -3;
float g_fScale = 2.5e-1;
string g_sName = "a \"quoted\" name";
texture2D g_txScene { filter = point; address = clamp; }
textureCube g_txEnvMap;
vertex vs <<<
layout(location = 0) in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0) * g_mWorld * g_fScale; }
>>>
fragment fs <<<
out vec4 colour;
void main() { colour = g_bOn ? g_vColour * float(g_nCount) + texture(g_txScene, vec2(0.0)) + texture(g_txEnvMap, g_vAxis) : vec4(0.0); }
>>>
technique T0 { pass P0 { vertex = vs; fragment = fs; cull = none; blend = alpha; depthwrite = false; } }
technique T1 { pass P0 { vertex = vs; fragment = fs; } pass P1 { vertex = vs; fragment = fs; depth = false; } }
)";

TEST(EffectParser, ReadsDeclarationsDefaultsAndPassStates)
{
    platform::EffectSource source;
    std::string error;
    // The asserts here and on the counts are fatal because the checks after them index into the
    // lists.
    ASSERT_TRUE(platform::ParseEffect(kValidEffect, &source, &error)) << error;
    ASSERT_EQ(source.parameters.size(), 9u);
    EXPECT_TRUE(source.parameters[0].shared);
    // These fractions are exact in binary, so the floats can be compared with ==.
    EXPECT_EQ(source.parameters[1].floats, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    // Booleans are kept in the same integer field as int parameters, with true stored as 1.
    EXPECT_EQ(source.parameters[3].integer, 1);
    EXPECT_EQ(source.parameters[4].integer, -3);
    // Covers a number written with an exponent: 2.5e-1 is 0.25.
    EXPECT_FLOAT_EQ(source.parameters[5].floats[0], 0.25f);
    // The stored text has the escapes resolved and the outer quotes removed.
    EXPECT_EQ(source.parameters[6].text, "a \"quoted\" name");
    EXPECT_EQ(source.parameters[7].filter, platform::SamplerFilter::Point);
    EXPECT_EQ(source.parameters[7].address, platform::SamplerAddress::Clamp);
    // The cube texture gives no settings at all, so this is the default address mode, unlike the
    // clamp that g_txScene asks for.
    EXPECT_EQ(source.parameters[8].address, platform::SamplerAddress::Clamp);
    ASSERT_EQ(source.techniques.size(), 2u);
    const platform::EffectPassDecl& pass = source.techniques[0].passes[0];
    EXPECT_EQ(pass.cull, platform::CullMode::None);
    EXPECT_EQ(pass.blend, platform::BlendMode::Alpha);
    EXPECT_FALSE(pass.depthWrite);
    EXPECT_EQ(source.techniques[1].passes.size(), 2u);
    // The depth setting turns off the test and depthwrite turns off writing; they are separate
    // fields.
    EXPECT_FALSE(source.techniques[1].passes[1].depthTest);

    // A byte-order mark and Windows line ends change nothing.
    std::string windows = "\xEF\xBB\xBF";
    // Rebuilds the same text behind the three-byte UTF-8 mark, with each line feed turned into a
    // carriage return and line feed.
    for (const char c : std::string(kValidEffect))
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    platform::EffectSource again;
    ASSERT_TRUE(platform::ParseEffect(windows, &again, &error)) << error;
    EXPECT_EQ(again.parameters.size(), source.parameters.size());
    // The quoted text is compared as well as the count, so a change inside a string would not go
    // unseen.
    EXPECT_EQ(again.parameters[6].text, source.parameters[6].text);
}

TEST(EffectParser, RefusesMalformedTextWithTheLine)
{
    const std::string stages = "vertex vs <<< void main() {} >>>\nfragment fs <<< void main() {} >>>\n";
    const std::string technique = "technique T { pass P { vertex = vs; fragment = fs; } }\n";
    // The last field is text that the message must contain. Some rows ask just for the word
    // "line", leaving the number open, and the last row asks for "NUL". That row passes a length
    // of 10, nine characters and the zero byte, because a string built without a length would stop
    // before the zero.
    const struct
    {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"no header", "float x;\n" + stages + technique, "line 1"},
        {"another version", "effect 2;\n" + stages + technique, "line 1"},
        {"HLSL effect",
         "float4x4 World : WORLD;\ntechnique T { pass P { VertexShader = compile vs_2_0 VS(); } }", "line 1"},
        {"unknown type", "effect 1;\nfloat5 x;\n" + stages + technique, "line 2"},
        {"vector default too short", "effect 1;\nfloat3 x = { 1, 2 };\n" + stages + technique, "line 2"},
        {"bad number", "effect 1;\nfloat x = 1.2.3;\n" + stages + technique, "line 2"},
        {"texture default", "effect 1;\ntexture2D t = 1;\n" + stages + technique, "line 2"},
        {"unknown sampler setting", "effect 1;\ntexture2D t { filter = cubic; }\n" + stages + technique,
         "line 2"},
        {"duplicate parameter", "effect 1;\nfloat x;\nint x;\n" + stages + technique, "line 3"},
        {"reserved name", "effect 1;\nfloat gl_x;\n" + stages + technique, "line 2"},
        {"unterminated code", "effect 1;\nvertex vs <<< void main() {}\n", "line 2"},
        {"unterminated string", "effect 1;\nstring s = \"open;\n", "line 2"},
        {"no technique", "effect 1;\n" + stages, "line 4"},
        {"technique without passes", "effect 1;\n" + stages + "technique T { }\n", "line"},
        {"pass naming a missing stage",
         "effect 1;\n" + stages + "technique T { pass P { vertex = vs; fragment = nothing; } }\n", "line"},
        {"pass naming a vertex stage as fragment",
         "effect 1;\n" + stages + "technique T { pass P { vertex = vs; fragment = vs; } }\n", "line"},
        {"unknown pass setting",
         "effect 1;\n" + stages + "technique T { pass P { vertex = vs; fragment = fs; fill = wire; } }\n",
         "line 4"},
        {"NUL inside", std::string("effect 1;\0", 10) + stages + technique, "NUL"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        platform::EffectSource source;
        std::string error;
        // Refusal has to come as a false result with a message; the trace names the row that broke
        // this.
        EXPECT_FALSE(platform::ParseEffect(c.text, &source, &error));
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        // After a refusal the output holds no technique, so a caller cannot go on to draw with
        // half of an effect.
        EXPECT_TRUE(source.techniques.empty());
    }
}

// Creates effects from text in memory on the base fixture's device. Unlike the render fixture it
// keeps no list, so each test releases the effects it makes.
class Effects : public GLTest
{
protected:
    // Wraps creation without macros or flags and turns the error buffer into a string. The pool is
    // optional; without one, shared parameters have no pool given to them.
    HRESULT Create(const std::string& text, ID3DXEffect** effect, std::string* errors = nullptr,
                   ID3DXEffectPool* pool = nullptr)
    {
        ID3DXBuffer* buffer = nullptr;
        const HRESULT hr = D3DXCreateEffect(Device(), text.data(), static_cast<UINT>(text.size()), nullptr,
                                            nullptr, 0, pool, effect, &buffer);
        // The text is copied before the buffer is released. If there is no buffer the string
        // becomes empty, so callers need no null check.
        if (errors)
            *errors = buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "";
        platform::SafeRelease(buffer);
        return hr;
    }
};

TEST_F(Effects, FilesThatCannotBeReadParsedOrCompiledFailWithTheirCodes)
{
    test::TempFolder folder;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const std::u16string missing = test::Wide(folder.Path("missing.fx"));
    // The file does not exist, so the failure comes before there is any text to parse.
    EXPECT_EQ(
        D3DXCreateEffectFromFileW(Device(), missing.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors),
        D3DERR_NOTFOUND);
    // A named pipe in place of an effect file is refused at once, not waited on.
    const std::string pipe = folder.Path("pipe.fx");
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::u16string pipeWide = test::Wide(pipe);
    EXPECT_EQ(
        D3DXCreateEffectFromFileW(Device(), pipeWide.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors),
        D3DERR_NOTFOUND);
    const std::u16string hlsl = test::Wide(folder.Write(
        "hlsl.fx",
        "float4x4 g_mWorld;\nfloat4 VS(float4 p : POSITION) : POSITION { return mul(p, g_mWorld); }\n"
        "technique T { pass P { VertexShader = compile vs_2_0 VS(); } }\n"));
    EXPECT_EQ(
        D3DXCreateEffectFromFileW(Device(), hlsl.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors),
        D3DXERR_INVALIDDATA);
    // Fatal, since the next check reads through the pointer.
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("line 1"),
              std::string::npos);
    errors->Release();
    // An empty file exists and can be read, so it counts as invalid data, not as a missing file.
    // This call also shows that the error buffer is optional.
    const std::u16string empty = test::Wide(folder.Write("empty.fx", ""));
    EXPECT_EQ(
        D3DXCreateEffectFromFileW(Device(), empty.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
        D3DXERR_INVALIDDATA);
    // None of the four failed calls above may have left an effect behind.
    EXPECT_EQ(effect, nullptr);

    std::string messages;
    // The text is well formed for the parser; only the vertex code is wrong, through an undeclared
    // name. Such an error gives E_FAIL, apart from the invalid-data code for text that does not
    // parse.
    const std::string broken =
        "effect 1;\nvertex vs <<<\nvoid main() { gl_Position = undefinedThing; }\n>>>\n"
        "fragment fs <<< out vec4 c; void main() { c = vec4(1.0); } >>>\n"
        "technique T { pass P { vertex = vs; fragment = fs; } }\n";
    EXPECT_EQ(Create(broken, &effect, &messages), E_FAIL);
    EXPECT_EQ(effect, nullptr);
    EXPECT_FALSE(messages.empty());
}

TEST_F(Effects, FirstValidTechniqueSkipsOnesThatDoNotCompile)
{
    // The first technique uses a stage that calls an undeclared function, and the second uses only
    // good ones.
    const std::string text =
        "effect 1;\n"
        "vertex bad <<< void main() { gl_Position = nothing(); } >>>\n"
        "vertex good <<< layout(location = 0) in vec3 p; void main() { gl_Position = vec4(p, 1.0); } >>>\n"
        "fragment fs <<< out vec4 c; void main() { c = vec4(1.0); } >>>\n"
        "technique Broken { pass P { vertex = bad; fragment = fs; } }\n"
        "technique Works { pass P { vertex = good; fragment = fs; } }\n";
    ID3DXEffect* effect = nullptr;
    // One working technique is enough for creation to succeed, where an effect whose only
    // technique is broken fails.
    ASSERT_EQ(Create(text, &effect), S_OK);
    D3DXHANDLE first = nullptr;
    // Null asks for a search from the start. The broken technique comes first, so the result shows
    // that it was passed over.
    ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &first), S_OK);
    EXPECT_STREQ(first, "Works");
    EXPECT_EQ(effect->ValidateTechnique("Broken"), E_FAIL);
    // Starts as a non-null handle, so the null check below proves that the call wrote to it.
    D3DXHANDLE next = first;
    // S_FALSE is a success code, so a caller that uses only SUCCEEDED would not notice the end of
    // the list.
    EXPECT_EQ(effect->FindNextValidTechnique(first, &next), S_FALSE);
    EXPECT_EQ(next, nullptr);
    // Choosing a technique that did not compile is allowed; the refusal comes at Begin.
    ASSERT_EQ(effect->SetTechnique("Broken"), S_OK);
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(effect->SetTechnique(first), S_OK);
    EXPECT_STREQ(effect->GetCurrentTechnique(), "Works");
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(passes, 1u);
    // There is one pass, so index 0 is the only valid one. The refusal leaves no pass open, and
    // End still succeeds.
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), S_OK);
    // Unlike a broken technique, an unknown name is refused as soon as it is set.
    EXPECT_EQ(effect->SetTechnique("Missing"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->OnLostDevice(), S_OK);
    EXPECT_EQ(effect->OnResetDevice(), S_OK);
    effect->Release();
}

TEST_F(Effects, ParametersAreFoundByNameAndDescribedByTypeAndClass)
{
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(Create(kValidEffect, &effect, &errors), S_OK) << errors;
    // An unknown name gives a null handle, since this call has no result code.
    EXPECT_EQ(effect->GetParameterByName(nullptr, "g_mMissing"), nullptr);
    // Sizes are unpadded: a matrix is 16 floats of 4 bytes, or 64, and a float3 is 12, not 16.
    // Strings and textures count as objects with no columns and the size of a pointer.
    const struct
    {
        const char* name;
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        UINT columns, bytes;
    } cases[] = {
        {"g_mWorld", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 64},
        {"g_vColour", D3DXPC_VECTOR, D3DXPT_FLOAT, 4, 16},
        {"g_vAxis", D3DXPC_VECTOR, D3DXPT_FLOAT, 3, 12},
        {"g_bOn", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 4},
        {"g_nCount", D3DXPC_SCALAR, D3DXPT_INT, 1, 4},
        {"g_fScale", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 4},
        {"g_sName", D3DXPC_OBJECT, D3DXPT_STRING, 0, sizeof(void*)},
        {"g_txScene", D3DXPC_OBJECT, D3DXPT_TEXTURE2D, 0, sizeof(void*)},
        {"g_txEnvMap", D3DXPC_OBJECT, D3DXPT_TEXTURECUBE, 0, sizeof(void*)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const D3DXHANDLE handle = effect->GetParameterByName(nullptr, c.name);
        ASSERT_NE(handle, nullptr);
        // The handle can be read as the parameter's name, which is why other tests pass plain
        // names where a handle is expected.
        EXPECT_STREQ(handle, c.name);
        D3DXPARAMETER_DESC desc{};
        ASSERT_EQ(effect->GetParameterDesc(handle, &desc), S_OK);
        EXPECT_STREQ(desc.Name, c.name);
        EXPECT_EQ(desc.Class, c.cls);
        EXPECT_EQ(desc.Type, c.type);
        EXPECT_EQ(desc.Columns, c.columns);
        EXPECT_EQ(desc.Bytes, c.bytes);
    }
    D3DXVECTOR4 colour;
    // Nothing has been set yet, so this reads the default from the effect text.
    ASSERT_EQ(effect->GetVector("g_vColour", &colour), S_OK);
    EXPECT_EQ(colour, D3DXVECTOR4(0.25f, 0.5f, 0.75f, 1));
    LPCSTR name = nullptr;
    // The test does not free this string, and it compares it before the effect is released.
    ASSERT_EQ(effect->GetString("g_sName", &name), S_OK);
    EXPECT_STREQ(name, "a \"quoted\" name");
    effect->Release();
}

TEST_F(Effects, SettersCheckTypeAndSizeAndLeaveTheValueOnRefusal)
{
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(Create(kValidEffect, &effect), S_OK);
    const D3DXMATRIX m = test::Identity();
    const D3DXVECTOR4 v(1, 2, 3, 4);
    // A value of the wrong kind is refused, not converted; even a float for an int parameter
    // fails.
    EXPECT_EQ(effect->SetMatrix("g_vColour", &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector("g_mWorld", &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("g_nCount", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector("g_missing", &v), D3DERR_INVALIDCALL);
    const float five[5] = {9, 9, 9, 9, 9};
    // Five floats are 20 bytes, more than the 16 that the parameter holds. The next call passes 3
    // bytes, which is less than one float.
    EXPECT_EQ(effect->SetValue("g_vColour", five, sizeof five), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetValue("g_vColour", five, 3), D3DERR_INVALIDCALL);
    D3DXVECTOR4 colour;
    // The refused calls on g_vColour must have left all four default components in place.
    ASSERT_EQ(effect->GetVector("g_vColour", &colour), S_OK);
    EXPECT_EQ(colour, D3DXVECTOR4(0.25f, 0.5f, 0.75f, 1));

    // Values as a model file's defaults give them: bytes with their count.
    const float two[2] = {7, 8};
    // A shorter value of whole floats is accepted: 8 bytes replace x and y with 7 and 8, while z
    // and w keep 0.75 and 1.
    ASSERT_EQ(effect->SetValue("g_vColour", two, sizeof two), S_OK);
    ASSERT_EQ(effect->GetVector("g_vColour", &colour), S_OK);
    EXPECT_EQ(colour, D3DXVECTOR4(7, 8, 0.75f, 1));
    const BOOL off = FALSE;
    ASSERT_EQ(effect->SetValue("g_bOn", &off, sizeof off), S_OK);
    // Starts as TRUE, so reading FALSE shows that the getter wrote it.
    BOOL on = TRUE;
    ASSERT_EQ(effect->GetBool("g_bOn", &on), S_OK);
    EXPECT_EQ(on, FALSE);
    const char text[] = "new name";
    // The size includes the terminating zero, so 9 bytes are passed for eight characters.
    ASSERT_EQ(effect->SetValue("g_sName", text, sizeof text), S_OK);
    LPCSTR name = nullptr;
    ASSERT_EQ(effect->GetString("g_sName", &name), S_OK);
    EXPECT_STREQ(name, "new name");

    IDirect3DTexture9* flat = nullptr;
    ASSERT_EQ(Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &flat, nullptr), S_OK);
    // A flat texture is refused for a cube parameter, and any texture is refused for a vector.
    EXPECT_EQ(effect->SetTexture("g_txEnvMap", flat), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("g_vColour", flat), D3DERR_INVALIDCALL);
    IDirect3DBaseTexture9* base = flat;
    // For a texture, the value is the pointer itself, so its address and the size of a pointer are
    // passed.
    ASSERT_EQ(effect->SetValue("g_txScene", &base, sizeof base), S_OK);
    IDirect3DBaseTexture9* held = nullptr;
    // The getter hands out a new reference, which the test releases in addition to the one from
    // creation.
    ASSERT_EQ(effect->GetTexture("g_txScene", &held), S_OK);
    EXPECT_EQ(held, base);
    held->Release();
    flat->Release();
    effect->Release(); // releases the texture it held; the fixture checks nothing is left alive
}

TEST_F(Effects, AppliedBlockReplaysOnlyWhatItRecorded)
{
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(Create(kValidEffect, &effect), S_OK);
    ASSERT_EQ(effect->BeginParameterBlock(), S_OK);
    // Recording cannot be nested. The refused call does not end the block already open, since the
    // two values set next are still recorded.
    EXPECT_EQ(effect->BeginParameterBlock(), D3DERR_INVALIDCALL);
    ASSERT_EQ(effect->SetFloat("g_fScale", 4.0f), S_OK);
    ASSERT_EQ(effect->SetInt("g_nCount", 11), S_OK);
    const D3DXHANDLE block = effect->EndParameterBlock();
    ASSERT_NE(block, nullptr);
    // With no recording open there is no block to return, so the result is null.
    EXPECT_EQ(effect->EndParameterBlock(), nullptr);

    // Both parameters move away from the recorded 4 and 11, so the values read after applying can
    // come only from the block.
    ASSERT_EQ(effect->SetFloat("g_fScale", 1.0f), S_OK);
    ASSERT_EQ(effect->SetInt("g_nCount", 1), S_OK);
    const D3DXMATRIX world = test::CameraView();
    // The matrix was never recorded, so this value must survive the block being applied.
    ASSERT_EQ(effect->SetMatrix("g_mWorld", &world), S_OK);
    ASSERT_EQ(effect->ApplyParameterBlock(block), S_OK);
    FLOAT scale = 0;
    INT count = 0;
    D3DXMATRIX seen;
    ASSERT_EQ(effect->GetFloat("g_fScale", &scale), S_OK);
    ASSERT_EQ(effect->GetInt("g_nCount", &count), S_OK);
    ASSERT_EQ(effect->GetMatrix("g_mWorld", &seen), S_OK);
    EXPECT_EQ(scale, 4.0f);
    EXPECT_EQ(count, 11);
    EXPECT_EQ(seen, world);
    EXPECT_EQ(effect->ApplyParameterBlock("no such block"), D3DERR_INVALIDCALL);
    // Deleting the block retires its handle, and applying it afterwards is refused like an unknown
    // one.
    ASSERT_EQ(effect->DeleteParameterBlock(block), S_OK);
    EXPECT_EQ(effect->ApplyParameterBlock(block), D3DERR_INVALIDCALL);
    effect->Release();
}

TEST_F(Effects, SharedParameterOfAnotherTypeInThePoolFailsCreation)
{
    ID3DXEffectPool* pool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&pool), S_OK);
    ID3DXEffect* first = nullptr;
    // This effect puts g_mWorld into the pool as a 4x4 matrix, the type that later effects must
    // match.
    ASSERT_EQ(Create(kValidEffect, &first, nullptr, pool), S_OK);
    std::string text = kValidEffect;
    // Old and new text are both 24 characters long, padded with spaces, so nothing else in the
    // effect moves. Multiplying by a vec4 is also legal GLSL, so the clash with the pool is what
    // should stop creation.
    text.replace(text.find("shared float4x4 g_mWorld"), 24, "shared float4   g_mWorld");
    ID3DXEffect* second = nullptr;
    std::string errors;
    EXPECT_EQ(Create(text, &second, &errors, pool), D3DXERR_INVALIDDATA);
    // The message must name the parameter, so that the conflicting declaration can be found.
    EXPECT_NE(errors.find("g_mWorld"), std::string::npos);
    EXPECT_EQ(second, nullptr);
    first->Release();
    // The pool keeps its values after the effect that made them is gone.
    ASSERT_EQ(Create(kValidEffect, &second, nullptr, pool), S_OK);
    second->Release();
    // The pool goes last, after both effects that were created with it.
    pool->Release();
}

TEST_F(Effects, MacrosReachTheStages)
{
    const std::string text = "effect 1;\n"
                             "vertex vs <<< layout(location = 0) in vec3 p; void main() { gl_Position = "
                             "vec4(p * SCALE, 1.0); } >>>\n"
                             "fragment fs <<< out vec4 c; void main() { c = vec4(1.0); } >>>\n"
                             "technique T { pass P { vertex = vs; fragment = fs; } }\n";
    // The list has no count; the pair of null pointers marks its end.
    const D3DXMACRO macros[] = {{"SCALE", "2.0"}, {nullptr, nullptr}};
    ID3DXEffect* effect = nullptr;
    // The helper passes no macros, so SCALE is undeclared and the stage cannot compile. This shows
    // that the success below is owed to the macro.
    EXPECT_EQ(Create(text, &effect), E_FAIL);
    // Called directly because the helper has no argument for macros. A null error buffer is
    // accepted here too.
    ASSERT_EQ(D3DXCreateEffect(Device(), text.data(), static_cast<UINT>(text.size()), macros, nullptr, 0,
                               nullptr, &effect, nullptr),
              S_OK);
    effect->Release();
}

} // namespace
