// This file contains the building of one merged triangle mesh from a parsed .x document: frames and
// their transforms, meshes with polygon fans, normals with their own face indices, texture
// coordinates, vertex colours, material lists, materials and effect instances, then the sort of faces
// by material and the adjacency. Every count and index is checked against the values the object
// holds; on any failure the mesh is cleared and a reason given.
//
// Index:
//   [SECTION] Value cursor and object kinds
//   [SECTION] Materials and effect instances
//   [SECTION] One Mesh object
//   [SECTION] Frames, merging and finishing
//   [SECTION] Entry points
#include "platform/xfile/xmesh_builder.h"

#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/core/regular_file.h"
#include "platform/mesh/model_bounds.h"
#include "platform/mesh/uninitialised_words.h"
#include "platform/mesh/xmesh_geometry.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <variant>

#include <sys/mman.h>

namespace platform
{
namespace
{

//-----------------------------------------------------------------------------
// [SECTION] Value cursor and object kinds
//-----------------------------------------------------------------------------

struct BuildError
{
    Failure failure;
};

[[noreturn]] void Fail(std::string reason)
{
    throw BuildError{{FailureKind::Damaged, std::move(reason)}};
}

constexpr std::uint32_t kMaxFrameDepth = 128;
constexpr std::uint64_t kVisitCost = 64;          // budget a frame or mesh visit takes beyond its values
constexpr std::uint64_t kValuesPerLoadStep = 8;   // values copied in one step of the load's work
constexpr std::size_t kMaxUnnamedMaterials = 256; // white materials made up for faces beyond a short list

// Makes room for `count` more elements, in steps. Small pages, not huge ones: a huge page may have
// to be made by compacting memory first, which can stall a load for seconds.
template <class Vector> void Grow(Vector& v, std::size_t count)
{
    if (v.size() + count > v.capacity())
        v.reserve(std::max(v.size() + count, v.capacity() + v.capacity() / 2));
}

// memcpy for spans that may be empty, where either pointer may then be null.
void CopyBytes(void* to, const void* from, std::size_t bytes)
{
    if (bytes > 0)
        std::memcpy(to, from, bytes);
}

float AsFloat(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// 32-bit values lying together at any alignment: the document's own slots, values a binary file
// holds where they lie, or a copy of pieces joined.
class Words
{
public:
    Words() = default;
    explicit Words(const void* bytes) : bytes_(static_cast<const unsigned char*>(bytes)) {}
    std::uint32_t operator[](std::size_t i) const
    {
        std::uint32_t v;
        std::memcpy(&v, bytes_ + i * 4, 4);
        return v;
    }
    // Where value `i` begins, for copies of whole values.
    const unsigned char* At(std::size_t i) const { return bytes_ + i * 4; }
    explicit operator bool() const { return bytes_ != nullptr; }

private:
    const unsigned char* bytes_ = nullptr;
};

// Walks the values of one object; running past its end is an error, not a read beyond it. The values
// lie in pieces (the slots, and runs read in place); what is taken together and lies in more than one
// piece is copied together into `joined`, which keeps it for the build.
class Cursor
{
public:
    Cursor(const XDocument& doc, const XObject& object, const char* what, std::deque<XSlots>& joined)
        : doc_(doc), at_(object.slotBegin), end_(object.slotEnd), what_(what), joined_(joined)
    {
    }
    std::size_t Left() const { return end_ - at_; }
    void Need(std::size_t n) const
    {
        if (Left() < n)
            Fail(std::string(what_) + " ends before its data");
    }
    std::uint32_t U() { return Take(1)[0]; }
    float F() { return AsFloat(U()); }
    std::string_view S()
    {
        const std::uint32_t index = U();
        if (index >= doc_.strings.size())
            Fail(std::string(what_) + " holds a bad string");
        return doc_.strings[index];
    }
    // The next `n` values, checked; the cursor moves past them.
    Words Take(std::size_t n)
    {
        Need(n);
        const std::size_t from = at_;
        at_ += n;
        return Together(from, n);
    }
    void Skip(std::size_t n)
    {
        Need(n);
        at_ += n;
    }
    // Goes back to `position`, where it stood before.
    void Rewind(std::size_t position) { at_ = position; }
    // Moves past `count` runs of a count and that many values (the faces of a mesh), checked.
    void SkipCountedRuns(std::uint32_t count)
    {
        for (std::uint32_t done = 0; done < count;)
        {
            Need(1);
            Locate(at_);
            // Counts lying in the current piece are read in place; a run may end in the next one.
            const std::size_t last = std::min(pieceEnd_, end_);
            std::size_t at = at_;
            for (; done < count && at < last; ++done)
            {
                std::uint32_t n;
                std::memcpy(&n, pieceBase_ + (at - pieceBegin_) * 4, 4);
                at += std::size_t{n} + 1;
            }
            if (at > end_)
                Fail(std::string(what_) + " ends before its data");
            at_ = at;
        }
    }
    std::size_t Position() const { return at_; }
    // The values from `position` up to the cursor.
    Words Since(std::size_t position) { return Together(position, at_ - position); }

private:
    Words Together(std::size_t from, std::size_t n)
    {
        Locate(from);
        if (n <= pieceEnd_ - from)
            return Words(pieceBase_ + (from - pieceBegin_) * 4);
        XSlots& copy = joined_.emplace_back(n);
        for (std::size_t done = 0; done < n;)
        {
            Locate(from + done);
            const std::size_t k = std::min(n - done, pieceEnd_ - (from + done));
            std::memcpy(copy.data() + done, pieceBase_ + (from + done - pieceBegin_) * 4, k * 4);
            done += k;
        }
        return Words(copy.data());
    }

    // Makes the piece holding `slot` the current one.
    void Locate(std::size_t slot)
    {
        if (slot >= pieceBegin_ && slot < pieceEnd_)
            return;
        const std::vector<XBorrowedRun>& runs = doc_.borrowed;
        const auto next = std::upper_bound(runs.begin(), runs.end(), slot,
                                           [](std::size_t s, const XBorrowedRun& r)
                                           { return s < std::size_t{r.slot} + r.count; });
        if (next != runs.end() && next->slot <= slot)
        {
            pieceBegin_ = next->slot;
            pieceEnd_ = std::size_t{next->slot} + next->count;
            pieceBase_ = reinterpret_cast<const unsigned char*>(doc_.ValuesOf(*next));
            return;
        }
        pieceBegin_ = next == runs.begin() ? 0 : std::size_t{std::prev(next)->slot} + std::prev(next)->count;
        pieceEnd_ = next == runs.end() ? std::numeric_limits<std::size_t>::max() : next->slot;
        pieceBase_ = reinterpret_cast<const unsigned char*>(doc_.slots.data() + pieceBegin_);
    }

    const XDocument& doc_;
    std::size_t at_, end_;
    const char* what_;
    std::deque<XSlots>& joined_;
    std::size_t pieceBegin_ = 1, pieceEnd_ = 0; // none yet
    const unsigned char* pieceBase_ = nullptr;
};

enum class Kind : std::uint8_t
{
    Other,
    Mesh,
    MeshNormals,
    MeshTextureCoords,
    MeshVertexColors,
    MeshMaterialList,
    Material,
    TextureFilename,
    EffectInstance,
    EffectParamString,
    EffectParamDWord,
    EffectParamFloats,
    Frame,
    FrameTransformMatrix,
    DeclData,
    Unreadable, // a known name declared with a layout of its own
};

struct KindName
{
    Kind kind;
    const char* name;
};

constexpr KindName kKinds[] = {
    {Kind::Mesh, "Mesh"},
    {Kind::MeshNormals, "MeshNormals"},
    {Kind::MeshTextureCoords, "MeshTextureCoords"},
    {Kind::MeshVertexColors, "MeshVertexColors"},
    {Kind::MeshMaterialList, "MeshMaterialList"},
    {Kind::Material, "Material"},
    {Kind::TextureFilename, "TextureFilename"},
    {Kind::EffectInstance, "EffectInstance"},
    {Kind::EffectParamString, "EffectParamString"},
    {Kind::EffectParamDWord, "EffectParamDWord"},
    {Kind::EffectParamFloats, "EffectParamFloats"},
    {Kind::Frame, "Frame"},
    {Kind::FrameTransformMatrix, "FrameTransformMatrix"},
    {Kind::DeclData, "DeclData"},
};

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Row-vector 4x4 matrix: a point p becomes p * M.
struct Matrix
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}

bool IsIdentity(const Matrix& a)
{
    return std::memcmp(a.m, Matrix{}.m, sizeof a.m) == 0;
}

XMeshSource SourceOf(XEncoding encoding)
{
    switch (encoding)
    {
    case XEncoding::Binary:
        return XMeshSource::XBinary;
    case XEncoding::CompressedText:
        return XMeshSource::XCompressedText;
    case XEncoding::CompressedBinary:
        return XMeshSource::XCompressedBinary;
    case XEncoding::Text:
        break;
    }
    return XMeshSource::XText;
}

//-----------------------------------------------------------------------------
// [SECTION] Materials and effect instances
//-----------------------------------------------------------------------------

class Builder
{
public:
    // Reads `doc` and copies every value the mesh takes from it; `doc` stays as it is.
    Builder(const XDocument& doc, XMesh& out) : Builder(std::nullopt, &doc, out) {}
    // Owns `doc`: the arrays of decimals it holds apart (XRunOwned) are taken over by the mesh
    // where it needs them as they are.
    Builder(XDocument&& doc, XMesh& out) : Builder(std::move(doc), nullptr, out) {}

private:
    // Reads `*doc`, or the document in `owned` without one.
    Builder(std::optional<XDocument> owned, const XDocument* doc, XMesh& out)
        : owned_(std::move(owned)), doc_(doc ? *doc : *owned_), out_(out)
    {
        const XDocument& standard = StandardTemplates();
        kinds_.assign(doc_.templates.size(), Kind::Other);
        for (std::uint32_t t = 0; t < doc_.templates.size(); ++t)
        {
            for (const KindName& k : kKinds)
            {
                if (!SameNameIgnoringCase(doc_.templates[t].name, k.name))
                    continue;
                std::uint32_t s = 0;
                while (s < standard.templates.size() && standard.templates[s].name != k.name)
                    ++s;
                // Frames are read by their children only, whatever members a file gives them.
                kinds_[t] = k.kind == Kind::Frame ||
                                    (s < standard.templates.size() && SameLayout(doc_, t, standard, s))
                                ? k.kind
                                : Kind::Unreadable;
            }
        }
        // Frames naming one mesh many times repeat its data: allowed up to sixteen times the file's
        // values, or sixteen million values (a few hundred megabytes of mesh) for small files.
        budget_ = std::max<std::uint64_t>(std::uint64_t{doc_.slots.size()} * 16, std::uint64_t{1} << 24);
    }

public:
    // The slot array of the document the builder owns, given up once the mesh is built, so that
    // the work after the build can reuse its memory, which is already paged in.
    XSlots GiveUpSlots()
    {
        assert(owned_ && "only a document the builder owns can be given up");
        return std::move(owned_->slots);
    }

