// This file contains the glTF 2.0 reader. tinygltf parses the JSON and the binary container and
// fetches buffers through the reader's own file access; everything it hands over (accessors, views,
// node links) is checked here against what the buffers hold before it is used.
//
// Index:
//   [SECTION] Accessors
//   [SECTION] Transforms
//   [SECTION] Materials
//   [SECTION] Scene
//   [SECTION] Entry points
#include "platform/models/gltf_reader.h"

#include "platform/core/debug_output.h"
#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/mesh/mesh_assembly.h"
#include "platform/mesh/model_bounds.h"
#include "platform/mesh/xmesh_geometry.h"
#include "platform/models/gltf_json_nesting.h"
#include "platform/models/gltf_library.h"
#include "platform/models/gltf_sources.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace platform
{
namespace
{

struct GltfError
{
    Failure failure;
};

[[noreturn]] void Fail(Failure failure)
{
    throw GltfError{std::move(failure)};
}

[[noreturn]] void Fail(std::string reason)
{
    Fail({FailureKind::Damaged, std::move(reason)});
}

//-----------------------------------------------------------------------------
// [SECTION] Accessors
//-----------------------------------------------------------------------------

std::uint32_t ComponentBytes(int componentType)
{
    // Zero marks a component type the reader does not take, doubles among them. ReadFloats tests
    // for it before it multiplies or strides by the size.
    switch (componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// One component as a float; normalised integers map to [0, 1] or [-1, 1].
float ComponentValue(const unsigned char* at, int componentType, bool normalized)
{
    switch (componentType)
    {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
    {
        float f;
        // Copied rather than read through a cast pointer, because byte offsets come from the file
        // and need not be aligned for a float. The wider integers below are read the same way.
        std::memcpy(&f, at, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? static_cast<float>(*at) / 255.0f : static_cast<float>(*at);
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    {
        const auto v = static_cast<float>(static_cast<signed char>(*at));
        // Signed types have one more negative value than positive: -128 / 127 is about -1.008, so
        // it is raised to -1. The 16-bit case does the same with -32768.
        return normalized ? std::fmax(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return normalized ? static_cast<float>(v) / 65535.0f : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    {
        std::int16_t v;
        std::memcpy(&v, at, 2);
        return normalized ? std::fmax(static_cast<float>(v) / 32767.0f, -1.0f) : static_cast<float>(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    {
        std::uint32_t v;
        std::memcpy(&v, at, 4);
        return static_cast<float>(v);
    }
    default:
        return 0.0f;
    }
}

// Widens an unsigned index to 32 bits. It does no range check of its own: the callers first make
// sure the bytes lie inside the view, then compare the result with the number of elements.
std::uint32_t IndexValue(const unsigned char* at, int componentType)
{
    if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
        return *at;
    if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
    {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// The bytes of buffer view `index`, checked against its buffer.
std::span<const unsigned char> ViewBytes(const tinygltf::Model& model, int index, std::size_t& stride)
{
    // The index is tested for negative before the cast, since -1 cast to size_t would become a
    // huge number and the message would no longer show what the file says.
    if (index < 0 || static_cast<std::size_t>(index) >= model.bufferViews.size())
        Fail("a buffer view " + std::to_string(index) + " is named that the file does not have");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(index)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
        Fail("buffer view " + std::to_string(index) + " names a buffer the file does not have");
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    // The offset is compared first so that the subtraction cannot wrap. Adding offset and length
    // instead could overflow and let a huge length through.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        Fail("buffer view " + std::to_string(index) + " reaches past the end of its buffer");
    // Zero means the view declares no stride. The callers that honour strides then take the
    // element size, that is, tightly packed elements.
    stride = view.byteStride;
    return {data.data() + view.byteOffset, view.byteLength};
}

// Where the elements of an accessor lie in a view: checked so that every element is inside it.
const unsigned char* ElementsIn(std::span<const unsigned char> bytes, std::uint64_t offset,
                                std::uint64_t stride, std::uint64_t elementBytes, std::uint64_t count,
                                const char* what)
{
    // An empty accessor touches no bytes, so its offset does not matter. Returning here also keeps
    // count - 1 below from wrapping.
    if (count == 0)
        return bytes.data();
    // The last element needs its own bytes but no padding after it: 3 elements of 12 bytes at
    // stride 16 need 2 * 16 + 12 = 44 bytes, not 48. The division comes before the product so that
    // a huge count is refused before (count - 1) * stride could overflow. The stride must not be
    // zero; callers pass the element size when the view has none.
    if (offset > bytes.size() || (count - 1) > (bytes.size() - offset) / stride ||
        (count - 1) * stride + elementBytes > bytes.size() - offset)
        Fail(std::string(what) + " reaches past the end of its buffer view");
    return bytes.data() + offset;
}

// Refuses negative indices too, so a caller with an optional accessor must test for -1 before it
// asks. The reference points into the model and holds as long as the model is left unchanged.
const tinygltf::Accessor& AccessorAt(const tinygltf::Model& model, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
        Fail("an accessor " + std::to_string(index) + " is named that the file does not have");
    return model.accessors[static_cast<std::size_t>(index)];
}

// The accessor's `count` elements as `components` floats each (sparse substitutions applied).
std::vector<float> ReadFloats(const tinygltf::Model& model, int index, int type, std::uint32_t components,
                              std::uint64_t count)
{
    // Reads in two passes over one array: the buffer view first, if there is one, then the sparse
    // replacements on top. Both go through readInto, so conversion and normalisation are the same
    // for both.
    const tinygltf::Accessor& accessor = AccessorAt(model, index);
    // Tested before the array is allocated, so normals and texture coordinates cannot ask for more
    // memory than the position count, which Plan has already held against the limits.
    if (accessor.count != count)
        Fail("accessor " + std::to_string(index) + " has " + std::to_string(accessor.count) +
             " elements where the primitive has " + std::to_string(count) + " vertices");
    const std::uint32_t componentBytes = ComponentBytes(accessor.componentType);
    // `type` and `components` must agree, as in VEC3 with 3: the type is what is compared with the
    // file, the components are what is read. The zero test catches component types that
    // ComponentBytes does not know.
    if (accessor.type != type || componentBytes == 0 || accessor.componentType == TINYGLTF_COMPONENT_TYPE_INT)
        Fail("accessor " + std::to_string(index) + " has a type or component type its attribute cannot take");
    const std::uint64_t elementBytes = std::uint64_t{componentBytes} * components;
    // Starts as zeros because an accessor may have no buffer view. Its elements are then zero
    // except where the sparse part replaces them.
    std::vector<float> values(accessor.count * components, 0.0f);
    const auto readInto = [&](const unsigned char* from, std::uint64_t stride, std::uint64_t elements,
                              const std::uint32_t* targets)
    {
        for (std::uint64_t e = 0; e < elements; ++e)
        {
            // Without targets, element e goes to place e. With them it goes to the place the
            // sparse index names, and if an index occurs twice the later value stands.
            const std::uint64_t to = targets ? targets[e] : e;
            for (std::uint32_t c = 0; c < components; ++c)
                values[to * components + c] =
                    ComponentValue(from + e * stride + std::uint64_t{c} * componentBytes,
                                   accessor.componentType, accessor.normalized);
        }
    };
    if (accessor.bufferView >= 0)
    {
        std::size_t viewStride = 0;
        const auto bytes = ViewBytes(model, accessor.bufferView, viewStride);
        // Interleaved attributes share a view whose stride covers a whole vertex. A view with
        // position and normal as floats has stride 24, while the position alone takes 12.
        const std::uint64_t stride = viewStride ? viewStride : elementBytes;
        if (stride < elementBytes)
            Fail("accessor " + std::to_string(index) + " has elements wider than their stride");
        readInto(ElementsIn(bytes, accessor.byteOffset, stride, elementBytes, accessor.count, "an accessor"),
                 stride, accessor.count, nullptr);
    }
    if (accessor.sparse.isSparse)
    {
        const auto& sparse = accessor.sparse;
        const std::uint32_t indexBytes = ComponentBytes(sparse.indices.componentType);
        // The count and offsets are signed in tinygltf, so negatives are refused before the casts
        // to unsigned below turn them into huge values. No more elements can be replaced than the
        // accessor has.
        if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > accessor.count || indexBytes == 0 ||
            sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT || sparse.indices.byteOffset < 0 ||
            sparse.values.byteOffset < 0)
            Fail("accessor " + std::to_string(index) + " has a malformed sparse part");
        const auto changed = static_cast<std::uint64_t>(sparse.count);
        std::size_t ignored = 0;
        // Sparse indices and values are read as tightly packed, so the view's stride is fetched
        // into `ignored` and the element size serves as the stride.
        const unsigned char* indexBytesAt =
            ElementsIn(ViewBytes(model, sparse.indices.bufferView, ignored),
                       static_cast<std::uint64_t>(sparse.indices.byteOffset), indexBytes, indexBytes, changed,
                       "a sparse accessor's indices");
        std::vector<std::uint32_t> targets(changed);
        for (std::uint64_t i = 0; i < changed; ++i)
        {
            targets[i] = IndexValue(indexBytesAt + i * indexBytes, sparse.indices.componentType);
            // This check is what keeps readInto inside `values`, because it writes wherever the
            // targets point.
            if (targets[i] >= accessor.count)
                Fail("accessor " + std::to_string(index) + " has a sparse index past its elements");
        }
        const unsigned char* valuesAt =
            ElementsIn(ViewBytes(model, sparse.values.bufferView, ignored),
                       static_cast<std::uint64_t>(sparse.values.byteOffset), elementBytes, elementBytes,
                       changed, "a sparse accessor's values");
        readInto(valuesAt, elementBytes, changed, targets.data());
    }
    return values;
}

// Reads an index accessor into 32-bit numbers and proves them against `vertexCount`, the size of
// the position accessor. AddTriangles can then add its base to an index without leaving the
// vertices of its own primitive.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& model, int index, std::uint64_t vertexCount)
{
    const tinygltf::Accessor& accessor = AccessorAt(model, index);
    const int type = accessor.componentType;
    // Index accessors need a buffer view and may not be sparse here. Without a view there would be
    // no bytes to read, and ViewBytes would fail with a less telling message.
    if (accessor.type != TINYGLTF_TYPE_SCALAR || accessor.bufferView < 0 || accessor.sparse.isSparse ||
        (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
         type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        Fail("accessor " + std::to_string(index) + " cannot hold indices");
    std::size_t viewStride = 0;
    const auto bytes = ViewBytes(model, accessor.bufferView, viewStride);
    const std::uint64_t elementBytes = ComponentBytes(type);
    const std::uint64_t stride = viewStride ? viewStride : elementBytes;
    const unsigned char* at =
        ElementsIn(bytes, accessor.byteOffset, stride, elementBytes, accessor.count, "an index accessor");
    // Allocated after ElementsIn has shown that the view really holds this many elements, so a
    // false count in a small file cannot demand a large array.
    std::vector<std::uint32_t> indices(accessor.count);
    for (std::size_t i = 0; i < accessor.count; ++i)
    {
        indices[i] = IndexValue(at + i * stride, type);
        if (indices[i] >= vertexCount)
            Fail("an index names vertex " + std::to_string(indices[i]) + " of " +
                 std::to_string(vertexCount));
    }
    return indices;
}

//-----------------------------------------------------------------------------
// [SECTION] Transforms
//-----------------------------------------------------------------------------

// Column-vector matrices as glTF writes them: m[column * 4 + row].
using Matrix = std::array<double, 16>;

// Also the parent transform of the root nodes, so a root's world transform is simply its local
// one.
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Returns a times b for column vectors, so b acts on a point first. Visit therefore puts the
// parent on the left, and LocalTransform the translation.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    return r;
}

// A node gives either a full matrix or separate parts; the matrix wins when it has its 16 numbers.
// Parts that are absent or of the wrong length stay the identity. The parts combine as T * R * S:
// scaled first, then turned, then moved.
Matrix LocalTransform(const tinygltf::Node& node)
{
    if (node.matrix.size() == 16)
    {
        Matrix m;
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    Matrix t = kIdentity, r = kIdentity, s = kIdentity;
    if (node.translation.size() == 3)
        for (int i = 0; i < 3; ++i)
            t[12 + i] = node.translation[i];
    if (node.rotation.size() == 4)
    {
        // The quaternion is stored x, y, z, w and is normalised because the formula holds for unit
        // length. A turn of 90 degrees about z is (0, 0, 0.7071, 0.7071); then r[0] = 0 and r[1] =
        // 2 * z * w = 1, so the x axis goes to y.
        double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
        const double length = std::sqrt(x * x + y * y + z * z + w * w);
        // A zero or non-finite quaternion names no rotation. It leaves the identity in place
        // instead of spreading NaN through the matrix.
        if (length > 0 && std::isfinite(length))
        {
            x /= length, y /= length, z /= length, w /= length;
            r = {1 - 2 * (y * y + z * z),
                 2 * (x * y + z * w),
                 2 * (x * z - y * w),
                 0,
                 2 * (x * y - z * w),
                 1 - 2 * (x * x + z * z),
                 2 * (y * z + x * w),
                 0,
                 2 * (x * z + y * w),
                 2 * (y * z - x * w),
                 1 - 2 * (x * x + y * y),
                 0,
                 0,
                 0,
                 0,
                 1};
        }
    }
    if (node.scale.size() == 3)
        for (int i = 0; i < 3; ++i)
            s[i * 5] = node.scale[i];
    // The product can still hold infinities or NaN from the file's numbers. Visit checks the world
    // matrix, so this result is not checked here.
    return Multiply(t, Multiply(r, s));
}

bool Finite(const Matrix& m)
{
    for (double v : m)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The determinant of the upper 3x3, expanded along its first row (m[0], m[4], m[8]). Place needs
// its sign, which is negative when the transform mirrors.
double Determinant3(const Matrix& m)
{
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// A placed mesh: its world transform and what it does to normals and windings.
struct Placement
{
    int mesh = -1;
    Matrix world = kIdentity;
    std::array<double, 9> normal{}; // the inverse transpose of the upper 3x3, up to a positive scale
    bool mirrors = false;
};

// Works out once per placement what AddVertices and AddTriangles need. Cofactors serve in place of
// a real inverse because they need no division, so a flat scale with determinant 0 still gives
// finite results.
Placement Place(int mesh, const Matrix& m)
{
    Placement p{mesh, m, {}, false};
    const double det = Determinant3(m);
    p.mirrors = det < 0;
    // Keeps the normals pointing outwards under a mirror. For scale (-1, 1, 1) the cofactors are
    // (1, -1, -1); times -1 they give (-1, 1, 1), which is the true inverse transpose.
    const double sign = det < 0 ? -1.0 : 1.0;
    const auto at = [&](int row, int column) { return m[column * 4 + row]; };
    // Cofactors, row-major: the inverse transpose times the determinant.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // Taking the next two rows and columns in a cycle builds the alternating cofactor
            // signs into the order of the factors. For scale (2, 1, 1) the diagonal becomes (1, 2,
            // 2), twice the inverse transpose (0.5, 1, 1); AddVertices normalises the factor away.
            const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            p.normal[row * 3 + column] = sign * (at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0));
        }
    return p;
}

//-----------------------------------------------------------------------------
// [SECTION] Materials
//-----------------------------------------------------------------------------

bool HasExtension(const tinygltf::ExtensionMap& extensions, const char* name)
{
    return extensions.find(name) != extensions.end();
}

// `end` must be given in lower case, since the characters of `text` alone are lowered before they
// are compared.
bool EndsWithIgnoringCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

// A URI's percent escapes decoded ("my%20wood.png" names "my wood.png").
std::string DecodeUri(const std::string& uri)
{
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i)
    {
        // A percent sign without two hex digits after it is kept as it stands, so a malformed
        // escape does not fail the load. The digit tests also keep stoi from throwing.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2])))
        {
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += uri[i];
    }
    return out;
}

// The base colour texture of a material: the image file it names (URI-decoded) or the image the
// model holds (a data URI or a buffer view, checked against its buffer); neither for none. An image
// held in the model is copied once, however many materials use it (`embedded`, by image).
using EmbeddedImages = std::map<int, std::shared_ptr<const XEmbeddedImage>>;
void SetBaseColourTexture(const tinygltf::Model& model, const tinygltf::Material& material,
                          EmbeddedImages& embedded, XMaterial& out)
{
    const int textureIndex = material.pbrMetallicRoughness.baseColorTexture.index;
    if (textureIndex < 0)
        return;
    if (static_cast<std::size_t>(textureIndex) >= model.textures.size())
        Fail("a material names texture " + std::to_string(textureIndex) + ", which the file does not have");
    const tinygltf::Texture& texture = model.textures[static_cast<std::size_t>(textureIndex)];
    if (texture.source < 0)
    {
        if (HasExtension(texture.extensions, "KHR_texture_basisu"))
            Fail("a texture is a KTX2 image (KHR_texture_basisu), which this program cannot read");
        return;
    }
    if (static_cast<std::size_t>(texture.source) >= model.images.size())
        Fail("a texture names image " + std::to_string(texture.source) + ", which the file does not have");
    const tinygltf::Image& image = model.images[static_cast<std::size_t>(texture.source)];
    if (image.mimeType == "image/ktx2" || EndsWithIgnoringCase(image.uri, ".ktx2"))
        Fail("a texture is a KTX2 image, which this program cannot read");
    if (!image.uri.empty())
    {
        out.textureFilename = DecodeUri(image.uri);
        out.hasTexture = !out.textureFilename.empty();
        return;
    }
    std::shared_ptr<const XEmbeddedImage>& held = embedded[texture.source];
    if (!held)
    {
        auto copy = std::make_shared<XEmbeddedImage>();
        copy->mimeType = image.mimeType;
        std::size_t stride = 0;
        const std::span<const unsigned char> bytes =
            image.bufferView >= 0 ? ViewBytes(model, image.bufferView, stride) : std::span(image.image);
        // The copy travels with the mesh; it is counted as the load's until the load ends.
        Failure refused;
        if (!ReserveLoadBytes(bytes.size(), "embedded images", refused))
            Fail(std::move(refused));
        copy->bytes.assign(bytes.begin(), bytes.end()); // a view's bytes, or a data URI's decoded ones
        held = std::move(copy);
    }
    if (!held->bytes.empty())
        out.embeddedTexture = held;
}

// The loops stop at whichever is shorter, the target or the file's list, so components the list
// lacks keep the defaults of XMaterial.
XMaterial ToMaterial(const tinygltf::Model& model, const tinygltf::Material& material,
                     EmbeddedImages& embedded)
{
    XMaterial out;
    const std::vector<double>& factor = material.pbrMetallicRoughness.baseColorFactor;
    for (std::size_t i = 0; i < 4 && i < factor.size(); ++i)
        out.diffuse[i] = static_cast<float>(factor[i]);
    for (std::size_t i = 0; i < 3 && i < material.emissiveFactor.size(); ++i)
        out.emissive[i] = static_cast<float>(material.emissiveFactor[i]);
    SetBaseColourTexture(model, material, embedded, out);
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Scene
//-----------------------------------------------------------------------------

constexpr std::uint32_t kMaxNodeDepth = 256;
constexpr std::uint64_t kMaxNodeVisits = std::uint64_t{1} << 20;
// Steps of work (load_limits.h) a node visit counts: its transform made, checked and kept; and a
// placed primitive that draws triangles, whose vertex data is found and sized, planned and built.
// A primitive of points or lines counts one.
constexpr std::uint64_t kNodeVisitSteps = 4;
constexpr std::uint64_t kTrianglePrimitiveSteps = 4;

bool IsTriangleMode(int mode)
{
    return mode == TINYGLTF_MODE_TRIANGLES || mode == TINYGLTF_MODE_TRIANGLE_STRIP ||
           mode == TINYGLTF_MODE_TRIANGLE_FAN;
}

// Must agree with the loops in AddTriangles, since Plan reserves by this count. Seven corners make
// 2 triangles as a list, with one corner left over, and 5 as a strip or fan. Fewer than three
// corners make none.
std::uint64_t TrianglesOf(int mode, std::uint64_t corners)
{
    if (mode == TINYGLTF_MODE_TRIANGLES)
        return corners / 3;
    return corners >= 3 ? corners - 2 : 0;
}

class SceneBuilder
{
public:
    SceneBuilder(const tinygltf::Model& model, XMesh& out) : model_(model), assembly_(out) {}

    void Build()
    {
        CheckExtensions();
        CollectPlacements();
        Plan();
        for (const Placement& placement : placements_)
        {
            // Primitives of one placed mesh that share their vertex data share their vertices.
            std::map<VertexSource, std::uint32_t> bases;
            for (const tinygltf::Primitive& primitive :
                 model_.meshes[static_cast<std::size_t>(placement.mesh)].primitives)
            {
                Count(IsTriangleMode(primitive.mode) ? kTrianglePrimitiveSteps : 1);
                if (!IsTriangleMode(primitive.mode))
                    continue;
                const VertexSource source = VertexSourceOf(primitive);
                if (source[1] < 0 && drawFlat_)
                    AddFlatPrimitive(placement, primitive, source);
                else
                {
                    const auto known = bases.find(source);
                    const std::uint32_t base =
                        known != bases.end() ? known->second : AddVertices(placement, source);
                    bases.emplace(source, base);
                    ForTriangles(placement, primitive, AccessorAt(model_, source[0]).count,
                                 [&](std::uint32_t subset, std::uint32_t a, std::uint32_t b, std::uint32_t c)
                                 { assembly_.AddTriangle(subset, base + a, base + b, base + c); });
                }
            }
        }
        SpendCounted();
    }

    bool Finish(Failure& failure)
    {
        if (!assembly_.Finish(failure))
            return false;
        TellMendedNumbers("glTF", assembly_.MendedNormals(), assembly_.MendedTexCoords());
        return true;
    }

private:
    // Counts `steps` of the load's work (load_limits.h); a load past its bound, or stopped by its
    // starter, ends with that failure.
    void Count(std::uint64_t steps)
    {
        Failure failure;
        if (!work_.Count(steps, failure))
            Fail(std::move(failure));
    }
    void SpendCounted()
    {
        Failure failure;
        if (!work_.SpendCounted(failure))
            Fail(std::move(failure));
    }

    void CheckExtensions() const
    {
        // Required extensions the reader accepts. Quantised meshes are covered by ComponentValue,
        // which reads 8-bit and 16-bit components; the other three change how a surface looks, and
        // the mesh is loaded without their effect.
        static const std::set<std::string> kIgnorable = {"KHR_mesh_quantization", "KHR_texture_transform",
                                                         "KHR_materials_unlit",
                                                         "KHR_materials_emissive_strength"};
        for (const std::string& name : model_.extensionsRequired)
        {
            // The general test below would refuse these two names as well. They come first so that
            // the message says what is wrong with the file's contents.
            if (name == "KHR_draco_mesh_compression")
                Fail("the meshes are Draco-compressed (KHR_draco_mesh_compression), which this program "
                     "cannot read");
            if (name == "KHR_texture_basisu")
                Fail("the textures are KTX2 images (KHR_texture_basisu), which this program cannot read");
            if (!kIgnorable.count(name))
                Fail("the file requires the extension " + name + ", which this program does not support");
        }
    }

    // The meshes of the drawn scene with their world transforms, in the order the nodes list them.
    void CollectPlacements()
    {
        std::vector<int> roots;
        const auto& scenes = model_.scenes;
        if (!scenes.empty())
        {
            // A missing or out-of-range default scene falls back to the first one instead of
            // failing.
            const std::size_t chosen =
                model_.defaultScene >= 0 && static_cast<std::size_t>(model_.defaultScene) < scenes.size()
                    ? static_cast<std::size_t>(model_.defaultScene)
                    : 0;
            roots = scenes[chosen].nodes;
        }
        else
        {
            // No scene: every node that is nobody's child.
            std::vector<bool> child(model_.nodes.size(), false);
            // Child numbers out of range are passed over here, as they mark nothing. Visit refuses
            // them when it reaches the node that lists them.
            for (const tinygltf::Node& node : model_.nodes)
                for (int c : node.children)
                    if (c >= 0 && static_cast<std::size_t>(c) < child.size())
                        child[static_cast<std::size_t>(c)] = true;
            for (std::size_t n = 0; n < child.size(); ++n)
                if (!child[n])
                    roots.push_back(static_cast<int>(n));
        }
        onPath_.assign(model_.nodes.size(), false);
        for (int root : roots)
            Visit(root, kIdentity, 0);
    }

    void Visit(int index, const Matrix& parent, std::uint32_t depth)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.nodes.size())
            Fail("the scene names node " + std::to_string(index) + ", which the file does not have");
        const auto n = static_cast<std::size_t>(index);
        if (onPath_[n])
            Fail("node " + std::to_string(index) + " is its own ancestor");
        if (depth >= kMaxNodeDepth)
            Fail("the node hierarchy is deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        if (++visits_ > kMaxNodeVisits)
            Fail("the scene places nodes more than " + std::to_string(kMaxNodeVisits) + " times");
        Count(kNodeVisitSteps);
        const tinygltf::Node& node = model_.nodes[n];
        const Matrix world = Multiply(parent, LocalTransform(node));
        if (!Finite(world))
            Fail("node " + std::to_string(index) + " has a transform that is not finite");
        if (node.mesh >= 0)
        {
            if (static_cast<std::size_t>(node.mesh) >= model_.meshes.size())
                Fail("node " + std::to_string(index) + " names mesh " + std::to_string(node.mesh) +
                     ", which the file does not have");
            placements_.push_back(Place(node.mesh, world));
        }
        onPath_[n] = true;
        for (int c : node.children)
            Visit(c, world, depth + 1);
        onPath_[n] = false;
    }

    // Checks the whole mesh against the limits and makes the subsets before anything is read.
    void Plan()
    {
        // Vertices as the file shares them, and as drawn with the primitives without normals flat.
        std::uint64_t vertices = 0, flatVertices = 0, triangles = 0, leftOut = 0;
        for (const Placement& placement : placements_)
        {
            std::set<VertexSource> sources;
            for (const tinygltf::Primitive& primitive :
                 model_.meshes[static_cast<std::size_t>(placement.mesh)].primitives)
            {
                // Placements times primitives is the work a small file can ask for in vain.
                Count(IsTriangleMode(primitive.mode) ? kTrianglePrimitiveSteps : 1);
                if (HasExtension(primitive.extensions, "KHR_draco_mesh_compression"))
                    Fail("a mesh is Draco-compressed (KHR_draco_mesh_compression), which this program cannot "
                         "read");
                if (!IsTriangleMode(primitive.mode))
                {
                    ++leftOut;
                    continue;
                }
                SubsetOf(primitive.material);
                const VertexSource source = VertexSourceOf(primitive);
                // Each count alone is judged first, so that the message names what the file declares
                // and the sums cannot wrap.
                const std::uint64_t count = AccessorAt(model_, source[0]).count;
                Failure bound;
                if (!CheckModelSize(count, 0, bound))
                    Fail(std::move(bound));
                const std::uint64_t corners =
                    primitive.indices >= 0 ? AccessorAt(model_, primitive.indices).count : count;
                const std::uint64_t primitiveTriangles = TrianglesOf(primitive.mode, corners);
                if (!CheckModelSize(0, primitiveTriangles, bound))
                    Fail(std::move(bound));
                // A primitive without normals is drawn flat: every triangle has corners of its own.
                const bool shared = sources.insert(source).second;
                vertices += shared ? count : 0;
                flatVertices += source[1] < 0 ? primitiveTriangles * 3 : shared ? count : 0;
                triangles += primitiveTriangles;
                if (!CheckModelSize(vertices, triangles, bound))
                    Fail(std::move(bound));
            }
        }
        if (triangles == 0 && leftOut > 0)
            Fail("the scene holds only points and lines, which this program does not draw");
        // A model that fits the vertex bound as the file shares its vertices still loads when its
        // flat corners would not: drawn smooth, as it was before flat drawing, rather than refused.
        Failure flatBound;
        drawFlat_ = CheckModelSize(flatVertices, triangles, flatBound);
        if (drawFlat_)
            vertices = flatVertices;
        else
            OutputDebugStringA(("glTF: the primitives without normals drawn flat would take " +
                                flatBound.reason + "; they are drawn smooth\n")
                                   .c_str());
        Failure bound;
        if (!meshHeld_.Add(vertices * kHeldPerVertex + triangles * kHeldPerTriangle, "mesh arrays", bound) ||
            !assembly_.Reserve(vertices, triangles, bound))
            Fail(std::move(bound));
        // Subsets in the file's material order, the white one for primitives without one last.
        EmbeddedImages embedded;
        for (int material : usedMaterials_)
        {
            Count(kMaterialLoadSteps);
            if (material >= 0)
                subsets_[material] = assembly_.AddMaterial(
                    ToMaterial(model_, model_.materials[static_cast<std::size_t>(material)], embedded));
        }
        if (usedMaterials_.count(-1))
            subsets_[-1] = assembly_.AddDefaultMaterial();
    }

    // Checks and notes the material but creates nothing yet; Plan adds the subsets once the whole
    // scene has passed. Negative numbers fold into -1, the same key AddTriangles looks up.
    void SubsetOf(int material)
    {
        if (material >= 0 && static_cast<std::size_t>(material) >= model_.materials.size())
            Fail("a primitive names material " + std::to_string(material) + ", which the file does not have");
        usedMaterials_.insert(material < 0 ? -1 : material);
    }

    // The accessors of a primitive's positions, normals and texture coordinates (-1 for none).
    using VertexSource = std::array<int, 3>;

    // The result is the key by which primitives share vertices, so it must name everything
    // AddVertices reads. Positions are required, the other two may be -1.
    VertexSource VertexSourceOf(const tinygltf::Primitive& primitive) const
    {
        const auto& attributes = primitive.attributes;
        const auto position = attributes.find("POSITION");
        if (position == attributes.end())
            Fail("a mesh primitive has no positions");
        VertexSource source = {position->second, -1, -1};
        if (const auto normal = attributes.find("NORMAL"); normal != attributes.end())
            source[1] = normal->second;
        // The material chooses the set: texCoord 1 reads TEXCOORD_1. Two primitives over the same
        // positions but with different sets therefore get different keys and separate vertices. If
        // the chosen set is absent, the vertices go without texture coordinates.
        int set = 0;
        if (primitive.material >= 0)
            set = model_.materials[static_cast<std::size_t>(primitive.material)]
                      .pbrMetallicRoughness.baseColorTexture.texCoord;
        if (const auto t = attributes.find("TEXCOORD_" + std::to_string(set)); t != attributes.end())
            source[2] = t->second;
        return source;
    }

    // Adds the placed vertices; returns the number of the first.
    std::uint32_t AddVertices(const Placement& placement, const VertexSource& source)
    {
        const std::uint32_t base = assembly_.VertexCount();
        PlaceVertices(placement, source,
                      [&](const float* position, const float* normal, const float* texCoord)
                      { assembly_.AddVertex(position, normal, texCoord); });
        return base;
    }

    // glTF draws a primitive without normals flat: each triangle gets corners of its own with the
    // normal of its face, so that no averaging, here or where the mesh is used, smooths it.
    void AddFlatPrimitive(const Placement& placement, const tinygltf::Primitive& primitive,
                          const VertexSource& source)
    {
        std::vector<float> positions, texCoords;
        const std::uint64_t count = AccessorAt(model_, source[0]).count;
        positions.reserve(static_cast<std::size_t>(count * 3));
        PlaceVertices(placement, source,
                      [&](const float* position, const float*, const float* texCoord)
                      {
                          positions.insert(positions.end(), position, position + 3);
                          if (texCoord)
                              texCoords.insert(texCoords.end(), texCoord, texCoord + 2);
                      });
        ForTriangles(placement, primitive, count,
                     [&](std::uint32_t subset, std::uint32_t a, std::uint32_t b, std::uint32_t c)
                     {
                         const std::uint32_t corners[3] = {a, b, c};
                         float normal[3];
                         ComputeFaceNormal(&positions[std::size_t{a} * 3], &positions[std::size_t{b} * 3],
                                           &positions[std::size_t{c} * 3], normal);
                         const std::uint32_t first = assembly_.VertexCount();
                         for (std::uint32_t corner : corners)
                             assembly_.AddVertex(&positions[std::size_t{corner} * 3], normal,
                                                 texCoords.empty() ? nullptr
                                                                   : &texCoords[std::size_t{corner} * 2]);
                         assembly_.AddTriangle(subset, first, first + 1, first + 2);
                     });
    }

    // Gives `take` each vertex of `source` placed in the program's space: its position, its normal
    // (null where the primitive has none) and its texture coordinate (null likewise).
    template <class Take>
    void PlaceVertices(const Placement& placement, const VertexSource& source, Take take)
    {
        const std::uint64_t count = AccessorAt(model_, source[0]).count;
        Count(count);
        const std::vector<float> positions = ReadFloats(model_, source[0], TINYGLTF_TYPE_VEC3, 3, count);
        std::vector<float> normals, texCoords;
        if (source[1] >= 0)
            normals = ReadFloats(model_, source[1], TINYGLTF_TYPE_VEC3, 3, count);
        if (source[2] >= 0)
            texCoords = ReadFloats(model_, source[2], TINYGLTF_TYPE_VEC2, 2, count);

        const Matrix& m = placement.world;
        const auto& nm = placement.normal;
        for (std::uint64_t v = 0; v < count; ++v)
        {
            const float* p = &positions[v * 3];
            // Placed in the file's space, then z turned around into the program's left-handed one.
            float position[3];
            for (int r = 0; r < 3; ++r)
                position[r] = static_cast<float>(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
            position[2] = 0.0f - position[2]; // 0 - z keeps a zero positive

            float normal[3];
            const float* n = normals.empty() ? nullptr : &normals[v * 3];
            if (n && std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]))
            {
                double out[3];
                for (int r = 0; r < 3; ++r)
                    out[r] = nm[r * 3] * n[0] + nm[r * 3 + 1] * n[1] + nm[r * 3 + 2] * n[2];
                const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
                for (int r = 0; r < 3; ++r)
                    normal[r] = static_cast<float>(length > 0 ? out[r] / length : 0.0);
                normal[2] = 0.0f - normal[2];
                n = normal;
            }
            // A normal that is not finite goes on as the file gives it, for the assembly to mend.
            take(position, n, texCoords.empty() ? nullptr : &texCoords[v * 2]);
        }
    }

    // Gives `emit` each triangle of the primitive as its subset and three vertex numbers of its
    // accessors, in the program's clockwise order.
    template <class Emit>
    void ForTriangles(const Placement& placement, const tinygltf::Primitive& primitive, std::uint64_t count,
                      Emit emit)
    {
        Count(primitive.indices >= 0 ? AccessorAt(model_, primitive.indices).count : count);
        std::vector<std::uint32_t> corners;
        if (primitive.indices >= 0)
            corners = ReadIndices(model_, primitive.indices, count);
        else
        {
            corners.resize(count);
            for (std::uint64_t v = 0; v < count; ++v)
                corners[v] = static_cast<std::uint32_t>(v);
        }
        const std::uint32_t subset = subsets_.at(primitive.material < 0 ? -1 : primitive.material);
        // The file's fronts run counter-clockwise; turning z around mirrors them, and so does a
        // mirroring transform: the corners are reversed unless both happen.
        const bool reverse = !placement.mirrors;
        const auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c)
        {
            if (reverse)
                std::swap(b, c);
            emit(subset, a, b, c);
        };
        const std::size_t cornerCount = corners.size();
        if (primitive.mode == TINYGLTF_MODE_TRIANGLES)
            for (std::size_t i = 0; i + 2 < cornerCount; i += 3)
                add(corners[i], corners[i + 1], corners[i + 2]);
        else if (primitive.mode == TINYGLTF_MODE_TRIANGLE_STRIP)
            for (std::size_t i = 0; i + 2 < cornerCount; ++i)
                i % 2 == 0 ? add(corners[i], corners[i + 1], corners[i + 2])
                           : add(corners[i + 1], corners[i], corners[i + 2]);
        else
            for (std::size_t i = 1; i + 1 < cornerCount; ++i)
                add(corners[0], corners[i], corners[i + 1]);
    }

    // What a vertex and a triangle hold while the mesh is assembled, near enough: their arrays in the
    // mesh as they grow, and the accessor's values read before they are placed.
    static constexpr std::uint64_t kHeldPerVertex = 80;
    static constexpr std::uint64_t kHeldPerTriangle = 48;

    const tinygltf::Model& model_;
    LoadReservation meshHeld_;
    MeshAssembly assembly_;
    std::vector<Placement> placements_;
    std::vector<bool> onPath_;
    std::uint64_t visits_ = 0;
    LoadWorkTally work_;                   // steps counted, spent on the load's budget in batches
    std::set<int> usedMaterials_;          // glTF materials, -1 for none
    std::map<int, std::uint32_t> subsets_; // glTF material (-1 for none) to subset
    bool drawFlat_ = true;                 // primitives without normals drawn flat (Plan)
};

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------

// Images are left to the texture loader, undecoded: the bytes of a data URI are filled in by
// FillGltfSources, a buffer view's are taken later from the checked view, since tinygltf hands
// them over without checking the view against its buffer.
bool KeepNoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                 void*)
{
    return true;
}

bool FileExistsThroughReader(const std::string&, void*)
{
    // tinygltf is given no name to read (FillGltfSources reads the buffers), so it never asks.
    return true;
}

// Returns the path unchanged, so the reader gets it without any expansion of home directories or
// variables.
std::string KeepPath(const std::string& path, void*)
{
    return path;
}

bool ReadNothing(std::vector<unsigned char>*, std::string* err, const std::string&, void*)
{
    if (err)
        *err += "the reader's own code reads the buffers\n";
    return false;
}

// Fills the writing slot among the callbacks and refuses, so loading a model cannot create a file.
bool WriteNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err)
        *err += "the reader writes no files\n";
    return false;
}

// Whether the bytes begin as a JSON object (after white space and a UTF-8 byte order mark), as
// every .gltf file does: anything else is no glTF file at all.
bool BeginsAsJsonObject(std::span<const char> bytes)
{
    std::size_t at = bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r'))
        ++at;
    return at < bytes.size() && bytes[at] == '{';
}

std::string FirstLine(const std::string& text)
{
    // Without a line break, find gives npos and substr returns the whole text. An empty first line
    // is replaced so that the report does not end in nothing.
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? std::string("unknown error") : line;
}

} // namespace

bool LoadGltfMesh(std::span<const char> bytes, const ModelFileReader& files, XMesh& mesh, Failure& failure)
{
    mesh = XMesh{};
    try
    {
        const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        if (!binary && !BeginsAsJsonObject(bytes))
        {
            failure = {FailureKind::WrongFormat, "not a glTF file: neither a JSON object nor a glTF binary"};
            return false;
        }
        GltfSources sources;
        LoadReservation held;
        if (!CheckGltfJsonNesting(binary ? GlbJsonChunk(bytes) : bytes, failure) ||
            !TakeGltfSources(bytes, binary, sources, failure) ||
            !held.Add(sources.parseBytes, "parsed JSON values", failure))
            return false;
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks({FileExistsThroughReader, KeepPath, ReadNothing, WriteNothing, nullptr});
        loader.SetImageLoader(KeepNoImage, nullptr);
        std::string err, warn;
        // The asset's version is looked for here, not by tinygltf, so that a JSON file that is no
        // glTF file is told apart from a glTF file that is damaged. tinygltf fills the version only
        // from the file, over the "2.0" a model starts with.
        model.asset.version.clear();
        // A .glb's JSON chunk is parsed as text: its buffers are filled from its binary chunk here.
        const bool parsed = loader.LoadASCIIFromString(
            &model, &err, &warn, sources.json.data(),
            static_cast<unsigned int>(std::min<std::size_t>(sources.json.size(), 0xFFFFFFFFu)), "",
            tinygltf::NO_REQUIRE);
        if (!parsed)
            failure = {FailureKind::Damaged, "not a readable glTF file: " + FirstLine(err)};
        else if (model.asset.version.empty())
            failure = {binary ? FailureKind::Damaged : FailureKind::WrongFormat,
                       "not a glTF file: it gives no asset version"};
        else if (FillGltfSources(sources, files, model, held, failure))
        {
            SceneBuilder builder(model, mesh);
            builder.Build();
            if (builder.Finish(failure))
            {
                mesh.source = binary ? XMeshSource::GltfBinary : XMeshSource::GltfText;
                return true;
            }
        }
    }
    catch (const GltfError& e)
    {
        failure = e.failure;
    }
    catch (const std::bad_alloc&)
    {
        failure = {FailureKind::OutOfMemory, "out of memory"};
    }
    catch (const std::length_error&)
    {
        failure = {FailureKind::OutOfMemory, "out of memory"};
    }
    catch (const std::exception& e)
    {
        failure = {FailureKind::Damaged, std::string("not a readable glTF file: ") + e.what()};
    }
    mesh = XMesh{};
    return false;
}

} // namespace platform
