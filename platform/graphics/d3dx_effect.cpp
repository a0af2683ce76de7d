// This file contains effects and effect pools over GL programs: creation from our effect files
// (effect_parser.h), parameter values held in slots (a shared parameter's slot lives in the pool),
// parameter blocks that record and replay sets, techniques whose passes are linked programs, and
// the passes themselves, which send the values before every draw. Begin saves the GL state the
// passes change and End restores it. A failed creation deletes every GL object it made and adds
// nothing to the pool.
//
// Sections: values | pool | GL programs | the effect | creation
#include "platform/graphics/d3dx_effect.h"

#include "platform/core/debug_output.h"
#include "platform/graphics/device_core.h"
#include "platform/graphics/effect_parser.h"
#include "platform/graphics/gl_texture.h"
#include "platform/graphics/graphics_file.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <list>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace platform
{

namespace
{

using Kind = EffectValueKind;

// Turns parsed effect text into linked GL programs and feeds them parameter values at draw time.
// Build makes slots, samplers and programs in that order. Setters check the kind and go through
// Store, which writes the slot and, while a block is open, records the value. Drawing runs Begin,
// BeginPass, draws, EndPass, End: BeginPass installs a beforeDraw hook on the shared DeviceCore
// that calls Commit, so values set between draws reach the next one. Effects that share a pool can
// share slots, and a set in one then shows in the others.
bool IsTexture(Kind kind)
{
    return kind == Kind::Texture2D || kind == Kind::TextureCube;
}
// Float4x4 counts as float here, so SetVector and GetVector rule it out separately.
bool IsFloat(Kind kind)
{
    return kind == Kind::Float || kind == Kind::Float2 || kind == Kind::Float3 || kind == Kind::Float4 ||
           kind == Kind::Float4x4;
}

// ===================================================================== values

// One parameter's value: up to 16 words, a text or a texture (with a reference held).
class Value
{
public:
    Value() = default;
    // The member initialisers run first, so texture is null when the assignment replaces it.
    // Declaring the copies also suppresses implicit moves: std::move on a Value still copies and
    // takes another texture reference.
    Value(const Value& other) { *this = other; }
    Value& operator=(const Value& other)
    {
        if (this == &other)
            return *this;
        words = other.words;
        text = other.text;
        SetTexture(other.texture);
        return *this;
    }
    ~Value() { SafeRelease(texture); }

    void SetTexture(IDirect3DBaseTexture9* next)
    {
        // The new reference is taken before the old one is dropped. Setting the texture already
        // held, when this is its last reference, would otherwise destroy it in between.
        if (next)
            next->AddRef();
        SafeRelease(texture);
        texture = next;
    }

    // Floats are stored here as their bit patterns; Bool and Int use words[0].
    std::array<std::uint32_t, 16> words{};
    std::string text;
    IDirect3DBaseTexture9* texture = nullptr;
};

// Where a parameter's value lives; shared parameters share one slot through the pool.
struct Slot
{
    // Compared with the declaration when another effect asks the pool for the name; the slot is
    // given out only on a match.
    Kind kind = Kind::Float;
    Value value;
};

// Gives a slot its first value. Textures have no branch and start null, and words beyond the
// declared floats stay zero.
Value DefaultValue(const EffectParameterDecl& decl)
{
    Value value;
    if (IsFloat(decl.kind))
    {
        // The bound of 16 keeps a longer list inside words.
        for (std::size_t i = 0; i < decl.floats.size() && i < 16; ++i)
            std::memcpy(&value.words[i], &decl.floats[i], 4);
    }
    else if (decl.kind == Kind::Bool || decl.kind == Kind::Int)
        value.words[0] = static_cast<std::uint32_t>(decl.integer);
    else if (decl.kind == Kind::String)
        value.text = decl.text;
    return value;
}

// ===================================================================== pool

class EffectPool final : public Counted<ID3DXEffectPool>
{
public:
    // The pool's slot for a shared parameter, made from decl's default when it is new; null when the
    // pool holds the name with another type.
    std::shared_ptr<Slot> Find(const EffectParameterDecl& decl) const
    {
        const auto found = slots_.find(decl.name);
        // An absent name and a type mismatch both give null, so Build asks Holds first and can
        // then read null as a mismatch.
        if (found == slots_.end())
            return nullptr;
        return found->second->kind == decl.kind ? found->second : nullptr;
    }
    bool Holds(const std::string& name) const { return slots_.count(name) != 0; }
    // emplace leaves an existing entry alone, so effects already sharing a slot are not cut off
    // from it.
    void Add(const std::string& name, std::shared_ptr<Slot> slot) { slots_.emplace(name, std::move(slot)); }

private:
    // Ownership is shared: a slot and its value last as long as the pool or an effect using them.
    std::map<std::string, std::shared_ptr<Slot>> slots_;
};

// ===================================================================== GL programs

GLuint CompileStage(GLenum type, const std::string& code, std::string* log)
{
    // Failure gives 0 with the message appended to log. On success the caller owns the shader and
    // must delete it.
    const GLuint shader = glCreateShader(type);
    if (!shader)
    {
        *log += "cannot create a shader\n";
        return 0;
    }
    const char* text = code.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // Keeps at least one character, so a reported length of 0 still leaves a terminated
        // string. The append through c_str() stops at the first NUL and so leaves out the
        // terminator that GL counts.
        std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, message.data());
        *log += message.c_str();
        *log += "\n";
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Null means the kind has no uniform: StageText declares none and Bind skips the parameter. String
// falls to the default.
const char* GlslType(Kind kind)
{
    switch (kind)
    {
    case Kind::Bool:
        return "bool";
    case Kind::Int:
        return "int";
    case Kind::Float:
        return "float";
    case Kind::Float2:
        return "vec2";
    case Kind::Float3:
        return "vec3";
    case Kind::Float4:
        return "vec4";
    case Kind::Float4x4:
        return "mat4";
    case Kind::Texture2D:
        return "sampler2D";
    case Kind::TextureCube:
        return "samplerCube";
    default:
        return nullptr;
    }
}

// The text GL compiles for a stage: version, macros, one uniform per parameter, the common code, the stage.
std::string StageText(const EffectSource& source, const EffectStageDecl& stage, const D3DXMACRO* defines)
{
    // GLSL allows only blanks and comments ahead of #version, so the macros have to follow it.
    std::string text = "#version 330 core\n";
    // The list ends at an entry with a null Name, and a null list means no macros. A null
    // Definition gives an empty body.
    for (const D3DXMACRO* d = defines; d && d->Name; ++d)
        text += std::string("#define ") + d->Name + " " + (d->Definition ? d->Definition : "") + "\n";
    // Uniforms precede the common code, so both it and the stage can use them without declaring
    // them.
    for (const auto& p : source.parameters)
        if (const char* type = GlslType(p.kind))
            text += std::string("uniform ") + type + " " + p.name + ";\n";
    // The #line directives make compile messages count in lines of the effect source, not of this
    // assembled text, whose head grows with macros and parameters.
    if (!source.common.empty())
        text += "#line " + std::to_string(source.commonLine) + "\n" + source.common + "\n";
    text += "#line " + std::to_string(stage.line) + "\n" + stage.code + "\n";
    return text;
}

// Ties a uniform of one program to a parameter by its index in parameters_, whose order and size
// are settled before the first program is linked.
struct UniformBinding
{
    std::size_t parameter;
    GLint location;
    GLint unit; // texture unit for textures, else -1
};

// One linked program with the uniforms Commit has to send. A program of 0 means a stage or the
// link failed, which makes the whole technique invalid.
struct Pass
{
    EffectPassDecl decl;
    GLuint program = 0;
    std::vector<UniformBinding> uniforms;
};

// A technique is valid only if all its passes linked. The characters of name double as the handle
// given to callers.
struct Technique
{
    std::string name;
    std::vector<Pass> passes;
    bool valid = false;
};

struct Parameter
{
    // Its c_str() is the handle callers hold, so parameters_ must not grow or shrink after Build:
    // short strings can lie inside the object, and moving an element would change the address.
    std::string name;
    Kind kind;
    bool shared;
    std::shared_ptr<Slot> slot;
    // Belongs to this effect even when the slot is shared, so two effects can use one texture and
    // still filter it differently.
    GLuint sampler = 0;
};

// Holds sets in call order, each a full Value with its own texture reference. A parameter set
// twice appears twice, and the later entry wins on replay.
struct Block
{
    std::string handle;
    std::vector<std::pair<std::size_t, Value>> sets;
};

// The GL state passes change, saved at Begin.
struct SavedState
{
    GLint program = 0, activeTexture = GL_TEXTURE0;
    GLboolean cull = GL_FALSE, depthTest = GL_FALSE, depthMask = GL_TRUE, blend = GL_FALSE;
    GLint cullFace = GL_BACK, frontFace = GL_CCW, depthFunc = GL_LESS;
    GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
    std::vector<std::array<GLint, 3>> units; // 2D binding, cube binding, sampler
};

// ===================================================================== the effect

class Effect final : public Counted<ID3DXEffect>
{
public:
    // The base is initialised first, so core->tally is read before core is moved into core_. The
    // effect takes its own pool reference, which the destructor drops.
    Effect(std::shared_ptr<DeviceCore> core, EffectPool* pool)
        : Counted(core->tally), core_(std::move(core)), pool_(pool)
    {
        if (pool_)
            pool_->AddRef();
    }

    ~Effect() override
    {
        // The hook captures this; left in place, the next draw would call into a destroyed effect.
        if (inPass_)
            core_->beforeDraw = nullptr;
        // GL is called only while the core is alive; otherwise the names are simply dropped.
        if (core_->Alive())
        {
            for (auto& technique : techniques_)
                for (auto& pass : technique.passes)
                    if (pass.program)
                        glDeleteProgram(pass.program);
            for (auto& p : parameters_)
                if (p.sampler)
                    glDeleteSamplers(1, &p.sampler);
        }
        // Releases the texture references of recorded values and of slots nobody else owns. A slot
        // the pool also holds keeps its value.
        blocks_.clear();
        parameters_.clear();
        SafeRelease(pool_);
    }

    // Builds parameters, programs and samplers; the first failure returns its code with messages in log.
    HRESULT Build(const EffectSource& source, const D3DXMACRO* defines, std::string* log)
    {
        // Makes one Parameter per declaration, in order, because MakeSamplers pairs the two lists
        // by index.
        for (const auto& decl : source.parameters)
        {
            Parameter p{decl.name, decl.kind, decl.shared, nullptr, 0};
            // A name the pool already holds comes with its current value, and the default in this
            // declaration is not used.
            if (decl.shared && pool_ && pool_->Holds(decl.name))
            {
                p.slot = pool_->Find(decl);
                if (!p.slot)
                {
                    *log += "line " + std::to_string(decl.line) + ": shared parameter '" + decl.name +
                            "' has another type in the pool\n";
                    return D3DXERR_INVALIDDATA;
                }
            }
            else
                p.slot = std::make_shared<Slot>(Slot{decl.kind, DefaultValue(decl)});
            parameters_.push_back(std::move(p));
        }
        if (const HRESULT hr = MakeSamplers(source); FAILED(hr))
            return hr;

        // Each stage is compiled once and shared by the passes that name it. A failed stage is
        // stored as 0 and does not stop the build; it only spoils the techniques using it.
        std::map<std::string, GLuint> shaders;
        for (const auto& stage : source.stages)
        {
            const GLuint shader = CompileStage(stage.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                               StageText(source, stage, defines), log);
            shaders[stage.name] = shader;
        }
        for (const auto& decl : source.techniques)
        {
            // Starts valid and is cleared by the first pass without a program, so passes {ok,
            // failed, ok} end as false. The later passes are still linked, which puts their
            // messages in log too.
            Technique technique{decl.name, {}, true};
            for (const auto& passDecl : decl.passes)
            {
                Pass pass{passDecl, 0, {}};
                // operator[] gives 0 for a name without a shader, and Link turns that into a pass
                // without a program.
                pass.program = Link(shaders[passDecl.vertex], shaders[passDecl.fragment], log);
                technique.valid = technique.valid && pass.program != 0;
                if (pass.program)
                    Bind(&pass);
                technique.passes.push_back(std::move(pass));
            }
            techniques_.push_back(std::move(technique));
        }
        // Link has detached the shaders, so this frees them; the programs keep their linked code.
        for (const auto& [name, shader] : shaders)
            if (shader)
                glDeleteShader(shader);
        // One valid technique is enough for success. FirstValid returns the size of techniques_
        // when there is none.
        current_ = FirstValid();
        if (current_ == techniques_.size())
            return E_FAIL;
        return TakeGLError();
    }

    // Registers the new shared parameters in the pool once the effect is complete.
    void JoinPool()
    {
        if (!pool_)
            return;
        // The pool receives this effect's own slot, not a copy, so effects created later read and
        // write the same value.
        for (const auto& p : parameters_)
            if (p.shared && !pool_->Holds(p.name))
                pool_->Add(p.name, p.slot);
    }

    HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) override
    {
        if (!pDesc)
            return D3DERR_INVALIDCALL;
        *pDesc = D3DXEFFECT_DESC{nullptr, static_cast<UINT>(parameters_.size()),
                                 static_cast<UINT>(techniques_.size()), 0};
        return S_OK;
    }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        // The effect holds the core, not the device, so the device pointer is checked on each
        // call.
        if (!ppDevice || !core_->device)
            return D3DERR_INVALIDCALL;
        *ppDevice = core_->device;
        // The caller gets its own reference and has to release it.
        core_->device->AddRef();
        return S_OK;
    }

    // ---- parameters

    D3DXHANDLE GetParameterByName(D3DXHANDLE hParent, LPCSTR pName) override
    {
        // Parameters are a flat list without members, so a parent is refused. The handle returned
        // is the stored name itself and lasts as long as the effect.
        if (hParent || !pName)
            return nullptr;
        for (const auto& p : parameters_)
            if (p.name == pName)
                return p.name.c_str();
        return nullptr;
    }
    D3DXHANDLE GetParameter(D3DXHANDLE hParent, UINT Index) override
    {
        if (hParent || Index >= parameters_.size())
            return nullptr;
        return parameters_[Index].name.c_str();
    }
    HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pDesc)
            return D3DERR_INVALIDCALL;
        *pDesc = D3DXPARAMETER_DESC{};
        pDesc->Name = p->name.c_str();
        pDesc->Flags = p->shared ? D3DX_PARAMETER_SHARED : 0u;
        const UINT words = EffectValueWords(p->kind);
        switch (p->kind)
        {
        case Kind::Bool:
            Describe(pDesc, D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1);
            break;
        case Kind::Int:
            Describe(pDesc, D3DXPC_SCALAR, D3DXPT_INT, 1, 1);
            break;
        case Kind::Float:
            Describe(pDesc, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1);
            break;
        case Kind::Float2:
        case Kind::Float3:
        case Kind::Float4:
            Describe(pDesc, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, words);
            break;
        case Kind::Float4x4:
            Describe(pDesc, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4);
            break;
        case Kind::String:
            Describe(pDesc, D3DXPC_OBJECT, D3DXPT_STRING, 0, 0);
            break;
        case Kind::Texture2D:
            Describe(pDesc, D3DXPC_OBJECT, D3DXPT_TEXTURE2D, 0, 0);
            break;
        case Kind::TextureCube:
            Describe(pDesc, D3DXPC_OBJECT, D3DXPT_TEXTURECUBE, 0, 0);
            break;
        }
        // Float3 gives 3 * 4 = 12 bytes and Float4x4 gives 16 * 4 = 64. Kinds without words report
        // the size of a pointer, which is what a texture passes through SetValue and GetValue.
        pDesc->Bytes = words ? words * 4 : static_cast<UINT>(sizeof(void*));
        return S_OK;
    }

    HRESULT SetValue(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pData)
            return D3DERR_INVALIDCALL;
        if (p->kind == Kind::String)
        {
            const auto* chars = static_cast<const char*>(pData);
            // strnlen stops at Bytes, so the text needs no terminator: "abcd" with Bytes 3 stores
            // "abc".
            return SetText(p, std::string(chars, strnlen(chars, Bytes)));
        }
        if (IsTexture(p->kind))
        {
            if (Bytes != sizeof(IDirect3DBaseTexture9*))
                return D3DERR_INVALIDCALL;
            // memcpy is used because pData need not be aligned for a pointer. SetTexture then
            // checks the texture's type and takes the reference.
            IDirect3DBaseTexture9* texture = nullptr;
            std::memcpy(&texture, pData, sizeof texture);
            return SetTexture(hParameter, texture);
        }
        const UINT size = EffectValueWords(p->kind) * 4;
        // A prefix in whole words is accepted: a Float4 takes 4, 8, 12 or 16 bytes. Starting from
        // the current value keeps the words that the data does not cover.
        if (Bytes == 0 || Bytes > size || Bytes % 4 != 0)
            return D3DERR_INVALIDCALL;
        Value value = p->slot->value;
        std::memcpy(value.words.data(), pData, Bytes);
        return Store(p, value);
    }
    HRESULT GetValue(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pData)
            return D3DERR_INVALIDCALL;
        const Value& value = p->slot->value;
        if (p->kind == Kind::String)
        {
            // The terminator counts: a text of 3 characters needs 4 bytes.
            if (Bytes < value.text.size() + 1)
                return D3DERR_INVALIDCALL;
            std::memcpy(pData, value.text.c_str(), value.text.size() + 1);
            return S_OK;
        }
        if (IsTexture(p->kind))
        {
            if (Bytes < sizeof(void*))
                return D3DERR_INVALIDCALL;
            IDirect3DBaseTexture9* texture = value.texture;
            // The reference taken here belongs to the caller, as with GetTexture.
            if (texture)
                texture->AddRef();
            std::memcpy(pData, &texture, sizeof texture);
            return S_OK;
        }
        const UINT size = EffectValueWords(p->kind) * 4;
        // Reading needs room for the whole value, although SetValue accepts a prefix. Bytes past
        // size are left untouched.
        if (Bytes < size)
            return D3DERR_INVALIDCALL;
        std::memcpy(pData, value.words.data(), size);
        return S_OK;
    }

    HRESULT SetBool(D3DXHANDLE h, BOOL b) override
    {
        // The BOOL is stored as given: 2 reads back as 2 and is not folded to 1.
        return SetWord(h, Kind::Bool, static_cast<std::uint32_t>(b));
    }
    HRESULT GetBool(D3DXHANDLE h, BOOL* pb) override { return GetWord(h, Kind::Bool, pb); }
    HRESULT SetInt(D3DXHANDLE h, INT n) override
    {
        return SetWord(h, Kind::Int, static_cast<std::uint32_t>(n));
    }
    HRESULT GetInt(D3DXHANDLE h, INT* pn) override { return GetWord(h, Kind::Int, pn); }
    HRESULT SetFloat(D3DXHANDLE h, FLOAT f) override
    {
        std::uint32_t word = 0;
        // Keeps the bit pattern. A cast would convert the number and turn 1.5f into 1.
        std::memcpy(&word, &f, 4);
        return SetWord(h, Kind::Float, word);
    }
    HRESULT GetFloat(D3DXHANDLE h, FLOAT* pf) override { return GetWord(h, Kind::Float, pf); }

    HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pVector || !IsFloat(p->kind) || p->kind == Kind::Float4x4)
            return D3DERR_INVALIDCALL;
        Value value = p->slot->value;
        // Copies only the components the kind has: a Float2 takes x and y, 8 bytes. The copy runs
        // on from x, so it relies on the components lying next to each other.
        std::memcpy(value.words.data(), &pVector->x, EffectValueWords(p->kind) * 4);
        return Store(p, value);
    }
    HRESULT GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pVector || !IsFloat(p->kind) || p->kind == Kind::Float4x4)
            return D3DERR_INVALIDCALL;
        *pVector = D3DXVECTOR4();
        std::memcpy(&pVector->x, p->slot->value.words.data(), EffectValueWords(p->kind) * 4);
        return S_OK;
    }
    HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pMatrix || p->kind != Kind::Float4x4)
            return D3DERR_INVALIDCALL;
        Value value = p->slot->value;
        // 64 bytes are the 16 floats from _11 on, kept in row order.
        std::memcpy(value.words.data(), &pMatrix->_11, 64);
        return Store(p, value);
    }
    HRESULT GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pMatrix || p->kind != Kind::Float4x4)
            return D3DERR_INVALIDCALL;
        std::memcpy(&pMatrix->_11, p->slot->value.words.data(), 64);
        return S_OK;
    }
    HRESULT SetString(D3DXHANDLE hParameter, LPCSTR pString) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !pString || p->kind != Kind::String)
            return D3DERR_INVALIDCALL;
        return SetText(p, pString);
    }
    HRESULT GetString(D3DXHANDLE hParameter, LPCSTR* ppString) override
    {
        // The pointer handed out leads into the slot's own text. It can go stale at the next set,
        // including one made by another effect sharing the slot or by applying a block.
        Parameter* p = Find(hParameter);
        if (!p || !ppString || p->kind != Kind::String)
            return D3DERR_INVALIDCALL;
        *ppString = p->slot->value.text.c_str();
        return S_OK;
    }
    HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !IsTexture(p->kind))
            return D3DERR_INVALIDCALL;
        // Null clears the parameter and skips the type check.
        if (pTexture)
        {
            // The target has to match the declared kind, because Commit derives the bind target
            // from the kind and GL refuses to bind a texture name to a target other than its own.
            TextureStorage* storage = StorageOf(pTexture);
            const GLenum wanted = p->kind == Kind::Texture2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
            if (!storage || storage->GLTarget() != wanted)
                return D3DERR_INVALIDCALL;
        }
        Value value = p->slot->value;
        value.SetTexture(pTexture);
        return Store(p, value);
    }
    HRESULT GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) override
    {
        Parameter* p = Find(hParameter);
        if (!p || !ppTexture || !IsTexture(p->kind))
            return D3DERR_INVALIDCALL;
        *ppTexture = p->slot->value.texture;
        if (*ppTexture)
            (*ppTexture)->AddRef();
        return S_OK;
    }

    // ---- techniques

    D3DXHANDLE GetTechnique(UINT Index) override
    {
        return Index < techniques_.size() ? techniques_[Index].name.c_str() : nullptr;
    }
    D3DXHANDLE GetTechniqueByName(LPCSTR pName) override
    {
        // A null or unknown name gives the size of techniques_, which becomes null below.
        const std::size_t index = FindTechnique(pName);
        return index < techniques_.size() ? techniques_[index].name.c_str() : nullptr;
    }
    HRESULT GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) override
    {
        const std::size_t index = FindTechnique(hTechnique);
        if (index >= techniques_.size() || !pDesc)
            return D3DERR_INVALIDCALL;
        *pDesc = D3DXTECHNIQUE_DESC{techniques_[index].name.c_str(),
                                    static_cast<UINT>(techniques_[index].passes.size()), 0};
        return S_OK;
    }
    HRESULT ValidateTechnique(D3DXHANDLE hTechnique) override
    {
        const std::size_t index = FindTechnique(hTechnique);
        if (index >= techniques_.size())
            return D3DERR_INVALIDCALL;
        // Answers from the link results kept by Build; nothing is compiled again.
        return techniques_[index].valid ? S_OK : E_FAIL;
    }
    HRESULT FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pNextTechnique) override
    {
        if (!pNextTechnique)
            return D3DERR_INVALIDCALL;
        *pNextTechnique = nullptr;
        // Null searches from the first technique, a handle from the one after it. If 0 and 2 of
        // three are valid, the handle of 0 leads to 2, and the handle of 2 gives S_FALSE.
        std::size_t start = 0;
        if (hTechnique)
        {
            const std::size_t index = FindTechnique(hTechnique);
            if (index >= techniques_.size())
                return D3DERR_INVALIDCALL;
            start = index + 1;
        }
        for (std::size_t i = start; i < techniques_.size(); ++i)
            if (techniques_[i].valid)
            {
                *pNextTechnique = techniques_[i].name.c_str();
                return S_OK;
            }
        return S_FALSE;
    }
    HRESULT SetTechnique(D3DXHANDLE hTechnique) override
    {
        const std::size_t index = FindTechnique(hTechnique);
        // Refused between Begin and End, because pass_ indexes the passes of the current
        // technique. An invalid technique can be selected here; Begin is what refuses it.
        if (index >= techniques_.size() || begun_)
            return D3DERR_INVALIDCALL;
        current_ = index;
        return S_OK;
    }
    D3DXHANDLE GetCurrentTechnique() override
    {
        return current_ < techniques_.size() ? techniques_[current_].name.c_str() : nullptr;
    }

    // ---- parameter blocks

    HRESULT BeginParameterBlock() override
    {
        if (recording_)
            return D3DERR_INVALIDCALL;
        blocks_.emplace_back();
        // blocks_ is a list, so this pointer and the handle's characters stay in place while other
        // blocks are added or deleted.
        recording_ = &blocks_.back();
        // The serial is not reused: after block#1 and block#2, deleting the first still makes the
        // next one block#3.
        recording_->handle = "block#" + std::to_string(++blockSerial_);
        return S_OK;
    }
    D3DXHANDLE EndParameterBlock() override
    {
        if (!recording_)
            return nullptr;
        // The handle points into the stored block and is good until DeleteParameterBlock removes
        // it.
        D3DXHANDLE handle = recording_->handle.c_str();
        recording_ = nullptr;
        return handle;
    }
    HRESULT ApplyParameterBlock(D3DXHANDLE hParameterBlock) override
    {
        Block* block = FindBlock(hParameterBlock);
        if (!block || block == recording_)
            return D3DERR_INVALIDCALL;
        // Writes the slots directly and not through Store, so a replay adds nothing to a block
        // being recorded. Kinds were checked when the sets were made.
        for (const auto& [index, value] : block->sets)
            parameters_[index].slot->value = value;
        return S_OK;
    }
    HRESULT DeleteParameterBlock(D3DXHANDLE hParameterBlock) override
    {
        Block* block = FindBlock(hParameterBlock);
        // The open block cannot be deleted, since recording_ would be left dangling.
        if (!block || block == recording_)
            return D3DERR_INVALIDCALL;
        blocks_.remove_if([block](const Block& b) { return &b == block; });
        return S_OK;
    }

    // ---- drawing

    HRESULT Begin(UINT* pPasses, DWORD Flags) override
    {
        // There is a single saved_, so a second Begin before End would overwrite the caller's
        // state with the effect's own.
        if (!pPasses || begun_ || current_ >= techniques_.size() || !techniques_[current_].valid ||
            !core_->Alive())
            return D3DERR_INVALIDCALL;
        // Remembered for End, which must restore only if this Begin saved.
        saveState_ = (Flags & D3DXFX_DONOTSAVESTATE) == 0;
        if (saveState_)
            Save();
        begun_ = true;
        *pPasses = static_cast<UINT>(techniques_[current_].passes.size());
        return S_OK;
    }
    HRESULT BeginPass(UINT Pass) override
    {
        // One pass is open at a time, and Pass counts from zero: with 2 passes, 0 and 1 are
        // accepted.
        if (!begun_ || inPass_ || Pass >= techniques_[current_].passes.size())
            return D3DERR_INVALIDCALL;
        pass_ = Pass;
        inPass_ = true;
        const auto& pass = techniques_[current_].passes[pass_];
        ClearGLErrors();
        // Has to come before Commit, because glUniform calls write to the program in use.
        glUseProgram(pass.program);
        ApplyStates(pass.decl);
        Commit();
        // With the hook set, parameters changed after BeginPass reach the next draw without
        // CommitChanges. It holds this, so EndPass and the destructor have to clear it.
        core_->beforeDraw = [this] { Commit(); };
        return TakeGLError();
    }
    HRESULT CommitChanges() override
    {
        if (!inPass_)
            return D3DERR_INVALIDCALL;
        ClearGLErrors();
        Commit();
        return TakeGLError();
    }
    HRESULT EndPass() override
    {
        if (!inPass_)
            return D3DERR_INVALIDCALL;
        inPass_ = false;
        core_->beforeDraw = nullptr;
        return S_OK;
    }
    HRESULT End() override
    {
        if (!begun_)
            return D3DERR_INVALIDCALL;
        // Closes an open pass first, so the hook does not stay behind after the state is restored.
        if (inPass_)
            EndPass();
        begun_ = false;
        if (saveState_)
            Restore();
        return S_OK;
    }

    // These two only report success: no GL object is released or remade around a reset.
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    static void Describe(D3DXPARAMETER_DESC* d, D3DXPARAMETER_CLASS c, D3DXPARAMETER_TYPE t, UINT rows,
                         UINT columns)
    {
        d->Class = c;
        d->Type = t;
        d->Rows = rows;
        d->Columns = columns;
    }

    // Compares addresses over the whole list before any text, so a handle from this effect is
    // found without string compares, and a plain name works as a handle too. Null or unknown gives
    // null.
    Parameter* Find(D3DXHANDLE handle)
    {
        if (!handle)
            return nullptr;
        for (auto& p : parameters_)
            if (p.name.c_str() == handle)
                return &p;
        for (auto& p : parameters_)
            if (p.name == handle)
                return &p;
        return nullptr;
    }

    // Returns the size of techniques_ for "not found", so callers have to test the index before
    // using it.
    std::size_t FindTechnique(D3DXHANDLE handle) const
    {
        if (!handle)
            return techniques_.size();
        for (std::size_t i = 0; i < techniques_.size(); ++i)
            if (techniques_[i].name.c_str() == handle || techniques_[i].name == handle)
                return i;
        return techniques_.size();
    }

    // Build takes the result as the starting technique, so the first declared one that linked is
    // the default.
    std::size_t FirstValid() const
    {
        for (std::size_t i = 0; i < techniques_.size(); ++i)
            if (techniques_[i].valid)
                return i;
        return techniques_.size();
    }

    // Takes the handle itself or its text, such as block#2.
    Block* FindBlock(D3DXHANDLE handle)
    {
        if (!handle)
            return nullptr;
        for (auto& b : blocks_)
            if (b.handle.c_str() == handle || b.handle == handle)
                return &b;
        return nullptr;
    }

    // Stores a checked value and records it in the block being recorded.
    HRESULT Store(Parameter* p, const Value& value)
    {
        // Written at once even while a block is being recorded, so recording does not delay the
        // set. Effects sharing the slot see it at their next Commit.
        p->slot->value = value;
        // p must point into parameters_: subtracting data() gives its index, 2 for the third
        // parameter.
        if (recording_)
            recording_->sets.emplace_back(static_cast<std::size_t>(p - parameters_.data()), value);
        return S_OK;
    }

    HRESULT SetText(Parameter* p, const std::string& text)
    {
        Value value = p->slot->value;
        value.text = text;
        return Store(p, value);
    }

    // The kinds must match exactly and nothing is converted, so SetInt on a Float parameter fails.
    HRESULT SetWord(D3DXHANDLE h, Kind kind, std::uint32_t word)
    {
        Parameter* p = Find(h);
        if (!p || p->kind != kind)
            return D3DERR_INVALIDCALL;
        Value value = p->slot->value;
        value.words[0] = word;
        return Store(p, value);
    }

    // T must be 4 bytes wide, as BOOL, INT and FLOAT are.
    template <class T> HRESULT GetWord(D3DXHANDLE h, Kind kind, T* out)
    {
        Parameter* p = Find(h);
        if (!p || !out || p->kind != kind)
            return D3DERR_INVALIDCALL;
        std::memcpy(out, p->slot->value.words.data(), 4);
        return S_OK;
    }

    HRESULT MakeSamplers(const EffectSource& source)
    {
        ClearGLErrors();
        for (std::size_t i = 0; i < parameters_.size(); ++i)
        {
            const EffectParameterDecl& decl = source.parameters[i];
            if (!IsTexture(decl.kind))
                continue;
            GLuint sampler = 0;
            glGenSamplers(1, &sampler);
            if (!sampler)
                return D3DERR_OUTOFVIDEOMEMORY;
            // Stored at once, so the destructor can delete it if a later step fails.
            parameters_[i].sampler = sampler;
            // Point and Linear sample the base level only; the remaining choice also blends
            // between mipmap levels. Magnification has no mipmap modes, so mag is plain GL_LINEAR
            // there.
            const GLint min = decl.filter == SamplerFilter::Point    ? GL_NEAREST
                              : decl.filter == SamplerFilter::Linear ? GL_LINEAR
                                                                     : GL_LINEAR_MIPMAP_LINEAR;
            const GLint mag = decl.filter == SamplerFilter::Point ? GL_NEAREST : GL_LINEAR;
            const GLint wrap = decl.address == SamplerAddress::Wrap    ? GL_REPEAT
                               : decl.address == SamplerAddress::Clamp ? GL_CLAMP_TO_EDGE
                                                                       : GL_MIRRORED_REPEAT;
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap);
        }
        return TakeGLError();
    }

    static GLuint Link(GLuint vertex, GLuint fragment, std::string* log)
    {
        // A stage that failed to compile already has its message in log, so none is added.
        if (!vertex || !fragment)
            return 0;
        const GLuint program = glCreateProgram();
        if (!program)
            return 0;
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        // The linked program no longer needs the shaders. While attached they would outlive the
        // glDeleteShader calls in Build and stay until the program goes.
        glDetachShader(program, vertex);
        glDetachShader(program, fragment);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE)
        {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string message(static_cast<std::size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, message.data());
            *log += message.c_str();
            *log += "\n";
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    // Finds the uniforms the program uses and gives each texture its own unit.
    void Bind(Pass* pass)
    {
        // glUniform1i below needs this program in use. The previous one is put back at the end, so
        // creating an effect does not disturb drawing under way.
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(pass->program);
        // Units count from 0 in each program, in parameter order: texture, colour, texture gives
        // 0, -1, 1.
        GLint unit = 0;
        for (std::size_t i = 0; i < parameters_.size(); ++i)
        {
            if (!GlslType(parameters_[i].kind))
                continue;
            const GLint location = glGetUniformLocation(pass->program, parameters_[i].name.c_str());
            // A negative location means the linked program does not use the uniform, so it takes
            // no unit and Commit sends nothing for it.
            if (location < 0)
                continue;
            const bool texture = IsTexture(parameters_[i].kind);
            pass->uniforms.push_back({i, location, texture ? unit : -1});
            // The unit of a sampler uniform is kept by the program, so it is set once here and
            // Commit only binds textures to the units.
            if (texture)
                glUniform1i(location, unit++);
        }
        // The largest count over all programs, so Save covers enough units whichever technique is
        // current.
        maxUnits_ = std::max(maxUnits_, unit);
        glUseProgram(static_cast<GLuint>(previous));
    }

    // Sends every value the current pass's program uses.
    void Commit()
    {
        // Meaningful only inside a pass: BeginPass sets pass_, and SetTechnique is refused until
        // End.
        const Pass& pass = techniques_[current_].passes[pass_];
        for (const UniformBinding& u : pass.uniforms)
        {
            const Parameter& p = parameters_[u.parameter];
            const Value& v = p.slot->value;
            float f[16];
            // Copies all 16 words whatever the kind; each call below reads as many as its type
            // has.
            std::memcpy(f, v.words.data(), sizeof f);
            switch (p.kind)
            {
            case Kind::Bool:
            case Kind::Int:
                // GL lets a bool uniform be set through the integer call: zero is false, other
                // values are true.
                glUniform1i(u.location, static_cast<GLint>(v.words[0]));
                break;
            case Kind::Float:
                glUniform1fv(u.location, 1, f);
                break;
            case Kind::Float2:
                glUniform2fv(u.location, 1, f);
                break;
            case Kind::Float3:
                glUniform3fv(u.location, 1, f);
                break;
            case Kind::Float4:
                glUniform4fv(u.location, 1, f);
                break;
            // Transposed so that the GLSL mat4 equals the row-major matrix: stages write v * M.
            case Kind::Float4x4:
                glUniformMatrix4fv(u.location, 1, GL_TRUE, f);
                break;
            case Kind::Texture2D:
            case Kind::TextureCube:
            {
                // Without storage, name 0 is bound, so a texture left on the unit by an earlier
                // draw is not sampled.
                TextureStorage* storage = StorageOf(v.texture);
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(p.kind == Kind::Texture2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP,
                              storage ? storage->GLName() : 0);
                // A bound sampler object overrides the texture's own filter and wrap settings on
                // this unit.
                glBindSampler(static_cast<GLuint>(u.unit), p.sampler);
                break;
            }
            case Kind::String:
                break;
            }
        }
    }

    static void ApplyStates(const EffectPassDecl& d)
    {
        // GL starts with counter-clockwise front faces; Direct3D takes clockwise ones as front.
        glFrontFace(GL_CW);
        if (d.cull == CullMode::None)
            glDisable(GL_CULL_FACE);
        else
        {
            glEnable(GL_CULL_FACE);
            // Front faces wind clockwise, so culling counter-clockwise faces culls the back.
            glCullFace(d.cull == CullMode::CounterClockwise ? GL_BACK : GL_FRONT);
        }
        if (d.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        // Equal depth passes, so a second pass over the same geometry can draw on top of the
        // first.
        glDepthFunc(GL_LEQUAL);
        // GL writes no depth while the depth test is off, so depthWrite counts only together with
        // depthTest.
        glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
        if (d.blend == BlendMode::None)
            glDisable(GL_BLEND);
        else
        {
            glEnable(GL_BLEND);
            // Alpha gives src * a + dst * (1 - a): with a = 0.25, a quarter of the new colour and
            // three quarters of the old. The other mode adds the two.
            if (d.blend == BlendMode::Alpha)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_ONE, GL_ONE);
        }
    }

    void Save()
    {
        SavedState& s = saved_;
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        s.cull = glIsEnabled(GL_CULL_FACE);
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.blend = glIsEnabled(GL_BLEND);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
        glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        // Colour and alpha factors are read apart because the caller may have set them
        // differently, though ApplyStates sets both alike.
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
        // One entry for each unit a pass may bind; an effect without textures saves none.
        s.units.assign(static_cast<std::size_t>(maxUnits_), {});
        for (GLint unit = 0; unit < maxUnits_; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            auto& u = s.units[static_cast<std::size_t>(unit)];
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &u[0]);
            glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &u[1]);
            glGetIntegerv(GL_SAMPLER_BINDING, &u[2]);
        }
        // The loop moved the active unit, so it is put back and saving leaves the GL state as it
        // was.
        glActiveTexture(static_cast<GLenum>(s.activeTexture));
    }

    void Restore()
    {
        const SavedState& s = saved_;
        for (GLint unit = 0; unit < static_cast<GLint>(s.units.size()); ++unit)
        {
            const auto& u = s.units[static_cast<std::size_t>(unit)];
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(u[0]));
            glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(u[1]));
            glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(u[2]));
        }
        // Comes after the loop, which leaves the last unit active.
        glActiveTexture(static_cast<GLenum>(s.activeTexture));
        glUseProgram(static_cast<GLuint>(s.program));
        const auto enable = [](GLenum cap, GLboolean on)
        {
            if (on)
                glEnable(cap);
            else
                glDisable(cap);
        };
        enable(GL_CULL_FACE, s.cull);
        enable(GL_DEPTH_TEST, s.depthTest);
        enable(GL_BLEND, s.blend);
        glDepthMask(s.depthMask);
        // Modes are restored even where the capability is off, since the caller may enable it
        // later and count on its own settings.
        glCullFace(static_cast<GLenum>(s.cullFace));
        glFrontFace(static_cast<GLenum>(s.frontFace));
        glDepthFunc(static_cast<GLenum>(s.depthFunc));
        glBlendFuncSeparate(static_cast<GLenum>(s.blendSrcRgb), static_cast<GLenum>(s.blendDstRgb),
                            static_cast<GLenum>(s.blendSrcAlpha), static_cast<GLenum>(s.blendDstAlpha));
    }

    // Shared ownership keeps the core in existence for the Alive check in the destructor.
    std::shared_ptr<DeviceCore> core_;
    EffectPool* pool_;
    std::vector<Parameter> parameters_;
    std::vector<Technique> techniques_;
    std::list<Block> blocks_;
    // Points into blocks_; null while no block is open.
    Block* recording_ = nullptr;
    unsigned blockSerial_ = 0;
    std::size_t current_ = 0;
    std::size_t pass_ = 0;
    bool begun_ = false;
    // True only while begun_ is true: BeginPass requires it and End closes an open pass.
    bool inPass_ = false;
    bool saveState_ = true;
    GLint maxUnits_ = 0;
    SavedState saved_;
};