    void Build()
    {
        out_.source = SourceOf(doc_.encoding);
        // A run is taken by the one mesh that reads it, which holds only where no object but a
        // material is named by another, so that every mesh and its children are read once.
        if (owned_ && !owned_->floatRuns.empty())
            canTake_ =
                std::all_of(doc_.objects.begin(), doc_.objects.end(),
                            [&](const XObject& o) {
                                return !o.isReference || (o.target != kXNone &&
                                                          KindOf(doc_.objects[o.target]) == Kind::Material);
                            });
        // A top-level Mesh that a Frame names is drawn where the Frame puts it, not twice.
        std::vector<bool> referencedMesh(doc_.objects.size(), false);
        for (const XObject& frame : doc_.objects)
        {
            if (KindOf(frame) != Kind::Frame)
                continue;
            for (std::uint32_t c = frame.firstChild; c != kXNone; c = doc_.objects[c].nextSibling)
            {
                const XObject& child = doc_.objects[c];
                if (child.isReference && child.target != kXNone &&
                    KindOf(doc_.objects[child.target]) == Kind::Mesh)
                    referencedMesh[child.target] = true;
            }
        }

        for (std::uint32_t index : doc_.topLevel)
        {
            const XObject& o = doc_.objects[index];
            const Kind kind = KindOf(o);
            if (kind == Kind::Frame)
                VisitFrame(index, Matrix{}, 0);
            else if (kind == Kind::Mesh && !referencedMesh[index])
                AddMesh(o, Matrix{});
            else if (kind == Kind::Unreadable && IsGeometry(o))
                Unreadable(o);
        }
        if (meshes_ == 0)
            Fail("the file holds no mesh");
        if (out_.attributes.empty())
            Fail("the meshes of the file hold no triangles");
        RefuseNonFinite(out_.positions, 3, "position");
        if (out_.hasNormals)
            ComputeMissingNormals();
        TellMendedNumbers(".x", MendNonFiniteNormals(), MendNonFiniteTexCoords());
    }

private:
    // A NaN or an infinity in a position would reach the bounding sphere, the normalising matrix and
    // the camera; the model is refused instead, naming the first vertex that holds one.
    static void RefuseNonFinite(const std::vector<float>& values, std::size_t width, const char* what)
    {
        const auto bad =
            std::find_if(values.begin(), values.end(), [](float f) { return !std::isfinite(f); });
        if (bad != values.end())
            Fail("vertex " + std::to_string(static_cast<std::size_t>(bad - values.begin()) / width) +
                 " has a " + what + " that is not a finite number (" + std::to_string(*bad) + ")");
    }

    Kind KindOf(const XObject& o) const
    {
        return o.isReference || o.templateIndex >= kinds_.size() ? Kind::Other : kinds_[o.templateIndex];
    }
    bool IsGeometry(const XObject& o) const
    {
        const std::string& name = doc_.templates[o.templateIndex].name;
        return name == "Mesh" || name == "Frame";
    }
    [[noreturn]] void Unreadable(const XObject& o) const
    {
        Fail("template " + doc_.templates[o.templateIndex].name +
             " is declared with a layout this loader cannot read");
    }

