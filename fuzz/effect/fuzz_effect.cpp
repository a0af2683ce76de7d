// libFuzzer target over the effect-file parser: any text must parse into a source whose passes
// name existing stages of the right kind, or be refused with a message; never a crash.
#include "platform/graphics/effect_parser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    return 0;
}
