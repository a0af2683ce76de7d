// This file contains the OBJ reader. The statements are read where the file lies, a line at a time
// (obj_text.h); tinyobjloader reads the material libraries. Each face is built as it is read, while
// what it names is at hand: split by ear clipping, so that concave polygons stay inside themselves,
// its corners made vertices (obj_corner_vertices.h) and its triangles kept until the materials the
// faces use are known.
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
#include "platform/models/obj_corner_vertices.h"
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
    std::vector<float> positions;                // 3 per vertex
    std::vector<float> normals;                  // 3 per normal
    std::vector<float> texCoords;                // 2 per coordinate
    std::vector<std::array<int, 3>> faceCorners; // of the face being read
    std::uint64_t faces = 0;                     // kept
    std::vector<tinyobj::material_t> materials;  // of every library read, in the order read
    std::map<std::string, int> materialNames;    // to their place in `materials`
    std::set<std::string> librariesRead;         // by the names the file gives them
    int material = -1;
    std::uint64_t vertexCount = 0; // counted on past the bound, so that a refusal says how many
    std::uint64_t triangles = 0;
    Failure error; // the first fault; reading ends at it
    LoadWorkTally work;
    LoadReservation held;
    std::uint64_t unreserved = 0; // kept since the last reservation

    explicit ObjContent(XMesh& mesh) : assembly(mesh) {}

    // The mesh as it is built.
    MeshAssembly assembly;
    ObjCornerVertices vertices;
    std::vector<std::uint32_t> madeTriangles;              // three vertices each, fronts clockwise
    std::vector<std::pair<int, std::size_t>> materialRuns; // a material and its first triangle
    std::uint64_t triangulationBudget = kTriangulationBudget;
    bool fansTold = false;
    std::vector<float> points;        // of the polygon being split
    std::vector<std::uint32_t> split; // its triangles' corners
    Failure refusal;                  // the vertex bound passed by the vertices made; building ends
    LoadReservation meshHeld;
    std::uint64_t meshUnreserved = 0;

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
    // The same for the mesh's arrays.
    void HoldMesh(std::uint64_t bytes)
    {
        meshUnreserved += bytes;
        if (meshUnreserved >= (std::uint64_t{1} << 20) && !error &&
            meshHeld.Add(meshUnreserved, "mesh arrays", error))
            meshUnreserved = 0;
    }
};

void BuildFace(ObjContent& c);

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
        ModelBytes bytes;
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
        c.positions.push_back(x);
        c.positions.push_back(y);
        c.positions.push_back(z);
        c.Hold(3 * sizeof(float));
    }
}

void AddNormal(ObjContent& c, float x, float y, float z)
{
    if (c.CountWork(1) && c.Keeping() && c.normals.size() / 3 < kMaxModelVertices)
    {
        c.normals.push_back(x);
        c.normals.push_back(y);
        c.normals.push_back(z);
        c.Hold(3 * sizeof(float));
    }
}