    // The child objects of `o`, references followed; unresolved references are reported.
    template <class Visit> void ForChildren(const XObject& o, Visit visit) const
    {
        for (std::uint32_t c = o.firstChild; c != kXNone; c = doc_.objects[c].nextSibling)
        {
            const XObject& child = doc_.objects[c];
            const XObject* target = doc_.Resolve(child);
            if (!target)
                Fail("reference to an unknown object '" + std::string(child.name.substr(0, 64)) + "'");
            const std::uint32_t index = static_cast<std::uint32_t>(target - doc_.objects.data());
            const Kind kind = KindOf(*target);
            if (kind == Kind::Unreadable)
                Unreadable(*target);
            visit(index, kind, child.isReference);
        }
    }

    // The file's own bound on repeated data, and the load's steps of work (load_limits.h), which a
    // load stopped by its starter also ends on.
    void Spend(std::uint64_t amount)
    {
        if (amount > budget_)
            Fail("the file's references repeat its data too many times");
        budget_ -= amount;
        CountLoadWork(amount / kValuesPerLoadStep);
    }
    static void CountLoadWork(std::uint64_t steps)
    {
        Failure failure;
        if (!SpendLoadWork(steps, failure))
            throw BuildError{std::move(failure)};
    }

    static void ReadColor(Cursor& c, float* rgba, int n)
    {
        for (int i = 0; i < n; ++i)
            rgba[i] = c.F();
    }

    XMaterial ReadMaterial(const XObject& o)
    {
        XMaterial m;
        Cursor c(doc_, o, "Material", joined_);
        ReadColor(c, m.diffuse, 4);
        m.power = c.F();
        ReadColor(c, m.specular, 3);
        ReadColor(c, m.emissive, 3);
        ForChildren(o,
                    [&](std::uint32_t index, Kind kind, bool)
                    {
                        const XObject& child = doc_.objects[index];
                        if (kind == Kind::TextureFilename && !m.hasTexture)
                        {
                            Cursor t(doc_, child, "TextureFilename", joined_);
                            m.hasTexture = true;
                            m.textureFilename = std::string(t.S());
                        }
                        else if (kind == Kind::EffectInstance && !m.hasEffect)
                            ReadEffectInstance(child, m);
                    });
        return m;
    }

    void ReadEffectInstance(const XObject& o, XMaterial& m)
    {
        Cursor c(doc_, o, "EffectInstance", joined_);
        m.hasEffect = true;
        m.effectFilename = std::string(c.S());
        ForChildren(o,
                    [&](std::uint32_t index, Kind kind, bool)
                    {
                        const XObject& child = doc_.objects[index];
                        XEffectDefault d;
                        if (kind == Kind::EffectParamString)
                        {
                            Cursor p(doc_, child, "EffectParamString", joined_);
                            d.name = std::string(p.S());
                            d.type = XEffectDefaultType::String;
                            const std::string_view value = p.S();
                            d.bytes.assign(value.begin(), value.end());
                            d.bytes.push_back(0);
                        }
                        else if (kind == Kind::EffectParamDWord)
                        {
                            Cursor p(doc_, child, "EffectParamDWord", joined_);
                            d.name = std::string(p.S());
                            d.type = XEffectDefaultType::Dword;
                            const std::uint32_t value = p.U();
                            d.bytes.resize(4);
                            std::memcpy(d.bytes.data(), &value, 4);
                        }
                        else if (kind == Kind::EffectParamFloats)
                        {
                            Cursor p(doc_, child, "EffectParamFloats", joined_);
                            d.name = std::string(p.S());
                            d.type = XEffectDefaultType::Floats;
                            const std::uint32_t count = p.U();
                            const Words floats = p.Take(count);
                            d.bytes.resize(std::size_t{count} * 4);
                            CopyBytes(d.bytes.data(), floats.At(0), d.bytes.size());
                        }
                        else
                            return;
                        Spend(d.bytes.size() / 4 + 1);
                        m.defaults.push_back(std::move(d));
                    });
    }

    //-----------------------------------------------------------------------------
    // [SECTION] One Mesh object
    //-----------------------------------------------------------------------------

    struct Faces
    {
        Words data; // per face: count, then that many indices
        std::uint32_t count = 0;
        std::size_t slots = 0;
        std::uint64_t triangles = 0; // in the fans the faces become
    };

    // Whether every face is a triangle whose indices are below `limit`, checked in one pass without
    // a branch per value, as most meshes' faces are; otherwise the faces are walked one by one.
    static bool AreTrianglesWithin(const Faces& faces, std::uint32_t limit)
    {
        if (faces.slots != std::size_t{faces.count} * 4)
            return false;
        std::uint32_t notThree = 0, highest = 0;
        for (std::size_t at = 0; at < faces.slots; at += 4)
        {
            notThree |= faces.data[at] ^ 3u;
            highest = std::max({highest, faces.data[at + 1], faces.data[at + 2], faces.data[at + 3]});
        }
        return notThree == 0 && highest < limit;
    }

    // Reads `count` MeshFace records and checks every index against `limit`.
    static Faces ReadFaces(Cursor& c, std::uint32_t limit, const char* what)
    {
        Faces faces;
        faces.count = c.U();
        // Every face takes at least its count slot.
        if (faces.count > c.Left())
            Fail(std::string(what) + " claims more faces than it holds");
        const std::size_t first = c.Position();
        // Triangles take four values a face: a list of them is told from any other without
        // walking its counts.
        if (std::size_t{faces.count} * 4 <= c.Left())
        {
            faces.slots = std::size_t{faces.count} * 4;
            faces.data = c.Take(faces.slots);
            if (AreTrianglesWithin(faces, limit))
            {
                faces.triangles = faces.count;
                return faces;
            }
            c.Rewind(first);
        }
        c.SkipCountedRuns(faces.count);
        faces.slots = c.Position() - first;
        faces.data = c.Since(first);
        std::size_t at = 0;
        for (std::uint32_t f = 0; f < faces.count; ++f)
        {
            const std::uint32_t n = faces.data[at];
            for (std::uint32_t i = 1; i <= n; ++i)
                if (faces.data[at + i] >= limit)
                    Fail(std::string(what) + ": face " + std::to_string(f) + " uses index " +
                         std::to_string(faces.data[at + i]) + " of " + std::to_string(limit));
            if (n >= 3)
                faces.triangles += n - 2;
            at += std::size_t{n} + 1;
        }
        return faces;
    }

    // The vertex of every face corner of a mesh whose normals have a face list of their own. A
    // corner keeps its position's vertex when it names the normal that position met first in file
    // order; every other (position, normal) pair becomes a vertex of its own, numbered from the
    // mesh's vertex count in the order the pairs first appear in the file.
    struct CornerSplit
    {
        std::vector<std::uint32_t> corner;      // the vertex of each face slot; count slots unused
        UninitialisedWords extraSource;         // the position of each split vertex
        UninitialisedWords extraNormal;         // and its normal
        std::vector<std::uint32_t> firstNormal; // the normal each position keeps, kXNone for none
    };

