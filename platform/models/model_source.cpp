// This file contains the whole-file read of the model readers, the folder reader built on it and
// the size check of a merged mesh.
#include "platform/models/model_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

bool ReadModelSource(const std::string& path, std::vector<char>& bytes, std::string& reason,
                     XLoadFailure* failure)
{
    bytes.clear();
    XLoadFailure kind = XLoadFailure::None;
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info
    {
    };
    if (fd < 0)
    {
        kind = errno == ENOENT || errno == ENOTDIR ? XLoadFailure::NotFound : XLoadFailure::Unreadable;
        reason = "cannot open " + path + ": " + std::strerror(errno);
    }
    else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        kind = XLoadFailure::Unreadable;
        reason = "not a regular file: " + path;
    }
    else if (info.st_size == 0)
    {
        kind = XLoadFailure::Invalid;
        reason = "the file is empty: " + path;
    }
    else if (static_cast<std::uint64_t>(info.st_size) > kMaxInterchangeFileBytes)
    {
        kind = XLoadFailure::Invalid;
        reason = "the file is larger than " + std::to_string(kMaxInterchangeFileBytes >> 20) + " MiB: " + path;
    }
    else
    {
        try
        {
            bytes.resize(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            while (done < bytes.size())
            {
                const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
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
    if (fd >= 0)
        ::close(fd);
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

bool CheckModelSize(std::uint64_t vertices, std::uint64_t triangles, std::string& reason)
{
    if (vertices > kMaxInterchangeVertices)
        reason = "the model has " + std::to_string(vertices) + " vertices, more than the " +
                 std::to_string(kMaxInterchangeVertices) + " this program takes";
    else if (triangles > kMaxInterchangeTriangles)
        reason = "the model has " + std::to_string(triangles) + " triangles, more than the " +
                 std::to_string(kMaxInterchangeTriangles) + " this program takes";
    else
        return true;
    return false;
}

} // namespace platform
