// This file contains the whole-file read of the model readers and the folder reader built on it.
#include "platform/models/model_source.h"

#include "platform/core/load_budget.h"
#include "platform/core/regular_file.h"
#include "platform/mesh/model_bounds.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform
{

bool ReadModelSource(const std::string& path, std::vector<char>& bytes, Failure& failure)
{
    bytes.clear();
    RegularFile file;
    if (!OpenModelFile(path, file, failure))
        return false;
    // Held until the load ends: the bytes go to a reader that keeps them while it reads.
    if (!ReserveLoadBytes(file.Size(), "model files", failure))
        return false;
    try
    {
        bytes.resize(static_cast<std::size_t>(file.Size()));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t got = ::read(file.Descriptor(), bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                failure = {FailureKind::Unreadable,
                           "cannot read " + path + ": " +
                               (got < 0 ? std::strerror(errno) : "the file got shorter")};
                bytes = {};
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }
    catch (const std::bad_alloc&)
    {
        failure = {FailureKind::OutOfMemory, "out of memory"};
    }
    bytes = {};
    return false;
}

std::string ModelNeighbourhoodOf(const std::string& folder)
{
    std::error_code error;
    std::filesystem::path native = folder.empty() ? std::string(".") : folder;
    native = std::filesystem::weakly_canonical(std::filesystem::absolute(native, error), error);
    if (error)
        return {};
    if (!native.has_filename())
        native = native.parent_path();
    return native.parent_path().string();
}

bool InModelNeighbourhood(const std::string& neighbourhood, const std::string& path)
{
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error || neighbourhood.empty())
        return false;
    const std::filesystem::path inside = target.lexically_relative(neighbourhood);
    return !inside.empty() && *inside.begin() != "..";
}

ModelFileReader FolderFileReader(const std::string& folder)
{
    return [folder, neighbourhood = ModelNeighbourhoodOf(folder)](const std::string& name,
                                                                  std::vector<char>& bytes, Failure& failure)
    {
        std::string native = name;
        std::replace(native.begin(), native.end(), '\\', '/');
        const std::string path = !native.empty() && native[0] == '/' ? native : folder + native;
        if (!InModelNeighbourhood(neighbourhood, path))
        {
            bytes.clear();
            failure = {FailureKind::Unreadable,
                       name + " lies outside the model's folder and the folder that holds it"};
            return false;
        }
        return ReadModelSource(path, bytes, failure);
    };
}

bool LoadModelWith(ModelReader reader, const std::string& path, XMesh& mesh, Failure& failure)
{
    mesh = XMesh{};
    std::vector<char> bytes;
    return ReadModelSource(path, bytes, failure) &&
           reader(bytes, FolderFileReader(ModelFolderOf(path)), mesh, failure);
}

std::string ModelFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace platform