    // Linear in the corners, whatever the file, in arrays sized once: the corners that split are
    // grouped by position (a counting sort that keeps file order), each group marks the normals it
    // has met, and the new vertices are numbered in one pass over those corners in file order. The
    // face lists are walked again rather than the split corners listed: reading them costs less
    // than fresh memory does.
    CornerSplit SplitCorners(const Faces& faces, const Faces& normalFaces, std::uint32_t vertexCount,
                             std::uint32_t normalCount)
    {
        const std::size_t corners = faces.slots - faces.count;
        // What the working arrays below take at most, held until the mesh is built.
        Failure bound;
        if (!splitHeld_.Add(std::uint64_t{corners} * 8 + std::uint64_t{vertexCount} * 8 +
                                std::uint64_t{normalCount} * 8,
                            "vertices split by their normals", bound))
            throw BuildError{std::move(bound)};
        CountLoadWork(corners / kValuesPerLoadStep);

        CornerSplit split;
        split.corner.resize(faces.slots);
        split.firstNormal.assign(vertexCount, kXNone);
        std::uint32_t* corner = split.corner.data();
        std::uint32_t* firstNormal = split.firstNormal.data();
        // Calls `visit(slot, position, normal)` for each corner that names another normal than the
        // one its position met first, in file order.
        const auto forOthers = [&](auto visit)
        {
            std::size_t at = 0;
            for (std::uint32_t f = 0; f < faces.count; ++f)
            {
                const std::uint32_t n = faces.data[at];
                for (std::size_t slot = at + 1; slot <= at + n; ++slot)
                {
                    const std::uint32_t v = faces.data[slot];
                    const std::uint32_t normal = normalFaces.data[slot];
                    if (firstNormal[v] != normal)
                        visit(static_cast<std::uint32_t>(slot), v, normal);
                }
                at += std::size_t{n} + 1;
            }
        };

        std::vector<std::uint32_t> groupEnd(std::size_t{vertexCount} + 1, 0);
        std::size_t others = 0;
        std::size_t at = 0;
        for (std::uint32_t f = 0; f < faces.count; ++f)
        {
            const std::uint32_t n = faces.data[at];
            if (normalFaces.data[at] != n)
                Fail("MeshNormals face " + std::to_string(f) + " has " +
                     std::to_string(normalFaces.data[at]) + " corners, the mesh face has " +
                     std::to_string(n));
            for (std::size_t slot = at + 1; slot <= at + n; ++slot)
            {
                const std::uint32_t v = faces.data[slot];
                const std::uint32_t normal = normalFaces.data[slot];
                if (firstNormal[v] == kXNone)
                    firstNormal[v] = normal;
                if (firstNormal[v] == normal)
                    corner[slot] = v;
                else
                {
                    ++others;
                    ++groupEnd[std::size_t{v} + 1];
                }
            }
            at += std::size_t{n} + 1;
        }
        if (others == 0)
            return split;

        // Each position's corners together, in file order: group v is [groupEnd[v], groupEnd[v + 1]).
        for (std::uint32_t v = 0; v < vertexCount; ++v)
            groupEnd[std::size_t{v} + 1] += groupEnd[v];
        UninitialisedWords grouped(others);
        {
            std::vector<std::uint32_t> next(groupEnd.begin(), groupEnd.end() - 1);
            forOthers([&](std::uint32_t slot, std::uint32_t v, std::uint32_t) { grouped[next[v]++] = slot; });
        }
        // The first corner of each pair, written where the corner's vertex goes; a pair's first
        // corner names itself.
        std::vector<std::uint32_t> seenBy(normalCount, kXNone); // the position a normal was last met with
        UninitialisedWords firstSlot(normalCount);              // the corner it was met at
        std::uint64_t pairs = 0;
        for (std::uint32_t v = 0; v < vertexCount; ++v)
            for (std::uint32_t k = groupEnd[v]; k < groupEnd[std::size_t{v} + 1]; ++k)
            {
                const std::uint32_t slot = grouped[k];
                const std::uint32_t normal = normalFaces.data[slot];
                if (seenBy[normal] != v)
                {
                    seenBy[normal] = v;
                    firstSlot[normal] = slot;
                    ++pairs;
                }
                corner[slot] = firstSlot[normal];
            }
        if (std::uint64_t{vertexCount} + pairs >= kXNone)
            Fail("Mesh has too many vertices");

        // A pair's first corner comes before its others in file order, so each later one finds
        // the new vertex already numbered. The groups are done with: their memory, already paged
        // in and at least as long as the pairs, holds the new vertices' positions.
        split.extraSource = std::move(grouped);
        split.extraSource.resize(pairs);
        split.extraNormal.resize(pairs);
        std::uint32_t added = 0;
        forOthers(
            [&](std::uint32_t slot, std::uint32_t v, std::uint32_t normal)
            {
                const std::uint32_t first = corner[slot];
                if (first != slot)
                {
                    corner[slot] = corner[first];
                    return;
                }
                corner[slot] = vertexCount + added;
                split.extraSource[added] = v;
                split.extraNormal[added] = normal;
                ++added;
            });
        return split;
    }