// With no out-pointer or an empty log there is nothing to give, which counts as success and makes
// no buffer.
HRESULT GiveErrors(const std::string& log, LPD3DXBUFFER* ppErrors)
{
    if (!ppErrors || log.empty())
        return S_OK;
    // The extra byte is the terminator, so a log of 10 characters gives a buffer size of 11.
    if (const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(log.size() + 1), ppErrors); FAILED(hr))
        return hr;
    std::memcpy((*ppErrors)->GetBufferPointer(), log.c_str(), log.size() + 1);
    return S_OK;
}

} // namespace

} // namespace platform

// ===================================================================== creation

HRESULT D3DXCreateEffectPool(LPD3DXEFFECTPOOL* ppPool)
{
    if (!ppPool)
        return E_POINTER;
    *ppPool = new (std::nothrow) platform::EffectPool();
    return *ppPool ? S_OK : E_OUTOFMEMORY;
}

HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude, DWORD Flags,
                         LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors)
{
    // Cleared before any check can return, so the caller may test it after every outcome.
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!ppEffect || !pDevice)
        return E_POINTER;
    *ppEffect = nullptr;
    const auto core = platform::CoreOf(pDevice);
    (void)Flags; // no creation flag changes what an effect does here
    // The cast gives null both for no pool and for a pool of another class; the check below tells
    // them apart through pPool.
    auto* pool = dynamic_cast<platform::EffectPool*>(pPool);
    if (!core || !core->Alive() || !pSrcData || pInclude || (pPool && !pool))
        return D3DERR_INVALIDCALL;
    // StageText pastes the names into #define lines, where a space or newline would change the
    // text compiled. The cast to unsigned char is needed because isalnum is undefined for negative
    // values.
    for (const D3DXMACRO* d = pDefines; d && d->Name; ++d)
        for (const char* c = d->Name; *c; ++c)
            if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
                return D3DERR_INVALIDCALL;

    platform::EffectSource source;
    std::string log;
    // The length is passed along, so the source needs no terminator.
    if (!platform::ParseEffect(std::string_view(static_cast<const char*>(pSrcData), SrcDataLen), &source,
                               &log))
    {
        platform::GiveErrors(log + "\n", ppCompilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    auto* effect = new (std::nothrow) platform::Effect(core, pool);
    if (!effect)
        return E_OUTOFMEMORY;
    const HRESULT hr = effect->Build(source, pDefines, &log);
    if (FAILED(hr))
    {
        // Gives up the creation reference, which destroys the effect and the GL objects it holds.
        // The messages survive because log is a local here.
        effect->Release();
        platform::GiveErrors(log, ppCompilationErrors);
        return hr;
    }
    effect->JoinPool();
    *ppEffect = effect;
    return S_OK;
}

HRESULT D3DXCreateEffectFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, const D3DXMACRO* pDefines,
                                  LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                  LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors)
{
    // Repeated here because several returns below do not reach D3DXCreateEffect.
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!ppEffect || !pDevice || !pSrcFile)
        return E_POINTER;
    *ppEffect = nullptr;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (const HRESULT hr =
            platform::ReadGraphicsFile(pSrcFile, &bytes, platform::kMaxEffectTextBytes, &reason);
        FAILED(hr))
    {
        // Read failures go to the debug output, and ppCompilationErrors stays null.
        OutputDebugStringA(("D3DXCreateEffectFromFile: " + reason + "\n").c_str());
        return hr == E_OUTOFMEMORY ? D3DXERR_INVALIDDATA : hr;
    }
    // data() of an empty vector may be null, which D3DXCreateEffect would answer with
    // D3DERR_INVALIDCALL; an empty file is reported as bad data instead.
    if (bytes.empty())
        return D3DXERR_INVALIDDATA;
    return D3DXCreateEffect(pDevice, bytes.data(), static_cast<UINT>(bytes.size()), pDefines, pInclude, Flags,
                            pPool, ppEffect, ppCompilationErrors);
}
