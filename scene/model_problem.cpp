// This file contains the words of a failed model load. They come from the kind the loader found,
// never from the file's bytes: the format is named where the file is one of its format that is
// damaged, and a bound's reason already says what the file declares and what the limit is. A
// missing file is told by a look at its path, since a load that found nothing may be old news.
#include "scene/model_problem.h"

#include "book/carousel.h"

#include "platform/core/text_conversion.h"

#include <filesystem>
#include <system_error>

namespace
{

std::u16string DamagedText(platform::ModelFileFormat format)
{
    switch (format)
    {
    case platform::ModelFileFormat::Gltf:
        return u"damaged glTF file";
    case platform::ModelFileFormat::Obj:
        return u"damaged OBJ file";
    case platform::ModelFileFormat::X:
        break;
    }
    return u"damaged .x file";
}

} // namespace

std::u16string ModelProblemText(const ModelProblem& problem)
{
    switch (problem.kind)
    {
    case platform::FailureKind::NotFound:
        return u"file not found";
    case platform::FailureKind::Unreadable:
        return u"file cannot be read";
    case platform::FailureKind::WrongFormat:
        return u"not a model file";
    case platform::FailureKind::Damaged:
        return DamagedText(problem.format);
    case platform::FailureKind::TooLarge:
        return u"too large: " + platform::Utf8ToWide(problem.reason);
    case platform::FailureKind::OutOfMemory:
        return u"out of memory";
    case platform::FailureKind::None:
    case platform::FailureKind::Busy:
    case platform::FailureKind::WriteFailed:
    case platform::FailureKind::Cancelled:
        // No load ends so that the user sees: a model file is only read, and a stopped load is dropped.
        break;
    }
    return u"";
}

bool IsMissingModelFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::status(std::filesystem::path(path), error).type() ==
           std::filesystem::file_type::not_found;
}

bool FrontModelFileIsMissing()
{
    if (!g_pCarousel || !g_pCarousel->m_pBook || g_nCurrent < 0 || g_nCurrent >= g_nObjects ||
        g_ChainPending[g_nCurrent] || !g_ChainProblems[g_nCurrent] ||
        g_ChainRefs[g_nCurrent] != g_pCarousel->GetRef())
        return false;
    return IsMissingModelFile(g_pCarousel->GetPath());
}
