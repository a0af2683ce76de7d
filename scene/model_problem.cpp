// This file contains the diagnosis of a failed model load. The loader's own codes settle a missing
// file; otherwise the file is probed, so that a text file named .x reads as "not a .x file" and a
// file with an X header that still fails reads as damaged.
#include "scene/model_problem.h"

#include "platform/core/file_probe.h"
#include "platform/core/text_conversion.h"

#include <array>
#include <cstring>

namespace
{
// Every X file, text, binary or compressed, begins with this magic and a version.
constexpr char kXFileMagic[] = {'x', 'o', 'f', ' '};
} // namespace

ModelProblem DiagnoseModelFailure(HRESULT hr, LPCWSTR path)
{
    if (hr == E_FILE_NOT_FOUND || hr == E_PATH_NOT_FOUND || !path || !*path)
        return ModelProblem::NotFound;
    std::array<char, sizeof(kXFileMagic)> head{};
    const std::string native = platform::WideToUtf8(path);
    std::string slashed = native;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    const platform::FileProbeResult probe = platform::ProbeFile(slashed, head);
    switch (probe.state)
    {
    case platform::FileProbe::Missing:
        return ModelProblem::NotFound;
    case platform::FileProbe::Unreadable:
        return ModelProblem::Unreadable;
    case platform::FileProbe::Readable:
        break;
    }
    if (probe.headBytes < head.size() || std::memcmp(head.data(), kXFileMagic, head.size()) != 0)
        return ModelProblem::NotXFile;
    return hr == E_ACCESSDENIED ? ModelProblem::Unreadable : ModelProblem::Damaged;
}

LPCWSTR ModelProblemText(ModelProblem problem)
{
    switch (problem)
    {
    case ModelProblem::NotFound:
        return u"file not found";
    case ModelProblem::Unreadable:
        return u"file cannot be read";
    case ModelProblem::NotXFile:
        return u"not a .x file";
    case ModelProblem::Damaged:
        return u"damaged .x file";
    case ModelProblem::None:
        break;
    }
    return u"";
}