    void AddMesh(const XObject& mesh, const Matrix& world)
    {
        if (++meshes_ > 0xFFFFFF)
            Fail("the file holds too many meshes");
        Cursor c(doc_, mesh, "Mesh", joined_);
        const std::uint32_t vertexCount = c.U();
        const Words positions = c.Take(std::size_t{vertexCount} * 3);
        const Faces faces = ReadFaces(c, vertexCount, "Mesh");
        Spend(kVisitCost + std::size_t{vertexCount} * 3 + faces.slots);

        const XObject* normalsObject = nullptr;
        const XObject* coordsObject = nullptr;
        const XObject* colorsObject = nullptr;
        const XObject* materialsObject = nullptr;
        const XObject* declObject = nullptr;
        ForChildren(mesh,
                    [&](std::uint32_t index, Kind kind, bool)
                    {
                        const XObject* child = &doc_.objects[index];
                        const XObject** slot = kind == Kind::MeshNormals         ? &normalsObject
                                               : kind == Kind::MeshTextureCoords ? &coordsObject
                                               : kind == Kind::MeshVertexColors  ? &colorsObject
                                               : kind == Kind::MeshMaterialList  ? &materialsObject
                                               : kind == Kind::DeclData          ? &declObject
                                                                                 : nullptr;
                        if (slot && !*slot)
                            *slot = child;
                    });

        // Normals: each face corner names its own normal; a position with several becomes several vertices.
        Words normals;
        std::uint32_t normalCount = 0;
        Faces normalFaces;
        if (normalsObject)
        {
            Cursor n(doc_, *normalsObject, "MeshNormals", joined_);
            normalCount = n.U();
            normals = n.Take(std::size_t{normalCount} * 3);
            normalFaces = ReadFaces(n, normalCount, "MeshNormals");
            if (normalFaces.count != faces.count)
                Fail("MeshNormals lists " + std::to_string(normalFaces.count) + " faces, the mesh has " +
                     std::to_string(faces.count));
        }

        // Vertex data in a declaration's layout stands in for the templates a mesh lacks.
        const DeclValues declared = ReadDeclData(declObject, vertexCount);
        if (!normalsObject && !declared.normals.empty())
        {
            normals = Words(declared.normals.data());
            normalCount = vertexCount;
        }

        // Normals indexed like the positions (most exporters) need no splitting. A list kept as a
        // second reading of the faces is the faces.
        const bool normalsAlongside =
            normals && (!normalsObject ||
                        (normalFaces.slots == faces.slots &&
                         (normalFaces.data.At(0) == faces.data.At(0) ||
                          std::memcmp(normalFaces.data.At(0), faces.data.At(0), faces.slots * 4) == 0)));
        // The mesh as the file numbers it is judged before its vertices split, which only adds more.
        const std::uint64_t triangles = faces.triangles;
        Failure bound;
        if (!CheckModelSize(out_.VertexCount() + std::uint64_t{vertexCount},
                            out_.attributes.size() + triangles, bound))
            throw BuildError{std::move(bound)};
        CornerSplit split;
        if (normals && !normalsAlongside)
            split = SplitCorners(faces, normalFaces, vertexCount, normalCount);
        const UninitialisedWords& extraSource = split.extraSource;
        const UninitialisedWords& extraNormal = split.extraNormal;
        std::vector<std::uint32_t>& firstNormal = split.firstNormal;
        std::vector<std::uint32_t>& corner = split.corner;
        const std::uint64_t total = std::uint64_t{vertexCount} + extraSource.size();
        // Checked before the merged arrays grow, so a model beyond the bounds costs no more memory.
        if (!CheckModelSize(out_.VertexCount() + total, out_.attributes.size() + triangles, bound) ||
            !ReserveLoadBytes(total * kModelBytesPerVertex + triangles * kModelBytesPerTriangle,
                              "mesh arrays", bound))
            throw BuildError{std::move(bound)};
        const std::uint32_t base = out_.VertexCount();
        const std::uint32_t materialBase = static_cast<std::uint32_t>(out_.materials.size());
        Spend(extraSource.size() * 3 + triangles * 4);

        // Vertex data, frame transform applied; normals by the inverse transpose, keeping their length.
        // The first mesh's arrays as the file holds them are taken whole where they can be.
        const std::size_t newVertices = static_cast<std::size_t>(total);
        const bool asHeld = base == 0 && extraSource.empty() && IsIdentity(world);
        if (!(asHeld && TakeFloats(positions, std::size_t{vertexCount} * 3, out_.positions)))
        {
            Grow(out_.positions, newVertices * 3);
            AppendPositions(positions, vertexCount, extraSource, world);
        }
        if (normals || out_.hasNormals)
        {
            // The first mesh with normals gives every earlier vertex a place for computed ones.
            out_.normals.resize(std::size_t{base} * 3, 0.0f);
            out_.hasNormals = true;
            const bool taken = asHeld && normalsAlongside && normalCount == vertexCount &&
                               TakeFloats(normals, std::size_t{vertexCount} * 3, out_.normals);
            if (!taken)
            {
                Grow(out_.normals, (std::size_t{base} + newVertices) * 3 - out_.normals.size());
                if (normalsAlongside)
                {
                    firstNormal.resize(vertexCount);
                    for (std::uint32_t v = 0; v < vertexCount; ++v)
                        firstNormal[v] = v < normalCount ? v : kXNone;
                    AppendNormals(normals, vertexCount, firstNormal, extraNormal, world);
                }
                else if (normals)
                    AppendNormals(normals, vertexCount, firstNormal, extraNormal, world);
                else
                    out_.normals.resize(out_.positions.size(), 0.0f);
            }
        }
        ranges_.push_back({base, out_.VertexCount(), static_cast<std::uint32_t>(out_.attributes.size()),
                           static_cast<std::uint32_t>(out_.attributes.size() + triangles),
                           static_cast<bool>(normals)});

        Words uv;
        std::uint32_t uvGiven = 0;
        if (coordsObject)
        {
            Cursor t(doc_, *coordsObject, "MeshTextureCoords", joined_);
            // A shorter list leaves the remaining vertices at (0, 0).
            uvGiven = std::min(t.U(), vertexCount);
            uv = t.Take(std::size_t{uvGiven} * 2);
        }
        else if (!declared.texCoords.empty())
        {
            uv = Words(declared.texCoords.data());
            uvGiven = vertexCount;
        }
        if (asHeld && coordsObject && uvGiven == vertexCount &&
            TakeFloats(uv, std::size_t{vertexCount} * 2, out_.texCoords))
            out_.hasTexCoords = true;
        else
        {
            if (coordsObject || out_.hasTexCoords)
                Grow(out_.texCoords, (std::size_t{base} + newVertices) * 2 - out_.texCoords.size());
            AppendTexCoords(coordsObject || uv, uv, uvGiven, vertexCount, extraSource, base);
        }
        AppendColors(colorsObject, declared.colors, vertexCount, extraSource, base);

        // Triangles: polygons become fans around their first corner.
        const FaceMaterials faceMaterial = ReadMaterialList(materialsObject, faces.count);
        // A mirroring transform turns clockwise faces anticlockwise; reversing them keeps each face's
        // front on the side its normals point to.
        const float* m = world.m;
        const float determinant = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                                  m[2] * (m[4] * m[9] - m[5] * m[8]);
        const std::uint32_t second = determinant < 0 ? 1 : 0, third = 1 - second;
        const std::size_t firstTriangle = out_.attributes.size();
        Grow(out_.attributes, triangles);
        out_.attributes.resize(firstTriangle + triangles);
        std::uint32_t* attribute = out_.attributes.data() + firstTriangle;
        // The split vertices of the first mesh's triangles are written over their own face slots
        // (three a face where four were), and the mesh takes that array: no fresh memory for them.
        if (base == 0 && !corner.empty() && triangles == faces.count &&
            faces.slots == std::size_t{faces.count} * 4)
        {
            for (std::size_t f = 0; f < faces.count; ++f)
            {
                const std::uint32_t first = corner[f * 4 + 1], next = corner[f * 4 + 2 + second],
                                    last = corner[f * 4 + 2 + third];
                corner[f * 3] = first;
                corner[f * 3 + 1] = next;
                corner[f * 3 + 2] = last;
                attribute[f] = materialBase + faceMaterial(static_cast<std::uint32_t>(f));
            }
            corner.resize(faces.count * std::size_t{3});
            out_.indices = std::move(corner);
            return;
        }
        const std::size_t firstIndex = out_.indices.size();
        Grow(out_.indices, triangles * 3);
        out_.indices.resize(firstIndex + triangles * 3);
        std::uint32_t* index = out_.indices.data() + firstIndex;
        const Words vertexOf = corner.empty() ? faces.data : Words(corner.data());
        std::size_t at = 0;
        for (std::uint32_t f = 0; f < faces.count; ++f)
        {
            const std::uint32_t n = faces.data[at];
            for (std::uint32_t i = 2; i < n; ++i)
            {
                index[0] = base + vertexOf[at + 1];
                index[1] = base + vertexOf[at + i + second];
                index[2] = base + vertexOf[at + i + third];
                index += 3;
                *attribute++ = materialBase + faceMaterial(f);
            }
            at += std::size_t{n} + 1;
        }
    }

