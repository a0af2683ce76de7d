// This file contains the whole-file read of the model readers and the folder reader built on it.
#include "platform/models/model_source.h"

#include "platform/core/regular_file.h"
#include "platform/mesh/model_bounds.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform
{

bool ReadModelSource(const std::string& path, std::vector<char>& bytes, Failure& failure)
{
    bytes.clear();
    RegularFile file;
    if (!OpenModelFile(path, file, failure))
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

ModelFileReader FolderFileReader(const std::string& folder)
{
    return [folder](const std::string& name, std::vector<char>& bytes, Failure& failure)
    {
        const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
        return ReadModelSource(absolute ? name : folder + name, bytes, failure);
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
