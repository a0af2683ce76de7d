// This file contains where a glTF model's buffers and embedded images come from, taken out of its
// JSON before tinygltf parses it: the container of a .glb split, every buffer's file, data URI or
// binary chunk recorded and replaced by a one-byte stand-in, and every image data URI by a name
// no file can have. The reader then fills the buffers itself: each file once however many buffers
// name it, each data URI decoded once from the model's own bytes, each reserved on the load's
// budget first; files and the binary chunk are read in place. A failure gives its kind and reason
// and leaves the buffers found so far.
#pragma once

#include "platform/core/failure.h"
#include "platform/core/load_budget.h"
#include "platform/models/gltf_library.h"
#include "platform/models/model_source.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

struct GltfBufferSource
{
    enum class Kind : std::uint8_t
    {
        File,        // `name`, relative to the model's folder
        DataUri,     // `base64`, inside the model's JSON
        BinaryChunk, // the .glb's binary chunk
    };
    Kind kind = Kind::File;
    std::string name;
    std::string_view base64;
    std::uint64_t decodedBytes = 0; // of the data URI
    std::uint64_t byteLength = 0;
};

struct GltfImageSource
{
    std::uint32_t image = 0; // the index of the image in the file's list
    std::string mediaType;
    std::string_view base64;
    std::uint64_t decodedBytes = 0;
};

// A glTF model's JSON as tinygltf is given it, with what was taken out of it. The views point
// into the model's bytes, which must stay while it is used.
struct GltfSources
{
    std::string json;
    std::span<const unsigned char> binaryChunk; // empty for a .gltf or a .glb without one
    std::vector<GltfBufferSource> buffers;      // by buffer index
    std::vector<GltfImageSource> images;        // the images held as data URIs
    // The memory tinygltf's parse of `json` takes, near enough (its values, their members and
    // strings, the model's copies of them), reserved before the parse.
    std::uint64_t parseBytes = 0;
};

// Reads the model's bytes (JSON, or a .glb told by its first bytes) into `sources`. False with a
// Damaged failure for a .glb whose chunks do not fit, JSON cut short or unbalanced, and buffers
// without a whole byte length, with a uri that is no text or given twice, or with a data URI that
// is not base64.
bool TakeGltfSources(std::span<const char> bytes, bool binary, GltfSources& sources, Failure& failure);

// The bytes of a model's buffers, by buffer index, where they lie: in the .glb's binary chunk, in a
// mapped .bin file, or decoded from a data URI; with what holds them.
struct GltfBuffers
{
    std::vector<std::span<const unsigned char>> bytes; // by buffer index
    std::vector<ModelBytes> files;                     // each buffer file once
    std::vector<std::unique_ptr<unsigned char[]>> decoded;
};

// Finds the buffers of the model tinygltf parsed from `sources.json` and fills its data-URI images:
// each file read once through `files` (mapped, however many buffers name it), each data URI decoded
// once, the binary chunk read in place, every decoded byte reserved in `held` before its memory is
// taken. False with the failure of a read (its kind), a TooLarge one from the budget, or Damaged for
// a buffer whose bytes are fewer or more than it declares.
bool FillGltfSources(const GltfSources& sources, const ModelFileReader& files, tinygltf::Model& model,
                     GltfBuffers& buffers, LoadReservation& held, Failure& failure);

} // namespace platform
