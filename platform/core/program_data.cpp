// This file contains the look-up of the program's data and the first-run copy of the sample
// collection. Every file-system call reports through std::error_code; none throws, and a failed
// copy leaves the files it had written and nothing else changed.
#include "platform/core/program_data.h"

#include <array>
#include <system_error>
#include <unistd.h>

namespace platform
{
namespace
{
// Where an installed program keeps its data, relative to the executable's folder.
constexpr std::string_view kInstalledData = "../share/viveruzi";
// The generated sample collection of a build tree, relative to the executable's folder.
constexpr std::string_view kBuildTreeMedia = "../media";

bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}
} // namespace

std::filesystem::path ExecutableFolder()
{
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
    {
        return {};
    }
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length))).parent_path();
}

std::vector<std::filesystem::path> ProgramDataPlaces()
{
    const std::filesystem::path exeFolder = ExecutableFolder();
    if (exeFolder.empty())
    {
        return {};
    }
    const std::filesystem::path installed = exeFolder / kInstalledData;
    return {exeFolder, (exeFolder / kBuildTreeMedia).lexically_normal(), installed.lexically_normal(),
            (installed / "media").lexically_normal()};
}

std::optional<std::filesystem::path> FindProgramData(std::string_view relative)
{
    for (const std::filesystem::path& base : ProgramDataPlaces())
    {
        std::filesystem::path candidate = base / relative;
        if (Exists(candidate))
        {
            return candidate.lexically_normal();
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindSampleCollection()
{
    // The cube map stands for the whole collection: every build of it writes the Lobby folder.
    std::optional<std::filesystem::path> cube = FindProgramData("Lobby/lobbycube.dds");
    if (!cube)
    {
        return std::nullopt;
    }
    return cube->parent_path().parent_path();
}

bool InstallSampleCollection(const std::filesystem::path& programFolder)
{
    std::error_code error;
    if (std::filesystem::exists(programFolder, error) || error)
    {
        return false;
    }
    const std::optional<std::filesystem::path> collection = FindSampleCollection();
    if (!collection)
    {
        return false;
    }
    std::filesystem::create_directories(programFolder, error);
    if (error)
    {
        return false;
    }
    std::filesystem::copy(
        *collection, programFolder,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing, error);
    return !error;
}
bool RestoreSampleFile(const std::filesystem::path& programFolder, std::string_view relative)
{
    const std::filesystem::path target = programFolder / relative;
    if (Exists(target))
    {
        return true;
    }
    const std::optional<std::filesystem::path> source = FindProgramData(relative);
    if (!source)
    {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
    {
        return false;
    }
    std::filesystem::copy_file(*source, target, std::filesystem::copy_options::skip_existing, error);
    return !error && Exists(target);
}

} // namespace platform