    void AppendPositions(Words positions, std::uint32_t count, std::span<const std::uint32_t> extra,
                         const Matrix& world)
    {
        std::vector<float>& out = out_.positions;
        const std::size_t begin = out.size();
        out.resize(begin + (std::size_t{count} + extra.size()) * 3);
        float* dst = out.data() + begin;
        CopyBytes(dst, positions.At(0), std::size_t{count} * 12);
        for (std::size_t i = 0; i < extra.size(); ++i)
            std::memcpy(dst + (count + i) * 3, positions.At(std::size_t{extra[i]} * 3), 12);
        if (IsIdentity(world))
            return;
        const float* m = world.m;
        for (float* p = dst; p != out.data() + out.size(); p += 3)
        {
            const float x = p[0], y = p[1], z = p[2];
            p[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
            p[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
            p[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
        }
    }

    void AppendNormals(Words normals, std::uint32_t count, const std::vector<std::uint32_t>& firstNormal,
                       std::span<const std::uint32_t> extraNormal, const Matrix& world)
    {
        std::vector<float>& out = out_.normals;
        const std::size_t begin = out.size();
        out.resize(begin + (std::size_t{count} + extraNormal.size()) * 3, 0.0f);
        float* dst = out.data() + begin;
        for (std::uint32_t v = 0; v < count; ++v)
            if (firstNormal[v] != kXNone)
                std::memcpy(dst + std::size_t{v} * 3, normals.At(std::size_t{firstNormal[v]} * 3), 12);
        for (std::size_t i = 0; i < extraNormal.size(); ++i)
            std::memcpy(dst + (count + i) * 3, normals.At(std::size_t{extraNormal[i]} * 3), 12);
        if (IsIdentity(world))
            return;
        // The inverse transpose of the upper 3x3, up to a scale that the length restore removes.
        const float* m = world.m;
        const float c[9] = {
            m[5] * m[10] - m[6] * m[9], m[6] * m[8] - m[4] * m[10], m[4] * m[9] - m[5] * m[8],
            m[2] * m[9] - m[1] * m[10], m[0] * m[10] - m[2] * m[8], m[1] * m[8] - m[0] * m[9],
            m[1] * m[6] - m[2] * m[5],  m[2] * m[4] - m[0] * m[6],  m[0] * m[5] - m[1] * m[4]};
        const float det = m[0] * c[0] + m[1] * c[1] + m[2] * c[2];
        const float sign = det < 0 ? -1.0f : 1.0f;
        for (float* n = dst; n != out.data() + out.size(); n += 3)
        {
            const float x = n[0], y = n[1], z = n[2];
            const float length = std::sqrt(x * x + y * y + z * z);
            float r[3] = {x * c[0] + y * c[3] + z * c[6], x * c[1] + y * c[4] + z * c[7],
                          x * c[2] + y * c[5] + z * c[8]};
            const float rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            const float scale = rl > 0 ? sign * length / rl : 0.0f;
            n[0] = r[0] * scale;
            n[1] = r[1] * scale;
            n[2] = r[2] * scale;
        }
    }

    void AppendTexCoords(bool present, Words uv, std::uint32_t given, std::uint32_t count,
                         std::span<const std::uint32_t> extra, std::uint32_t base)
    {
        if (!present && !out_.hasTexCoords)
            return;
        std::vector<float>& out = out_.texCoords;
        if (!out_.hasTexCoords)
            out.assign(std::size_t{base} * 2, 0.0f);
        out_.hasTexCoords = true;
        const std::size_t begin = out.size();
        out.resize(out_.positions.size() / 3 * 2, 0.0f);
        if (!present)
            return;
        float* dst = out.data() + begin;
        CopyBytes(dst, uv.At(0), std::size_t{given} * 8);
        for (std::size_t i = 0; i < extra.size(); ++i)
            if (extra[i] < given)
                std::memcpy(dst + (count + i) * 2, uv.At(std::size_t{extra[i]} * 2), 8);
    }

    // Normals, first texture coordinates and first colours of a DeclData, for each vertex; empty
    // where the declaration has none of that usage and type.
    struct DeclValues
    {
        std::vector<float> normals;           // 3 per vertex
        std::vector<std::uint32_t> texCoords; // 2 float bits per vertex
        std::vector<std::uint32_t> colors;    // A8R8G8B8 per vertex
    };

    DeclValues ReadDeclData(const XObject* object, std::uint32_t vertexCount)
    {
        DeclValues out;
        if (!object)
            return out;
        Cursor c(doc_, *object, "DeclData", joined_);
        const std::uint32_t elements = c.U();
        const Words element = c.Take(std::size_t{elements} * 4);
        // DWORDs per element, by declaration type (FLOAT1 .. FLOAT16_4).
        static constexpr std::uint32_t kSizes[] = {1, 2, 3, 4, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2};
        std::uint64_t stride = 0;
        int normalAt = -1, uvAt = -1, colorAt = -1;
        for (std::uint32_t e = 0; e < elements; ++e)
        {
            const std::uint32_t type = element[e * 4], usage = element[e * 4 + 2],
                                usageIndex = element[e * 4 + 3];
            if (type >= std::size(kSizes))
                Fail("DeclData names an unknown element type " + std::to_string(type));
            const int at = stride < 64 ? static_cast<int>(stride) : -1;
            if (usageIndex == 0 && usage == 3 && type == 2 && normalAt < 0) // NORMAL, FLOAT3
                normalAt = at;
            else if (usageIndex == 0 && usage == 5 && type == 1 && uvAt < 0) // TEXCOORD, FLOAT2
                uvAt = at;
            else if (usageIndex == 0 && usage == 10 && type == 4 && colorAt < 0) // COLOR, D3DCOLOR
                colorAt = at;
            stride += kSizes[type];
        }
        const std::uint32_t words = c.U();
        if (stride * vertexCount != words)
            Fail("DeclData holds " + std::to_string(words) + " values, its " + std::to_string(vertexCount) +
                 " vertices need " + std::to_string(stride * vertexCount));
        const Words data = c.Take(words);
        auto gather = [&](int at, std::size_t width, auto& into)
        {
            if (at < 0)
                return;
            into.resize(std::size_t{vertexCount} * width);
            for (std::uint32_t v = 0; v < vertexCount; ++v)
                CopyBytes(&into[std::size_t{v} * width], data.At(v * stride + static_cast<std::size_t>(at)),
                          width * 4);
        };
        gather(normalAt, 3, out.normals);
        gather(uvAt, 2, out.texCoords);
        gather(colorAt, 1, out.colors);
        return out;
    }

    static std::uint32_t ToByte(float f)
    {
        if (!(f > 0.0f))
            return 0;
        if (f >= 1.0f)
            return 255;
        return static_cast<std::uint32_t>(f * 255.0f + 0.5f);
    }

    void AppendColors(const XObject* object, const std::vector<std::uint32_t>& declared, std::uint32_t count,
                      std::span<const std::uint32_t> extra, std::uint32_t base)
    {
        if (!object && declared.empty() && !out_.hasColors)
            return;
        std::vector<std::uint32_t>& out = out_.colors;
        if (!out_.hasColors)
            out.assign(base, 0xFFFFFFFFu);
        out_.hasColors = true;
        const std::size_t begin = out.size();
        out.resize(out_.positions.size() / 3, 0xFFFFFFFFu);
        if (!object)
        {
            CopyBytes(out.data() + begin, declared.data(), declared.size() * 4);
            for (std::size_t i = 0; i < extra.size() && !declared.empty(); ++i)
                out[begin + count + i] = out[begin + extra[i]];
            return;
        }
        Cursor c(doc_, *object, "MeshVertexColors", joined_);
        const std::uint32_t given = c.U();
        if (given > c.Left() / 5)
            Fail("MeshVertexColors claims more colours than it holds");
        for (std::uint32_t i = 0; i < given; ++i)
        {
            const std::uint32_t v = c.U();
            float rgba[4];
            ReadColor(c, rgba, 4);
            if (v >= count)
                Fail("MeshVertexColors names vertex " + std::to_string(v) + " of " + std::to_string(count));
            out[begin + v] =
                ToByte(rgba[3]) << 24 | ToByte(rgba[0]) << 16 | ToByte(rgba[1]) << 8 | ToByte(rgba[2]);
        }
        for (std::size_t i = 0; i < extra.size(); ++i)
            out[begin + count + i] = out[begin + extra[i]];
    }

    // The material of each face, read from the list where it lies; a list shorter than the faces
    // repeats its last entry, and no list means material 0.
    struct FaceMaterials
    {
        Words list;
        std::uint32_t listed = 0;
        std::uint32_t operator()(std::uint32_t face) const
        {
            return listed == 0 ? 0 : list[std::min(face, listed - 1)];
        }
    };

    // Checks the material of every face; appends the list's materials (or the default one) to the mesh.
    FaceMaterials ReadMaterialList(const XObject* object, std::uint32_t faceCount)
    {
        FaceMaterials faceMaterial;
        std::vector<XMaterial> materials;
        std::uint32_t declared = 0;
        std::uint64_t held = 0;
        std::uint32_t highestUsed = 0;
        if (object)
        {
            Cursor c(doc_, *object, "MeshMaterialList", joined_);
            declared = c.U();
            faceMaterial.listed = c.U();
            faceMaterial.list = c.Take(faceMaterial.listed);
            for (std::uint32_t f = 0; f < faceCount; ++f)
            {
                const std::uint32_t m = faceMaterial(f);
                if (m >= std::max(declared, 1u))
                    Fail("MeshMaterialList: face " + std::to_string(f) + " uses material " +
                         std::to_string(m) + " of " + std::to_string(declared));
                highestUsed = std::max(highestUsed, m);
            }
            ForChildren(*object,
                        [&](std::uint32_t index, Kind kind, bool)
                        {
                            if (kind != Kind::Material)
                                return;
                            ++held;
                            if (materials.size() < declared)
                                materials.push_back(ReadMaterial(doc_.objects[index]));
                        });
        }
        if (!object)
            out_.defaultMaterial = true;
        // A list naming fewer materials than its faces use gets white ones for the rest; declared
        // materials that neither the list names nor a face uses are not made up.
        if (highestUsed >= materials.size() + kMaxUnnamedMaterials)
            Fail("MeshMaterialList: faces use material " + std::to_string(highestUsed) + ", the list names " +
                 std::to_string(materials.size()));
        // Beyond the white ones made up for a short list, a count the list cannot hold is a fault.
        if (declared > held + kMaxUnnamedMaterials)
            Fail("MeshMaterialList declares " + std::to_string(declared) + " materials and holds " +
                 std::to_string(held));
        materials.resize(std::max<std::size_t>(materials.size(), std::size_t{highestUsed} + 1));
        Spend(materials.size());
        CountLoadWork(materials.size() * kMaterialLoadSteps);
        for (XMaterial& m : materials)
            out_.materials.push_back(std::move(m));
        return faceMaterial;
    }

    //-----------------------------------------------------------------------------
    // [SECTION] Frames, merging and finishing
    //-----------------------------------------------------------------------------

    void VisitFrame(std::uint32_t index, const Matrix& parent, std::uint32_t depth)
    {
        if (depth >= kMaxFrameDepth)
            Fail("frames nest deeper than " + std::to_string(kMaxFrameDepth) +
                 " levels, or reference each other in a loop");
        Spend(kVisitCost);
        const XObject& frame = doc_.objects[index];
        Matrix local;
        bool haveLocal = false;
        ForChildren(frame,
                    [&](std::uint32_t child, Kind kind, bool)
                    {
                        if (kind != Kind::FrameTransformMatrix || haveLocal)
                            return;
                        Cursor c(doc_, doc_.objects[child], "FrameTransformMatrix", joined_);
                        const Words m = c.Take(16);
                        for (int i = 0; i < 16; ++i)
                        {
                            local.m[i] = AsFloat(m[i]);
                            if (!std::isfinite(local.m[i]))
                                Fail("the FrameTransformMatrix of frame '" +
                                     std::string(frame.name.substr(0, 64)) +
                                     "' holds a value that is not a finite number (" +
                                     std::to_string(local.m[i]) + ")");
                        }
                        haveLocal = true;
                    });
        // Row vectors: the frame's own transform acts first, then its parent's.
        const Matrix world = Multiply(local, parent);
        ForChildren(frame,
                    [&](std::uint32_t child, Kind kind, bool)
                    {
                        if (kind == Kind::Frame)
                            VisitFrame(child, world, depth + 1);
                        else if (kind == Kind::Mesh)
                            AddMesh(doc_.objects[child], world);
                    });
    }

    // Meshes without normals that are merged with meshes that have them get normals from their faces.
    // The vertices and triangles of one Mesh object in the merged mesh, and whether it gave normals.
    struct MeshRange
    {
        std::uint32_t firstVertex, lastVertex, firstTriangle, lastTriangle;
        bool hasNormals;
    };

    void ComputeMissingNormals()
    {
        for (const MeshRange& r : ranges_)
            if (!r.hasNormals && r.lastVertex != r.firstVertex)
                ComputeRangeNormals(r, out_.normals.data() + std::size_t{r.firstVertex} * 3);
    }

    // Old exporters wrote NaN and infinities (1.#QNAN0, -1.#IND00) for the normals of degenerate
    // faces, and a finite normal can overflow under a frame's transform: each such vertex gets the
    // normal computed as for a mesh without normals, the rest of the file's normals are kept.
    // Returns the number of vertices mended.
    std::uint64_t MendNonFiniteNormals()
    {
        const auto finite = [](const float* n)
        { return std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]); };
        std::uint64_t mended = 0;
        std::vector<float> computed;
        for (const MeshRange& r : ranges_)
        {
            if (!r.hasNormals)
                continue;
            float* normals = out_.normals.data() + std::size_t{r.firstVertex} * 3;
            const std::uint32_t count = r.lastVertex - r.firstVertex;
            std::uint32_t v = 0;
            while (v < count && finite(normals + std::size_t{v} * 3))
                ++v;
            if (v == count)
                continue;
            computed.assign(std::size_t{count} * 3, 0.0f);
            ComputeRangeNormals(r, computed.data());
            for (; v < count; ++v)
                if (!finite(normals + std::size_t{v} * 3))
                {
                    std::memcpy(normals + std::size_t{v} * 3, computed.data() + std::size_t{v} * 3, 12);
                    ++mended;
                }
        }
        return mended;
    }

    // A texture coordinate that is not finite (as old exporters wrote for degenerate faces) becomes
    // 0. Returns the number of values mended.
    std::uint64_t MendNonFiniteTexCoords()
    {
        std::uint64_t mended = 0;
        for (float& value : out_.texCoords)
            if (!std::isfinite(value))
            {
                value = 0.0f;
                ++mended;
            }
        return mended;
    }

    // Writes the welded vertex normals of one mesh's vertices to `into`, three floats a vertex.
    void ComputeRangeNormals(const MeshRange& r, float* into) const
    {
        std::vector<std::uint32_t> local(out_.indices.begin() + std::size_t{r.firstTriangle} * 3,
                                         out_.indices.begin() + std::size_t{r.lastTriangle} * 3);
        for (std::uint32_t& v : local)
            v -= r.firstVertex;
        const PositionView view{
            reinterpret_cast<const unsigned char*>(out_.positions.data() + std::size_t{r.firstVertex} * 3),
            12, r.lastVertex - r.firstVertex};
        ComputeWeldedVertexNormals(view, local.data(), r.lastTriangle - r.firstTriangle,
                                   reinterpret_cast<unsigned char*>(into), 12);
    }

    // Moves the owned document's array that holds `values` into `into`, when it holds exactly the
    // `count` floats asked for and `into` is empty: the mesh then has them without a copy. The
    // run is left empty, and no later read comes back to it (canTake_).
    bool TakeFloats(Words values, std::size_t count, std::vector<float>& into)
    {
        if (!canTake_ || !into.empty() || count == 0)
            return false;
        for (const XBorrowedRun& run : doc_.borrowed)
        {
            const auto* held = std::get_if<XRunOwned>(&run.values);
            if (!held || static_cast<const void*>(doc_.ValuesOf(run)) != values.At(0))
                continue;
            std::vector<float>& floats = owned_->floatRuns[held->index];
            if (floats.size() != count)
                return false;
            into = std::move(floats);
            return true;
        }
        return false;
    }

    std::optional<XDocument> owned_; // the document, when the builder owns it
    const XDocument& doc_;
    XMesh& out_;
    bool canTake_ = false;
    std::deque<XSlots> joined_; // values taken together that lay in pieces
    std::vector<Kind> kinds_;
    std::uint64_t budget_ = 0;
    std::uint32_t meshes_ = 0;
    std::vector<MeshRange> ranges_;
    LoadReservation splitHeld_; // the working arrays of vertices split by their normals
};

// Orders the faces by material, keeping file order within each, so every subset is one range, then
// finds each face's neighbours when asked. Needs nothing of the document, which may be gone.
void OrderAndConnect(XMesh& mesh, bool withAdjacency, Workspace& workspace)
{
    // Faces ordered by material, keeping file order within each, so every subset is one range.
    const std::size_t materialCount = mesh.materials.size();
    const std::uint32_t triangles = mesh.TriangleCount();
    bool sorted = true;
    for (std::uint32_t t = 1; t < triangles && sorted; ++t)
        sorted = mesh.attributes[t - 1] <= mesh.attributes[t];
    if (!sorted)
    {
        std::vector<std::uint32_t> start(materialCount + 1, 0);
        for (std::uint32_t a : mesh.attributes)
            ++start[a + 1];
        for (std::size_t m = 0; m < materialCount; ++m)
            start[m + 1] += start[m];
        std::vector<std::uint32_t> indices(mesh.indices.size());
        for (std::uint32_t t = 0; t < triangles; ++t)
        {
            const std::uint32_t to = start[mesh.attributes[t]]++;
            std::memcpy(&indices[std::size_t{to} * 3], &mesh.indices[std::size_t{t} * 3], 12);
        }
        mesh.indices.swap(indices);
        std::sort(mesh.attributes.begin(), mesh.attributes.end());
    }

    if (!withAdjacency)
        return;
    mesh.adjacency.resize(mesh.indices.size());
    const PositionView view{reinterpret_cast<const unsigned char*>(mesh.positions.data()), 12,
                            mesh.VertexCount()};
    ComputeAdjacency(view, mesh.indices.data(), triangles, mesh.adjacency.data(), &workspace);
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------

namespace
{

// Runs one step of the build; a failure clears the mesh and gives its kind and reason.
template <class Step> bool Guarded(XMesh& mesh, Failure& failure, Step step)
{
    try
    {
        step();
        return true;
    }
    catch (const BuildError& e)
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
    mesh = XMesh{};
    return false;
}

// Parses, lets the source go (`sourceDone`), builds, drops the document, then orders and connects
// the faces: the source, the parsed values and the working arrays of adjacency are never all held
// at once. A document that reads values in place keeps the source until it is built.
template <class SourceDone>
bool LoadFromBytes(std::span<const char> bytes, bool mappedFile, XMesh& mesh, Failure& failure,
                   SourceDone sourceDone, bool withAdjacency)
{
    mesh = XMesh{};
    XDocument document;
    const bool parsed =
        mappedFile ? ParseMappedXFile(bytes, document, failure) : ParseXFile(bytes, document, failure);
    const bool inPlace = document.ReadsInPlace();
    if (!inPlace)
        sourceDone();
    // The builder owns the document, so the mesh may take its arrays over, and drops it once built.
    XSlots parsedSlots;
    const bool built = parsed && Guarded(mesh, failure,
                                         [&]
                                         {
                                             Builder builder(std::move(document), mesh);
                                             builder.Build();
                                             parsedSlots = builder.GiveUpSlots();
                                         });
    if (inPlace)
        sourceDone();
    if (!built)
        return false;
    // The parsed values are paged in and no longer needed: adjacency works in their memory.
    Workspace workspace(std::move(parsedSlots));
    return Guarded(mesh, failure, [&] { OrderAndConnect(mesh, withAdjacency, workspace); });
}

} // namespace

bool BuildXMesh(const XDocument& document, XMesh& mesh, Failure& failure)
{
    mesh = XMesh{};
    return Guarded(mesh, failure, [&] { Builder(document, mesh).Build(); }) &&
           Guarded(mesh, failure,
                   [&]
                   {
                       Workspace workspace;
                       OrderAndConnect(mesh, true, workspace);
                   });
}

bool LoadXMesh(std::span<const char> bytes, XMesh& mesh, Failure& failure)
{
    return LoadFromBytes(
        bytes, false, mesh, failure, [] {}, true);
}

bool LoadXMeshFile(const std::string& path, XMesh& mesh, Failure& failure, bool withAdjacency)
{
    mesh = XMesh{};
    RegularFile file;
    if (!OpenModelFile(path, file, failure))
        return false;
    const auto size = static_cast<std::size_t>(file.Size());
    if (!ReserveLoadBytes(size, "model files", failure))
        return false;
    // Mapped, so the bytes are read once, straight from the page cache.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Descriptor(), 0);
    if (mapped == MAP_FAILED)
    {
        failure = {FailureKind::Unreadable, "cannot read " + path + ": " + std::strerror(errno)};
        return false;
    }
    // The mapping goes as soon as the file is parsed, before the mesh is built.
    return LoadFromBytes(
        std::span<const char>(static_cast<const char*>(mapped), size), true, mesh, failure,
        [&] { ::munmap(mapped, size); }, withAdjacency);
}

} // namespace platform
