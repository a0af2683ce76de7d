// This file contains the whole-file read of the model readers (a read-only mapping, handed back page
// by page when a reader asks) and the folder reader built on it.
#include "platform/models/model_source.h"

#include "platform/core/load_budget.h"
#include "platform/core/regular_file.h"
#include "platform/mesh/model_bounds.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace platform
{

namespace
{

// The files ReadModelSource mapped and still mapped, whichever thread holds them: the only pages
// ReleaseReadPages may hand back, since the same advice on other memory would drop its contents.
struct MappedFiles
{
    std::mutex lock;
    // Views, not owners: an entry goes in just after its mapping is made and comes out just before
    // it is unmapped, both under `lock`.
    std::vector<std::span<const char>> files;
};

MappedFiles& TheMappedFiles()
{
    static MappedFiles mapped;
    return mapped;
}

} // namespace

ModelBytes::~ModelBytes()
{
    Unmap();
}

// The source is left null, so its destructor unmaps nothing. The list of mapped files needs no
// change, because the address stays the same.
ModelBytes::ModelBytes(ModelBytes&& other) noexcept
    : mapped_(std::exchange(other.mapped_, nullptr)), mappedSize_(std::exchange(other.mappedSize_, 0)),
      held_(std::move(other.held_))
{
}

ModelBytes& ModelBytes::operator=(ModelBytes&& other) noexcept
{
    // Without this test, a self-assignment would unmap the very bytes it is meant to keep.
    if (this != &other)
    {
        Unmap();
        mapped_ = std::exchange(other.mapped_, nullptr);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
        held_ = std::move(other.held_);
    }
    return *this;
}

void ModelBytes::Unmap()
{
    if (!mapped_)
        return;
    {
        MappedFiles& mapped = TheMappedFiles();
        const std::lock_guard<std::mutex> hold(mapped.lock);
        // The start address is enough to find the entry, since two live mappings cannot share one.
        std::erase_if(mapped.files, [this](std::span<const char> file) { return file.data() == mapped_; });
        // Unmapped while held, so that no hand-back reaches what the address space puts there next.
        ::munmap(const_cast<char*>(mapped_), mappedSize_);
    }
    mapped_ = nullptr;
    mappedSize_ = 0;
}

bool ReadModelSource(const std::string& path, ModelBytes& bytes, Failure& failure)
{
    // Drops what the caller's object held before, so every failure below leaves it empty.
    bytes = ModelBytes();
    RegularFile file;
    if (!OpenModelFile(path, file, failure))
        return false;
    // Held until the load ends: the bytes go to a reader that keeps them while it reads.
    if (!ReserveLoadBytes(file.Size(), "model files", failure))
        return false;
    const auto size = static_cast<std::size_t>(file.Size());
    // The mapping does not depend on the descriptor staying open, so `file` may go at return. A
    // length of zero is refused by mmap and ends as Unreadable.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Descriptor(), 0);
    if (mapped == MAP_FAILED)
    {
        failure = {FailureKind::Unreadable, "cannot read " + path + ": " + std::strerror(errno)};
        return false;
    }
    // Growing the list can throw while nothing owns the mapping yet, so the handler has to unmap
    // it itself.
    try
    {
        MappedFiles& files = TheMappedFiles();
        const std::lock_guard<std::mutex> hold(files.lock);
        files.files.emplace_back(static_cast<const char*>(mapped), size);
    }
    catch (const std::bad_alloc&)
    {
        ::munmap(mapped, size);
        failure = {FailureKind::OutOfMemory, "out of memory"};
        return false;
    }
    bytes.mapped_ = static_cast<const char*>(mapped);
    bytes.mappedSize_ = size;
    return true;
}

void ReleaseReadPages(std::span<const unsigned char> bytes)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t end = begin + bytes.size();
    MappedFiles& mapped = TheMappedFiles();
    const std::lock_guard<std::mutex> hold(mapped.lock);
    for (std::span<const char> file : mapped.files)
    {
        const auto fileBegin = reinterpret_cast<std::uintptr_t>(file.data());
        // The range must lie wholly within one mapped file. Bytes from elsewhere, such as a
        // decoded data URI, match no entry and are left alone.
        if (begin < fileBegin || end > fileBegin + file.size())
            continue;
        // Only whole pages inside the range: its neighbours may still be read.
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        // The start rounds up and the end rounds down. With 4096-byte pages, offsets 5000 to 13000
        // give 8192 to 12288, one page; 5000 to 8000 give 8192 and 4096, so nothing is handed
        // back.
        const std::uintptr_t first = (begin + page - 1) / page * page, last = end / page * page;
        if (first < last)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        return;
    }
}

// Gives the parent of the model's folder, with links resolved: "/a/models/ship/" gives "/a/models"
// if no links are involved. An empty result means failure, and InModelNeighbourhood then refuses
// every path.
std::string ModelNeighbourhoodOf(const std::string& folder)
{
    std::error_code error;
    std::filesystem::path native = folder.empty() ? std::string(".") : folder;
    native = std::filesystem::weakly_canonical(std::filesystem::absolute(native, error), error);
    if (error)
        return {};
    // With a trailing slash the last component is empty, and parent_path would strip only the
    // slash, giving the folder itself instead of its parent.
    if (!native.has_filename())
        native = native.parent_path();
    return native.parent_path().string();
}

bool InModelNeighbourhood(const std::string& neighbourhood, const std::string& path)
{
    std::error_code error;
    // Resolved before the comparison, so ".." steps and existing links count by where they lead.
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error || neighbourhood.empty())
        return false;
    // Compares whole components: against "/a/models", "/a/models/tex/x.png" gives "tex/x.png" and
    // passes, while "/a/models2/x.png" gives "../models2/x.png" and is refused.
    const std::filesystem::path inside = target.lexically_relative(neighbourhood);
    return !inside.empty() && *inside.begin() != "..";
}

ModelFileReader FolderFileReader(const std::string& folder)
{
    // Both strings are captured by value, so the reader can outlive the caller's `folder`, and the
    // neighbourhood is worked out once for all its reads.
    return [folder, neighbourhood = ModelNeighbourhoodOf(folder)](const std::string& name, ModelBytes& bytes,
                                                                  Failure& failure)
    {
        std::string native = name;
        std::replace(native.begin(), native.end(), '\\', '/');
        // Plain joining, so a non-empty `folder` must end in a slash, as ModelFolderOf leaves it.
        // An absolute name skips the folder but still has to pass the check below.
        const std::string path = !native.empty() && native[0] == '/' ? native : folder + native;
        if (!InModelNeighbourhood(neighbourhood, path))
        {
            bytes = ModelBytes();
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
    ModelBytes bytes;
    // The reader runs only if the read succeeded. `bytes` is unmapped on return, so nothing put in
    // `mesh` may point into it.
    return ReadModelSource(path, bytes, failure) &&
           reader(bytes, FolderFileReader(ModelFolderOf(path)), mesh, failure);
}

std::string ModelFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    // Keeps the slash: "a/b.obj" gives "a/". A bare "b.obj" gives an empty string, which
    // ModelNeighbourhoodOf takes as the current directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace platform
