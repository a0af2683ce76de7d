// libFuzzer target over effect files through parsing and parameter binding: any text must be
// refused with a message, or parse into a source whose passes name existing stages of the right
// kind; a source that parses is then created as an effect on a device in a hidden GL context of
// SDL's offscreen driver, in a pool shared with an effect of the same parameters, and bound as a
// model's material binds it: the first valid technique, a parameter block recording a value of
// every size for every parameter, the block applied and every pass begun and ended. Never a crash,
// a leak or a sanitizer report.
#include "fuzz/fuzz_defaults.h"
#include "platform/graphics/d3dx_effect.h"
#include "platform/graphics/effect_parser.h"
#include "platform/graphics/gl_device.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

// One hidden window, context and device for the whole run; null when the host has no GL.
IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* device = []() -> IDirect3DDevice9*
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return nullptr;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_Window* window = SDL_CreateWindow("fuzz", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window || !SDL_GL_CreateContext(window))
            return nullptr;
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 16;
        params.BackBufferHeight = 16;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        IDirect3DDevice9* made = nullptr;
        return SUCCEEDED(platform::CreateDeviceOnCurrentContext(params, &made)) ? made : nullptr;
    }();
    return device;
}

// Sets every parameter, inside a parameter block, with values of no bytes, of one word, of the
// parameter's size and beyond it, as material defaults of any size would.
void Bind(ID3DXEffect* effect)
{
    D3DXHANDLE technique = nullptr;
    if (SUCCEEDED(effect->FindNextValidTechnique(nullptr, &technique)))
        effect->SetTechnique(technique);
    static const float kValues[32] = {1.0f, -2.0f, 0.5f, 3.0e38f, -0.0f, 7.0f, 1.0e-30f, 2.0f};
    effect->BeginParameterBlock();
    D3DXEFFECT_DESC description{};
    effect->GetDesc(&description);
    for (UINT i = 0; i < description.Parameters; ++i)
    {
        const D3DXHANDLE parameter = effect->GetParameter(nullptr, i);
        D3DXPARAMETER_DESC desc{};
        if (FAILED(effect->GetParameterDesc(parameter, &desc)))
            continue;
        const D3DXHANDLE byName = effect->GetParameterByName(nullptr, desc.Name);
        if (desc.Type == D3DXPT_STRING)
            effect->SetValue(byName, "text", 5);
        else if (desc.Type == D3DXPT_BOOL || desc.Type == D3DXPT_INT || desc.Type == D3DXPT_FLOAT)
            for (UINT bytes : {0u, 4u, desc.Bytes, desc.Bytes + 4})
                effect->SetValue(byName, kValues, std::min<UINT>(bytes, sizeof kValues));
        else
            effect->SetTexture(byName, nullptr);
    }
    const D3DXHANDLE block = effect->EndParameterBlock();
    effect->ApplyParameterBlock(block);
    UINT passes = 0;
    if (SUCCEEDED(effect->Begin(&passes, 0)))
    {
        for (UINT p = 0; p < passes && p < 8; ++p)
            if (SUCCEEDED(effect->BeginPass(p)))
                effect->EndPass();
        effect->End();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::AddDefaultFlags(argc, argv, std::size_t{1} << 16, VIVERUZI_FUZZ_DICTIONARY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::EffectSource source;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!platform::ParseEffect(text, &source, &error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    for (const auto& technique : source.techniques)
        for (const auto& pass : technique.passes)
        {
            const platform::EffectStageDecl* vertex = source.FindStage(pass.vertex);
            const platform::EffectStageDecl* fragment = source.FindStage(pass.fragment);
            if (!vertex || !vertex->vertex || !fragment || fragment->vertex)
                std::abort();
        }
    IDirect3DDevice9* device = Device();
    if (!device)
        return 0;
    ID3DXEffectPool* pool = nullptr;
    if (FAILED(D3DXCreateEffectPool(&pool)))
        return 0;
    // Two effects in one pool, so shared parameters meet their twins.
    ID3DXEffect* effects[2] = {};
    for (ID3DXEffect*& effect : effects)
    {
        ID3DXBuffer* errors = nullptr;
        if (SUCCEEDED(D3DXCreateEffect(device, data, static_cast<UINT>(size), nullptr, nullptr, 0, pool,
                                       &effect, &errors)))
            Bind(effect);
        if (errors)
            errors->Release();
    }
    for (ID3DXEffect* effect : effects)
        if (effect)
            effect->Release();
    pool->Release();
    return 0;
}
