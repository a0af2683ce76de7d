// This file contains the OBJ reader. The statements are read where the file lies, a line at a time
// (obj_text.h), into arrays of what it holds; tinyobjloader reads the material libraries. The faces
// are kept as the file gives them and split here by ear clipping, so that concave polygons stay
// inside themselves.
//
// Index:
//   [SECTION] Reading the file
//   [SECTION] Building the mesh
//   [SECTION] Entry points
#include "platform/models/obj_reader.h"

#include "platform/core/debug_output.h"
#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/mesh/mesh_assembly.h"
#include "platform/mesh/model_bounds.h"
#include "platform/models/obj_number_check.h"
#include "platform/models/obj_text.h"
#include "platform/models/polygon_triangulation.h"

#include <tiny_obj_loader.h>

#include <array>
#include <cstring>
#include <istream>
#include <map>
#include <set>
#include <streambuf>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform
{
namespace
{

//-----------------------------------------------------------------------------
// [SECTION] Reading the file
//-----------------------------------------------------------------------------

// The corner checks of ear clipping a file may spend: about two seconds of work.
constexpr std::uint64_t kTriangulationBudget = std::uint64_t{1} << 29;

// Steps of work (load_limits.h) the reader counts beyond one per vertex and face corner: corner
// checks of ear clipping (a few nanoseconds each) per step; a material library looked for, and the
// bytes of one read per step; a material parsed (some kilobytes of strings each).
constexpr std::uint64_t kCornerChecksPerStep = 4;
constexpr std::uint64_t kLibraryAttemptSteps = 256;
constexpr std::uint64_t kLibraryBytesPerStep = 4;
constexpr std::uint64_t kNewMaterialSteps = 512;

// Reads bytes held in memory without copying them, for the library parser.
class SpanBuffer : public std::streambuf
{
public:
    explicit SpanBuffer(std::span<const char> bytes)
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

std::string FolderPart(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

bool IsAbsoluteName(const std::string& name)
{
    return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

// One face corner as the file writes it: 1-based or negative numbers, 0 for none.
struct RawCorner
{
    int position = 0;
    int texCoord = 0;
    int normal = 0;
};

// What the file holds, face corners resolved to zero-based numbers (-1 for none).
struct ObjContent
{
    std::vector<float> positions; // 3 per vertex
    std::vector<float> normals;   // 3 per normal
    std::vector<float> texCoords; // 2 per coordinate
    std::vector<std::array<int, 3>> corners;
    std::vector<std::uint32_t> faceSizes;
    std::vector<int> faceMaterials;
    std::vector<tinyobj::material_t> materials; // of every library read, in the order read
    std::map<std::string, int> materialNames;   // to their place in `materials`
    std::set<std::string> librariesRead;        // by the names the file gives them
    int material = -1;
    std::uint64_t vertexCount = 0; // counted on past the bound, so that a refusal says how many
    std::uint64_t triangles = 0;
    Failure error; // the first fault; reading ends at it
    LoadWorkTally work;
    LoadReservation held;
    std::uint64_t unreserved = 0; // kept since the last reservation

    // Whether what comes next is kept: not after a fault, nor beyond a bound.
    bool Keeping() const
    {
        return !error && vertexCount <= kMaxModelVertices && triangles <= kMaxModelTriangles;
    }
    // Counts `steps` of work; false, which ends the reading, once the load may take no more.
    bool CountWork(std::uint64_t steps)
    {
        if (!error)
            work.Count(steps, error);
        return !error;
    }
    // Counts `bytes` more kept (their arrays' room to grow included), reserved a mebibyte at a time;
    // a refusal is the fault that ends the keeping.
    void Hold(std::uint64_t bytes)
    {
        unreserved += 2 * bytes;
        if (unreserved >= (std::uint64_t{1} << 20) && !error && held.Add(unreserved, "OBJ values", error))
            unreserved = 0;
    }
};

// Material libraries read through the model's file access; a library in another folder names its
// textures from that folder, so they are renamed from the model's. Every attempt counts as the
// load's work, since a file may name libraries on every line.
class LibraryReader
{
public:
    LibraryReader(const ModelFileReader& files, ObjContent& content) : files_(files), content_(content) {}

    // Reads the library `name` into the content's materials; false when it cannot be read.
    bool Read(const std::string& name)
    {
        if (!content_.CountWork(kLibraryAttemptSteps))
            return false;
        std::vector<char> bytes;
        Failure failure{FailureKind::Unreadable, "no files can be read beside this model"};
        if (!files_ || !files_(name, bytes, failure))
            return false;
        if (!content_.CountWork(bytes.size() / kLibraryBytesPerStep))
            return false;
        Failure numbers;
        if (!CheckObjNumbers(bytes, ObjText::MaterialLibrary, numbers))
        {
            // Refused whole, unlike a library that cannot be read: its numbers are not to be read.
            if (!failure_)
                failure_ = {numbers.kind, "material library " + name + ", " + numbers.reason};
            return false;
        }
        SpanBuffer buffer(bytes);
        std::istream stream(&buffer);
        std::vector<tinyobj::material_t>& materials = content_.materials;
        const std::size_t first = materials.size();
        std::string warnings, errors;
        tinyobj::LoadMtl(&content_.materialNames, &materials, &stream, &warnings, &errors);
        if (!content_.CountWork((materials.size() - first) * kNewMaterialSteps))
            return false;
        const std::string folder = FolderPart(name);
        for (std::size_t m = first; m < materials.size(); ++m)
        {
            std::string& texture = materials[m].diffuse_texname;
            if (!texture.empty() && !IsAbsoluteName(texture))
                texture = folder + texture;
        }
        return true;
    }

    // The first library refused for its numbers, which refuses the model.
    const Failure& Refusal() const { return failure_; }

private:
    const ModelFileReader& files_;
    ObjContent& content_;
    Failure failure_;
};

// A file's 1-based or negative (counted back) number; -1 for none, -2 for one the file lacks.
int Resolve(int raw, std::size_t count)
{
    if (raw == 0)
        return -1;
    if (raw > 0)
        return static_cast<std::size_t>(raw) <= count ? raw - 1 : -2;
    const std::int64_t back = std::int64_t{static_cast<std::int64_t>(count)} + raw;
    return back >= 0 ? static_cast<int>(back) : -2;
}

void AddVertex(ObjContent& c, float x, float y, float z)
{
    ++c.vertexCount;
    if (c.CountWork(1) && c.Keeping())
    {
        c.positions.insert(c.positions.end(), {x, y, z});
        c.Hold(3 * sizeof(float));
    }
}

void AddNormal(ObjContent& c, float x, float y, float z)
{
    if (c.CountWork(1) && c.Keeping() && c.normals.size() / 3 < kMaxModelVertices)
    {
        c.normals.insert(c.normals.end(), {x, y, z});
        c.Hold(3 * sizeof(float));
    }
}

void AddTexCoord(ObjContent& c, float u, float v)
{
    if (c.CountWork(1) && c.Keeping() && c.texCoords.size() / 2 < kMaxModelVertices)
    {
        c.texCoords.insert(c.texCoords.end(), {u, v});
        c.Hold(2 * sizeof(float));
    }
}

void AddFace(ObjContent& c, const std::vector<RawCorner>& raw)
{
    const auto count = static_cast<std::uint32_t>(raw.size());
    if (!c.CountWork(count) || count < 3)
        return;
    c.triangles += count - 2;
    if (!c.Keeping())
        return;
    const std::size_t positions = c.positions.size() / 3;
    const std::size_t normals = c.normals.size() / 3;
    const std::size_t texCoords = c.texCoords.size() / 2;
    for (const RawCorner& r : raw)
    {
        const std::array<int, 3> corner = {Resolve(r.position, positions), Resolve(r.normal, normals),
                                           Resolve(r.texCoord, texCoords)};
        if (corner[0] < 0 || corner[1] == -2 || corner[2] == -2)
        {
            c.error = {
                FailureKind::Damaged,
                "a face names a vertex, normal or texture coordinate the file does not have before it"};
            return;
        }
        c.corners.push_back(corner);
    }
    c.faceSizes.push_back(count);
    c.faceMaterials.push_back(c.material);
    c.Hold(sizeof(std::array<int, 3>) * std::uint64_t{count} + sizeof(std::uint32_t) + sizeof(int));
}

// The names of an `mtllib` line: split at spaces, a backslash taking the byte after it as it is.
std::vector<std::string> LibraryNames(const char* begin, const char* end)
{
    std::vector<std::string> names;
    std::string name;
    bool escaped = false;
    for (const char* p = begin; p < end; ++p)
    {
        if (!escaped && *p == '\\')
        {
            escaped = true;
            continue;
        }
        if (!escaped && *p == ' ')
        {
            if (!name.empty())
                names.push_back(std::move(name));
            name.clear();
            continue;
        }
        escaped = false;
        name += *p;
    }
    names.push_back(std::move(name));
    return names;
}

// Reads the first library of the line that can be read, passing over those read before, so that
// a file naming its library on every line reads it once.
void ReadLibraries(ObjContent& c, LibraryReader& libraries, const char* begin, const char* end)
{
    for (const std::string& name : LibraryNames(begin, end))
    {
        if (c.librariesRead.count(name))
            continue;
        if (libraries.Read(name))
        {
            c.librariesRead.insert(name);
            return;
        }
    }
}

bool StartsWith(const char* p, const char* end, std::string_view word)
{
    return static_cast<std::size_t>(end - p) >= word.size() && std::memcmp(p, word.data(), word.size()) == 0;
}

// Reads the statements of the file into `c`, one line at a time: v, vn, vt, f, usemtl and mtllib;
// every other line (comments, groups, objects, smoothing, points and lines) is passed over.
void ReadStatements(std::span<const char> bytes, ObjContent& c, LibraryReader& libraries)
{
    const char* const end = bytes.data() + bytes.size();
    ObjTextReader text(end);
    std::vector<RawCorner> raw;
    for (const char* line = bytes.data(); line < end && !c.error && !libraries.Refusal();)
    {
        const char* p = text.SkipBlanks(line);
        const char first = text.At(p);
        const char second = text.At(p + 1);
        if (first == 'v' && IsObjBlank(second))
        {
            p += 2;
            const float x = text.ReadReal(p, 0), y = text.ReadReal(p, 0), z = text.ReadReal(p, 0);
            AddVertex(c, x, y, z);
        }
        else if (first == 'v' && second == 'n' && IsObjBlank(text.At(p + 2)))
        {
            p += 3;
            const float x = text.ReadReal(p, 0), y = text.ReadReal(p, 0), z = text.ReadReal(p, 0);
            AddNormal(c, x, y, z);
        }
        else if (first == 'v' && second == 't' && IsObjBlank(text.At(p + 2)))
        {
            // A third coordinate (3D textures) is passed over.
            p += 3;
            const float u = text.ReadReal(p, 0), v = text.ReadReal(p, 0);
            AddTexCoord(c, u, v);
        }
        else if (first == 'f' && IsObjBlank(second))
        {
            raw.clear();
            for (p = text.SkipBlanks(p + 2); !IsObjLineStop(text.At(p)); p = text.SkipBlanks(p))
            {
                // v, v/vt, v//vn or v/vt/vn; an empty or unreadable number is 0, none.
                RawCorner& corner = raw.emplace_back();
                corner.position = text.ReadCornerNumber(p);
                if (text.At(p) != '/')
                    continue;
                if (text.At(++p) == '/')
                {
                    corner.normal = text.ReadCornerNumber(++p);
                    continue;
                }
                corner.texCoord = text.ReadCornerNumber(p);
                if (text.At(p) == '/')
                    corner.normal = text.ReadCornerNumber(++p);
            }
            if (!raw.empty())
                AddFace(c, raw);
        }
        else if (first == 'u' && StartsWith(p, end, "usemtl") && IsObjBlank(text.At(p + 6)))
        {
            // The name is the rest of the line, blanks included, as the library parser keeps it.
            const std::string name(p + 7, text.StopOf(p + 7));
            const auto found = c.materialNames.find(name);
            if (c.CountWork(1))
                c.material = found == c.materialNames.end() ? -1 : found->second;
        }
        else if (first == 'm' && StartsWith(p, end, "mtllib") && IsObjBlank(text.At(p + 6)))
            ReadLibraries(c, libraries, p + 7, text.StopOf(p + 7));
        line = text.NextLine(p);
    }
}

// Whether a file without faces has point or line elements, which the reader leaves out.
bool HasPointsOrLines(std::span<const char> bytes)
{
    bool lineStart = true;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    {
        const char c = bytes[i];
        if (lineStart && (c == 'l' || c == 'p') && (bytes[i + 1] == ' ' || bytes[i + 1] == '\t'))
            return true;
        if (c == '\n')
            lineStart = true;
        else if (c != ' ' && c != '\t')
            lineStart = false;
    }
    return false;
}

// False with the failure when what the file holds cannot make a mesh. The bounds come first: past
// them, faces name vertices that were not kept.
bool CheckContent(const ObjContent& c, std::span<const char> bytes, Failure& failure)
{
    if (!CheckModelSize(c.vertexCount, c.triangles, failure))
        return false;
    if (c.error)
        failure = c.error;
    else if (c.vertexCount == 0 && !HasPointsOrLines(bytes))
        // Any bytes read as OBJ, their unknown lines passed over: a file that names no vertex holds
        // nothing of a model.
        failure = {FailureKind::WrongFormat, "the file holds no OBJ vertex or face"};
    else if (c.faceSizes.empty())
        failure = {FailureKind::Damaged,
                   HasPointsOrLines(bytes)
                       ? "the model holds only points and lines, which this program does not draw"
                       : "the model holds no faces"};
    else
        return true;
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Building the mesh
//-----------------------------------------------------------------------------

XMaterial ToMaterial(const tinyobj::material_t& m)
{
    XMaterial out;
    for (int i = 0; i < 3; ++i)
    {
        out.diffuse[i] = m.diffuse[i];
        out.specular[i] = m.specular[i];
        out.emissive[i] = m.emission[i];
    }
    out.diffuse[3] = m.dissolve;
    out.power = m.shininess;
    out.textureFilename = m.diffuse_texname;
    out.hasTexture = !out.textureFilename.empty();
    return out;
}

struct CornerHash
{
    std::size_t operator()(const std::array<int, 3>& c) const
    {
        std::uint64_t h = static_cast<std::uint32_t>(c[0]);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c[1]);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(c[2]);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// What the assembly holds, near enough: a corner may become a vertex (its arrays as they grow, its
// entry in the table of corners made), a triangle its indices and its subset's.
constexpr std::uint64_t kHeldPerCorner = 144;
constexpr std::uint64_t kHeldPerTriangle = 48;

bool Build(const ObjContent& c, XMesh& mesh, Failure& failure)
{
    LoadWorkTally work;
    MeshAssembly assembly(mesh);
    LoadReservation held;
    if (!held.Add(kHeldPerCorner * c.corners.size() + kHeldPerTriangle * c.triangles, "mesh arrays",
                  failure) ||
        !assembly.Reserve(0, c.triangles, failure))
        return false;
    // Subsets in the libraries' order, the white one for faces without a material last.
    std::set<int> used;
    for (int m : c.faceMaterials)
        used.insert(m >= 0 && static_cast<std::size_t>(m) < c.materials.size() ? m : -1);
    std::unordered_map<int, std::uint32_t> subsets;
    for (int m : used)
    {
        if (!work.Count(kMaterialLoadSteps, failure))
            return false;
        if (m >= 0)
            subsets[m] = assembly.AddMaterial(ToMaterial(c.materials[static_cast<std::size_t>(m)]));
    }
    if (used.count(-1))
        subsets[-1] = assembly.AddDefaultMaterial();

    std::unordered_map<std::array<int, 3>, std::uint32_t, CornerHash> vertices;
    const auto vertexOf = [&](const std::array<int, 3>& corner)
    {
        const auto found = vertices.find(corner);
        if (found != vertices.end())
            return found->second;
        const float* p = &c.positions[static_cast<std::size_t>(corner[0]) * 3];
        // z turned around into the left-handed space (0 - z keeps a zero positive); texture rows
        // counted from the top.
        const float position[3] = {p[0], p[1], 0.0f - p[2]};
        float normal[3] = {0, 0, 0};
        if (corner[1] >= 0)
        {
            const float* n = &c.normals[static_cast<std::size_t>(corner[1]) * 3];
            normal[0] = n[0], normal[1] = n[1], normal[2] = 0.0f - n[2];
        }
        float texCoord[2] = {0, 0};
        if (corner[2] >= 0)
        {
            const float* t = &c.texCoords[static_cast<std::size_t>(corner[2]) * 2];
            texCoord[0] = t[0], texCoord[1] = 1.0f - t[1];
        }
        const std::uint32_t index = assembly.AddVertex(position, corner[1] >= 0 ? normal : nullptr,
                                                       corner[2] >= 0 ? texCoord : nullptr);
        vertices.emplace(corner, index);
        return index;
    };

    std::uint64_t budget = kTriangulationBudget;
    bool fansTold = false;
    std::vector<float> points;
    std::vector<std::uint32_t> triangles;
    std::size_t first = 0;
    for (std::size_t f = 0; f < c.faceSizes.size(); ++f)
    {
        const std::uint32_t size = c.faceSizes[f];
        const int material = c.faceMaterials[f];
        const std::uint32_t subset = subsets.at(
            material >= 0 && static_cast<std::size_t>(material) < c.materials.size() ? material : -1);
        points.clear();
        triangles.clear();
        for (std::uint32_t i = 0; i < size; ++i)
        {
            const float* p = &c.positions[static_cast<std::size_t>(c.corners[first + i][0]) * 3];
            points.insert(points.end(), p, p + 3);
        }
        const std::uint64_t budgetBefore = budget;
        const bool clipped = TriangulatePolygon(points, triangles, budget);
        if (!work.Count(size + (budgetBefore - budget) / kCornerChecksPerStep, failure))
            return false;
        if (!clipped)
        {
            // Out of time for ear clipping: this polygon and the rest are split as fans, which is
            // right for convex ones, so that the model still loads in bounded time.
            if (!fansTold)
                OutputDebugStringA(
                    "OBJ: polygons too many or too large for ear clipping are split as fans\n");
            fansTold = true;
            triangles.clear();
            for (std::uint32_t i = 1; i + 1 < size; ++i)
                triangles.insert(triangles.end(), {0, i, i + 1});
        }
        for (std::size_t t = 0; t < triangles.size(); t += 3)
        {
            // The file's fronts run counter-clockwise; with z turned around they run clockwise
            // when the corners are reversed.
            const std::uint32_t a = vertexOf(c.corners[first + triangles[t]]);
            const std::uint32_t b = vertexOf(c.corners[first + triangles[t + 1]]);
            const std::uint32_t d = vertexOf(c.corners[first + triangles[t + 2]]);
            assembly.AddTriangle(subset, a, d, b);
        }
        if (assembly.VertexCount() > kMaxModelVertices)
            return CheckModelSize(assembly.VertexCount(), 0, failure);
        first += size;
    }
    if (!work.SpendCounted(failure) || !assembly.Finish(failure))
        return false;
    TellMendedNumbers("OBJ", assembly.MendedNormals(), assembly.MendedTexCoords());
    return true;
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------

bool LoadObjMesh(std::span<const char> bytes, const ModelFileReader& files, XMesh& mesh, Failure& failure)
{
    mesh = XMesh{};
    try
    {
        if (!CheckObjNumbers(bytes, ObjText::Model, failure))
            return false;
        ObjContent content;
        LibraryReader libraries(files, content);
        ReadStatements(bytes, content, libraries);
        if (!content.error)
            content.work.SpendCounted(content.error);
        if (libraries.Refusal())
            failure = libraries.Refusal();
        else if (CheckContent(content, bytes, failure) && Build(content, mesh, failure))
        {
            mesh.source = XMeshSource::Obj;
            return true;
        }
    }
    catch (const std::bad_alloc&)
    {
        failure = {FailureKind::OutOfMemory, "out of memory"};
    }
    catch (const std::length_error&)
    {
        failure = {FailureKind::OutOfMemory, "out of memory"};
    }
    mesh = XMesh{};
    return false;
}

} // namespace platform
