// This file contains how the readers of glTF and OBJ models reach their files: the whole-file read
// that every model, buffer and material file goes through (only regular files, opened so that a
// FIFO or a device cannot block, and no larger than a model file may be, mapped rather than copied)
// and the folder of a model path. A failed read leaves no bytes and gives its kind and reason.
#pragma once

#include "platform/core/failure.h"
#include "platform/mesh/xmesh.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform
{

// The bytes of a model file as a reader takes them: the file mapped read-only, so that its bytes
// are read once, straight from the page cache, or bytes held in memory (a model given in memory).
// Moving it moves the mapping; it goes with the last owner.
class ModelBytes
{
public:
    ModelBytes() = default;
    explicit ModelBytes(std::vector<char> held) : held_(std::move(held)) {}
    ~ModelBytes();
    ModelBytes(ModelBytes&& other) noexcept;
    ModelBytes& operator=(ModelBytes&& other) noexcept;
    ModelBytes(const ModelBytes&) = delete;
    ModelBytes& operator=(const ModelBytes&) = delete;

    const char* data() const { return mapped_ ? mapped_ : held_.data(); }
    std::size_t size() const { return mapped_ ? mappedSize_ : held_.size(); }
    bool empty() const { return size() == 0; }
    operator std::span<const char>() const { return {data(), size()}; }

private:
    friend bool ReadModelSource(const std::string& path, ModelBytes& bytes, Failure& failure);
    void Unmap();

    const char* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::vector<char> held_;
};

// Reads the whole file at `path` (UTF-8, '/' or '\' separators), its size reserved on the load's
// budget first (core/load_budget.h) until the load ends. False with `bytes` empty and the
// failure: as OpenModelFile gives it (model_bounds.h: nothing there, not a regular file, empty,
// larger than kMaxModelFileBytes before a byte is read), the budget's TooLarge, Unreadable for a
// file that cannot be mapped.
bool ReadModelSource(const std::string& path, ModelBytes& bytes, Failure& failure);

// Hands the memory of the pages of `bytes` back to the system when they lie in a file that
// ReadModelSource mapped and that is still mapped; the bytes stay readable (read
// again from the page cache). Anything else is left alone. For a reader that has read a large
// part of a file it will not need again, so that the file and the mesh made from it are not held
// whole at once.
void ReleaseReadPages(std::span<const unsigned char> bytes);

// The files a model names beside itself (buffers, material libraries), read by a name relative to
// the model's folder. A reader given none (an in-memory model) refuses every such name.
using ModelFileReader = std::function<bool(const std::string& name, ModelBytes& bytes, Failure& failure)>;

// A reader of the files in `folder` (ending in '/' or empty for the current folder) through
// ReadModelSource, names relative to it or absolute. Only files of the model's neighbourhood are
// read: what lies under the folder that holds `folder` (so the model's folder and a `textures`
// folder beside it), symbolic links followed; any other name is refused as Unreadable.
ModelFileReader FolderFileReader(const std::string& folder);

// The folder a model in `folder` may read its files from: the one that holds `folder`, made
// absolute with its links followed; empty when it cannot be told.
std::string ModelNeighbourhoodOf(const std::string& folder);
// Whether `path` lies under `neighbourhood` (ModelNeighbourhoodOf), its links followed.
bool InModelNeighbourhood(const std::string& neighbourhood, const std::string& path);

// A reader of one model format: the model's bytes, the files it names, the mesh and the failure.
using ModelReader = bool (*)(std::span<const char> bytes, const ModelFileReader& files, XMesh& mesh,
                             Failure& failure);

// Reads the file at `path` as ReadModelSource does and gives it to `reader`, with the files it names
// read from the file's folder. False with the failure of the read or of the reader, `mesh` empty.
bool LoadModelWith(ModelReader reader, const std::string& path, XMesh& mesh, Failure& failure);

// The part of `path` up to and including its last '/' or '\'; empty when it has none.
std::string ModelFolderOf(const std::string& path);

} // namespace platform
