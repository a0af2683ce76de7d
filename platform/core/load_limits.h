// This file contains the largest files, models and images the loaders take, in one place, so that
// every reader of a model or an image applies the same bounds. Each bound is checked before the
// memory it guards is taken, and a file beyond one is refused with a reason that names what the
// file declares and the bound. platform/README.md says where each one is enforced.
#pragma once

#include <cstdint>

namespace platform
{

// A model file on disk: larger files are refused before a byte of them is read.
constexpr std::uint64_t kMaxModelFileBytes = std::uint64_t{512} << 20;
// The data of a compressed model once inflated, the same bound as a file on disk.
constexpr std::uint64_t kMaxModelInflatedBytes = kMaxModelFileBytes;
// What the merged mesh holds for each vertex and each triangle, at the sizes the readers allocate:
// positions, normals, texture coordinates and colours with their room to grow; indices, attributes
// and adjacency. A model is bounded by the memory these take (kMaxModelLoadBytes), not by a count:
// a mesh declaring more, or meshes that together would take more, are refused before their arrays
// are read or built.
constexpr std::uint64_t kModelBytesPerVertex = 64;
constexpr std::uint64_t kModelBytesPerTriangle = 32;
// What the device can draw whatever the memory: 32-bit indices name fewer than 2^32 vertices
// (0xFFFFFFFF stands for none), and the index count of one draw is a GLsizei.
constexpr std::uint64_t kMaxModelVertices = 0xFFFFFFFFu;
constexpr std::uint64_t kMaxModelTriangles = 0x7FFFFFFFu / 3;
// Parsed values (numbers, indices, strings) of one model file, whatever their templates: room for
// a largest model with its normals, texture coordinates and colours written out with own indices.
constexpr std::uint64_t kMaxModelValues = std::uint64_t{1} << 27;
// What one model's load may hold at once: its file, its buffers and decoded data URIs, the parsed
// values with what each costs beyond its bytes, the mesh arrays; also the bound of the mesh arrays
// alone, which a model's counts are judged by before anything is read or built from them.
constexpr std::uint64_t kMaxModelLoadBytes = std::uint64_t{2} << 30;
// What the loads of a chain's workers may hold together: three models at their bound. A machine
// with less memory gives them half of what it has (ChainLoadByteBound in load_budget.h).
constexpr std::uint64_t kMaxChainLoadBytes = std::uint64_t{6} << 30;

// The steps of work one model's load may take: a step is about the work of reading one vertex or
// one face corner into the mesh (about ten nanoseconds here), and dearer work counts as several (a
// node placed, a material with the texture and effect files looked for on its behalf). The step
// bound ends any load within a few seconds here, far inside 20; the largest grid the memory bound
// allows (33,554,432 triangles) spends under three quarters of it.
constexpr std::uint64_t kMaxLoadSteps = std::uint64_t{1} << 28;
// Steps a material of a model counts: the scene looks for its texture and effect files on disk and
// makes a record for it on the device's thread, some microseconds each.
constexpr std::uint64_t kMaterialLoadSteps = 1024;

// An image or effect file on disk.
constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{1} << 30;
// Texels of a texture's top level, all faces of a cube counted, 32 bits each: a larger image is
// drawn scaled down to fit, by whole mip levels where its file has them, else halved by a box filter.
constexpr std::uint64_t kMaxTextureTexels = std::uint64_t{1} << 25;
// Width or height of an image, in texels; a texture wider or taller than the device's own maximum
// is scaled down as one beyond the texel bound is.
constexpr std::uint32_t kMaxTextureExtent = 16384;
// What an image may take once decoded, before it is scaled down to a texture: 32 bits a texel, all
// faces (for a DDS file the levels it keeps, for a JPEG the scale it decodes at), with the first
// half made beside it when it is scaled. An image whose header declares more is refused from its
// header, before it is decoded.
constexpr std::uint64_t kMaxDecodedImageBytes = std::uint64_t{512} << 20;

} // namespace platform