void AddTexCoord(ObjContent& c, float u, float v)
{
    if (c.CountWork(1) && c.Keeping() && c.texCoords.size() / 2 < kMaxModelVertices)
    {
        c.texCoords.push_back(u);
        c.texCoords.push_back(v);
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
    c.faceCorners.clear();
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
        c.faceCorners.push_back(corner);
    }
    ++c.faces;
    BuildFace(c);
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

// How far the reading gets before the pages behind it are handed back.
constexpr std::ptrdiff_t kReleaseStride = std::ptrdiff_t{8} << 20;

// Reads the statements of the file into `c`, one line at a time: v, vn, vt, f, usemtl and mtllib;
// every other line (comments, groups, objects, smoothing, points and lines) is passed over.
void ReadStatements(std::span<const char> bytes, ObjContent& c, LibraryReader& libraries)
{
    const char* const end = bytes.data() + bytes.size();
    ObjTextReader text(end);
    std::vector<RawCorner> raw;
    const char* kept = bytes.data(); // the first byte whose page is still held
    for (const char* line = bytes.data(); line < end && !c.error && !libraries.Refusal();)
    {
        // The pages behind the reading go back to the system when the file is mapped, so that the
        // file and the mesh made from it are not held whole at once.
        if (line - kept >= kReleaseStride)
        {
            ReleaseReadPages(
                {reinterpret_cast<const unsigned char*>(kept), static_cast<std::size_t>(line - kept)});
            kept = line;
        }
        const char* p = text.SkipBlanks(line);
        const char first = text.At(p);
        const char second = p < end ? text.At(p + 1) : '\0';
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
    else if (c.faces == 0)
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

// What the mesh holds, near enough: a vertex its arrays as they grow and its entry in the table of
// vertices made (a hash table's node where a position has many), a triangle its indices (kept
// here, in the assembly and in the mesh) and its subset's.
constexpr std::uint64_t kHeldPerVertex = 160;
constexpr std::uint64_t kHeldPerTriangle = 80;

// Makes the vertex of `corner`, or finds the one made before.
std::uint32_t VertexOf(ObjContent& c, const std::array<int, 3>& corner)
{
    const std::uint32_t found = c.vertices.Find(corner);
    if (found != ObjCornerVertices::kNone)
        return found;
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
    c.vertices.Add(corner);
    return c.assembly.AddVertex(position, corner[1] >= 0 ? normal : nullptr,
                                corner[2] >= 0 ? texCoord : nullptr);
}

// Splits the face just read into triangles of its vertices. Once the vertices made pass the bound,
// building ends with that refusal, while reading goes on so that a fault of the file comes first.
void BuildFace(ObjContent& c)
{
    if (c.refusal)
        return;
    const std::vector<std::array<int, 3>>& corners = c.faceCorners;
    const auto size = static_cast<std::uint32_t>(corners.size());
    c.vertices.Cover(c.positions.size() / 3);
    c.split.clear();
    const std::uint64_t budgetBefore = c.triangulationBudget;
    bool clipped = true;
    if (size == 3)
        c.split.assign({0, 1, 2});
    else
    {
        c.points.clear();
        for (const std::array<int, 3>& corner : corners)
        {
            const float* p = &c.positions[static_cast<std::size_t>(corner[0]) * 3];
            c.points.insert(c.points.end(), p, p + 3);
        }
        clipped = TriangulatePolygon(c.points, c.split, c.triangulationBudget);
    }
    if (!c.CountWork(size + (budgetBefore - c.triangulationBudget) / kCornerChecksPerStep))
        return;
    if (!clipped)
    {
        // Out of time for ear clipping: this polygon and the rest are split as fans, which is
        // right for convex ones, so that the model still loads in bounded time.
        if (!c.fansTold)
            OutputDebugStringA("OBJ: polygons too many or too large for ear clipping are split as fans\n");
        c.fansTold = true;
        c.split.clear();
        for (std::uint32_t i = 1; i + 1 < size; ++i)
            c.split.insert(c.split.end(), {0, i, i + 1});
    }
    if (c.materialRuns.empty() || c.materialRuns.back().first != c.material)
        c.materialRuns.emplace_back(c.material, c.madeTriangles.size() / 3);
    const std::uint32_t verticesBefore = c.assembly.VertexCount();
    for (std::size_t t = 0; t < c.split.size(); t += 3)
    {
        // The file's fronts run counter-clockwise; with z turned around they run clockwise
        // when the corners are reversed.
        const std::uint32_t a = VertexOf(c, corners[c.split[t]]);
        const std::uint32_t b = VertexOf(c, corners[c.split[t + 1]]);
        const std::uint32_t d = VertexOf(c, corners[c.split[t + 2]]);
        c.madeTriangles.push_back(a);
        c.madeTriangles.push_back(d);
        c.madeTriangles.push_back(b);
    }
    c.HoldMesh(kHeldPerVertex * (c.assembly.VertexCount() - verticesBefore) +
               kHeldPerTriangle * (c.split.size() / 3));
    if (c.assembly.VertexCount() > kMaxModelVertices)
        CheckModelSize(c.assembly.VertexCount(), 0, c.refusal);
}

// Hands the triangles to the assembly, one subset per material the faces use in the libraries'
// order and the white one for faces without a material last, and writes the mesh.
bool FinishMesh(ObjContent& c, Failure& failure)
{
    if (c.refusal)
    {
        failure = c.refusal;
        return false;
    }
    const auto subsetKey = [&](int m)
    { return m >= 0 && static_cast<std::size_t>(m) < c.materials.size() ? m : -1; };
    std::set<int> used;
    for (const auto& run : c.materialRuns)
        used.insert(subsetKey(run.first));
    std::unordered_map<int, std::uint32_t> subsets;
    for (int m : used)
    {
        if (!c.work.Count(kMaterialLoadSteps, failure))
            return false;
        if (m >= 0)
            subsets[m] = c.assembly.AddMaterial(ToMaterial(c.materials[static_cast<std::size_t>(m)]));
    }
    if (used.count(-1))
        subsets[-1] = c.assembly.AddDefaultMaterial();
    const std::size_t triangleCount = c.madeTriangles.size() / 3;
    if (!c.assembly.Reserve(0, triangleCount, failure))
        return false;
    for (std::size_t r = 0; r < c.materialRuns.size(); ++r)
    {
        const std::uint32_t subset = subsets.at(subsetKey(c.materialRuns[r].first));
        const std::size_t end = r + 1 < c.materialRuns.size() ? c.materialRuns[r + 1].second : triangleCount;
        for (std::size_t t = c.materialRuns[r].second; t < end; ++t)
            c.assembly.AddTriangle(subset, c.madeTriangles[3 * t], c.madeTriangles[3 * t + 1],
                                   c.madeTriangles[3 * t + 2]);
    }
    c.madeTriangles = {};
    if (!c.work.SpendCounted(failure) || !c.assembly.Finish(failure))
        return false;
    TellMendedNumbers("OBJ", c.assembly.MendedNormals(), c.assembly.MendedTexCoords());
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
        ObjContent content(mesh);
        LibraryReader libraries(files, content);
        ReadStatements(bytes, content, libraries);
        if (!content.error)
            content.work.SpendCounted(content.error);
        if (libraries.Refusal())
            failure = libraries.Refusal();
        else if (CheckContent(content, bytes, failure) && FinishMesh(content, failure))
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
