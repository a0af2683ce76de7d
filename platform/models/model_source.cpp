// This file contains the whole-file read of the model readers and the folder reader built on it.
#include "platform/models/model_source.h"

#include "platform/core/regular_file.h"
#include "platform/mesh/model_bounds.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform
{

bool ReadModelSource(const std::string& path, std::vector<char>& bytes, std::string& reason,
                     XLoadFailure* failure)
{
    bytes.clear();
    RegularFile file;
    XLoadFailure kind = OpenModelFile(path, file, reason);
    if (kind == XLoadFailure::None)
    {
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
                    kind = XLoadFailure::Unreadable;
                    reason = "cannot read " + path + ": " +
                             (got < 0 ? std::strerror(errno) : "the file got shorter");
                    break;
                }
                done += static_cast<std::size_t>(got);
            }
        }
        catch (const std::bad_alloc&)
        {
            kind = XLoadFailure::OutOfMemory;
            reason = "out of memory";
        }
    }
    if (kind != XLoadFailure::None)
        bytes = {};
    if (failure)
        *failure = kind;
    return kind == XLoadFailure::None;
}

ModelFileReader FolderFileReader(const std::string& folder)
{
    return [folder](const std::string& name, std::vector<char>& bytes, std::string& reason)
    {
        const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
        return ReadModelSource(absolute ? name : folder + name, bytes, reason);
    };
}

bool LoadModelWith(ModelReader reader, const std::string& path, XMesh& mesh, std::string& reason,
                   XLoadFailure* failure)
{
    mesh = XMesh{};
    std::vector<char> bytes;
    if (!ReadModelSource(path, bytes, reason, failure))
        return false;
    if (reader(bytes, FolderFileReader(ModelFolderOf(path)), mesh, reason))
        return true;
    if (failure)
        *failure = reason == "out of memory" ? XLoadFailure::OutOfMemory : XLoadFailure::Invalid;
    return false;
}

std::string ModelFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace platform
