// This file contains edge adjacency, vertex-normal generation and the bounding sphere for triangle
// lists. Positions that are bitwise equal (with -0 read as 0) are one point, found by hashing, so a
// mesh whose faces carry their own copies of shared corners still welds into one surface. Large
// meshes are shared among a few worker threads that are joined before each function returns.
// Nothing here fails apart from std::bad_alloc, thrown before any output is written.
#include "platform/mesh/xmesh_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace platform
{
namespace
{

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kShortList = 32; // edges around a point scanned rather than searched

std::uint32_t Bits(float f)
{
    if (f == 0.0f)
        return 0; // -0 and +0 are the same place
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::uint64_t Mix(std::uint64_t z)
{
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Every bit of the three coordinates reaches every bit of the hash, so grids of round numbers
// spread over the table as well as scanned data does.
std::uint64_t HashPosition(const float* p)
{
    const std::uint64_t xy = Bits(p[0]) | (std::uint64_t{Bits(p[1])} << 32);
    return Mix(xy ^ Mix(Bits(p[2]) + 0x9E3779B97F4A7C15ull));
}

bool SamePosition(const float* a, const float* b)
{
    return Bits(a[0]) == Bits(b[0]) && Bits(a[1]) == Bits(b[1]) && Bits(a[2]) == Bits(b[2]);
}

std::uint32_t Root(std::vector<std::uint32_t>& parent, std::uint32_t v)
{
    while (parent[v] != v)
    {
        parent[v] = parent[parent[v]];
        v = parent[v];
    }
    return v;
}

void Unite(std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b)
{
    a = Root(parent, a);
    b = Root(parent, b);
    if (a != b)
        parent[a < b ? b : a] = a < b ? a : b;
}

// How many workers share `count` items when each should have at least `minimum` of them.
unsigned WorkerCount(std::size_t count, std::size_t minimum)
{
    const unsigned hardware = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    return static_cast<unsigned>(
        std::clamp<std::size_t>(count / std::max<std::size_t>(minimum, 1), 1, hardware));
}

// Runs work(begin, end) over [0, count) in contiguous shares on worker threads, the last share on
// the calling thread, and returns when all are done. Where a thread cannot start, its share runs
// here instead. `work` must not throw.
template <class Work> void ParallelFor(std::size_t count, std::size_t minimum, Work work)
{
    const unsigned workers = WorkerCount(count, minimum);
    std::vector<std::thread> threads;
    threads.reserve(workers); // before any thread starts, so nothing below throws but thread creation
    std::size_t begin = 0;
    for (unsigned w = 0; w + 1 < workers; ++w)
    {
        const std::size_t end = count * (w + 1) / workers;
        try
        {
            threads.emplace_back(work, begin, end);
        }
        catch (const std::system_error&)
        {
            work(begin, end);
        }
        begin = end;
    }
    work(begin, count);
    for (std::thread& t : threads)
        t.join();
}

void Normalize(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0 && std::isfinite(length))
    {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
    else
        v[0] = v[1] = v[2] = 0;
}

} // namespace

namespace
{

// PointRepresentatives, with its working arrays and its result taken from `workspace`.
std::uint32_t* WeldPositions(const PositionView& vertices, Workspace& workspace)
{
    const std::uint32_t count = vertices.count;
    std::uint32_t* reps = workspace.Take<std::uint32_t>(count);
    std::uint64_t* hashes = workspace.Take<std::uint64_t>(count);
    ParallelFor(count, 1u << 16,
                [&](std::size_t begin, std::size_t end)
                {
                    for (std::size_t v = begin; v < end; ++v)
                        hashes[v] = HashPosition(vertices.At(static_cast<std::uint32_t>(v)));
                });

    // The vertices sorted stably into 256 buckets by the top byte of their hash: equal positions
    // share a bucket, each bucket is welded in a table small enough to stay in cache, and the
    // lowest index of a position is met first.
    constexpr std::size_t kBuckets = 256;
    std::vector<std::uint32_t> bucketStart(kBuckets + 1, 0);
    for (std::uint32_t v = 0; v < count; ++v)
        ++bucketStart[(hashes[v] >> 56) + 1];
    std::size_t largest = 0;
    for (std::size_t b = 0; b < kBuckets; ++b)
    {
        largest = std::max<std::size_t>(largest, bucketStart[b + 1]);
        bucketStart[b + 1] += bucketStart[b];
    }
    std::uint32_t* order = workspace.Take<std::uint32_t>(count);
    {
        std::vector<std::uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (std::uint32_t v = 0; v < count; ++v)
            order[fill[hashes[v] >> 56]++] = v;
    }

    // Tables are made here, one per worker: a worker thread must not fail. Each slot holds a vertex
    // and the upper half of its hash, so most probes load no position; each bucket clears the part
    // of its table it uses.
    std::size_t size = 16;
    while (size < largest * 2)
        size *= 2;
    constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    const unsigned workers = WorkerCount(count, 1u << 16);
    std::uint64_t* tables = workspace.Take<std::uint64_t>(std::size_t{workers} * size);
    ParallelFor(
        kBuckets, kBuckets / workers + 1,
        [&](std::size_t firstBucket, std::size_t endBucket)
        {
            std::uint64_t* table = tables + firstBucket * workers / kBuckets * size;
            for (std::size_t b = firstBucket; b < endBucket; ++b)
            {
                const std::uint32_t begin = bucketStart[b], end = bucketStart[b + 1];
                std::size_t used = 16;
                while (used < std::size_t{end - begin} * 2)
                    used *= 2;
                std::fill(table, table + used, kEmpty);
                const std::size_t mask = used - 1;
                for (std::uint32_t i = begin; i < end; ++i)
                {
                    const std::uint32_t v = order[i];
                    const std::uint64_t hash = hashes[v];
                    const std::uint64_t tag = hash & 0xFFFFFFFF00000000ull;
                    const float* p = vertices.At(v);
                    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask)
                    {
                        const std::uint64_t entry = table[slot];
                        if (entry == kEmpty)
                        {
                            table[slot] = tag | v;
                            reps[v] = v;
                            break;
                        }
                        const auto other = static_cast<std::uint32_t>(entry);
                        if ((entry & 0xFFFFFFFF00000000ull) == tag && SamePosition(vertices.At(other), p))
                        {
                            reps[v] = other;
                            break;
                        }
                    }
                }
            }
        });
    return reps;
}

} // namespace

std::vector<std::uint32_t> PointRepresentatives(const PositionView& vertices)
{
    Workspace workspace;
    const std::uint32_t* reps = WeldPositions(vertices, workspace);
    return std::vector<std::uint32_t>(reps, reps + vertices.count);
}

void ComputeAdjacency(const PositionView& vertices, const std::uint32_t* indices, std::uint32_t triangles,
                      std::uint32_t* adjacency, Workspace* given)
{
    Workspace local;
    Workspace& workspace = given ? *given : local;
    const std::size_t corners = std::size_t{triangles} * 3;
    std::uint32_t* point = workspace.Take<std::uint32_t>(corners); // the welded point at each corner
    {
        const std::uint32_t* reps = WeldPositions(vertices, workspace);
        ParallelFor(corners, 1u << 18,
                    [&](std::size_t begin, std::size_t end)
                    {
                        for (std::size_t c = begin; c < end; ++c)
                            point[c] = reps[indices[c]];
                    });
    }

    // Every edge, filed under the point it starts from and sorted by the point it runs to, so the
    // edges a->b and b->a are found by binary search in the short lists of a and b.
    struct Edge
    {
        std::uint32_t to;
        std::uint32_t corner; // triangle * 3 + the corner the edge starts at
        bool operator<(const Edge& other) const
        {
            return to != other.to ? to < other.to : corner < other.corner;
        }
    };
    std::uint32_t* start = workspace.Take<std::uint32_t>(std::size_t{vertices.count} + 1);
    std::fill(start, start + vertices.count + 1, 0u);
    for (std::size_t c = 0; c < corners; ++c)
        ++start[point[c] + 1];
    for (std::size_t v = 0; v < vertices.count; ++v)
        start[v + 1] += start[v];
    Edge* edges = workspace.Take<Edge>(corners);
    {
        std::uint32_t* fill = workspace.Take<std::uint32_t>(vertices.count);
        std::copy(start, start + vertices.count, fill);
        for (std::size_t c = 0; c < corners; ++c)
        {
            const std::size_t next = c % 3 == 2 ? c - 2 : c + 1;
            edges[fill[point[c]]++] = Edge{point[next], static_cast<std::uint32_t>(c)};
        }
    }

    // Each point's edges are in corner order, as filled. Long lists (a fan's centre) are sorted by
    // the point they run to, corner order kept among equals, so that lookups in them stay
    // logarithmic; short ones are scanned.
    ParallelFor(vertices.count, 1u << 15,
                [&](std::size_t firstPoint, std::size_t endPoint)
                {
                    for (std::size_t a = firstPoint; a < endPoint; ++a)
                        if (start[a + 1] - start[a] > kShortList)
                            std::sort(edges + start[a], edges + start[a + 1]);
                });
    // The n-th edge of `from`'s list that runs to `to` (lists are in corner order among equals),
    // or none.
    auto nthTo = [&](std::uint32_t from, std::uint32_t to, std::size_t n) -> const Edge*
    {
        const Edge* e = edges + start[from];
        const Edge* end = edges + start[from + 1];
        if (end - e > static_cast<std::ptrdiff_t>(kShortList))
        {
            e = std::lower_bound(e, end, Edge{to, 0});
            return static_cast<std::size_t>(end - e) > n && e[n].to == to ? e + n : nullptr;
        }
        for (; e != end; ++e)
            if (e->to == to && n-- == 0)
                return e;
        return nullptr;
    };

    // The k-th edge a->b pairs with the k-th edge b->a, which makes the pairing symmetric and lets
    // every point be handled on its own. An edge with no partner that way takes another face
    // running the same way (a flipped neighbour), or none.
    ParallelFor(vertices.count, 1u << 15,
                [&](std::size_t firstPoint, std::size_t endPoint)
                {
                    for (std::size_t p = firstPoint; p < endPoint; ++p)
                    {
                        const auto a = static_cast<std::uint32_t>(p);
                        const Edge* begin = edges + start[a];
                        const Edge* end = edges + start[a + 1];
                        const bool sorted = end - begin > static_cast<std::ptrdiff_t>(kShortList);
                        for (const Edge* e = begin; e != end; ++e)
                        {
                            std::uint32_t neighbour = kNone;
                            const std::uint32_t b = e->to;
                            if (b != a)
                            {
                                // In a sorted list the edges to b run together, so the rank is a
                                // distance, not a count: many faces on one edge stay linear.
                                const Edge* same = sorted ? std::lower_bound(begin, e, Edge{b, 0}) : begin;
                                std::size_t rank = sorted ? static_cast<std::size_t>(e - same) : 0;
                                for (const Edge* o = same; o != e && !sorted; ++o)
                                    rank += o->to == b;
                                if (const Edge* back = nthTo(b, a, rank))
                                    neighbour = back->corner / 3;
                                // No triangle has two edges a->b, so in a sorted list this ends
                                // within two steps.
                                for (const Edge* o = same; o != end && neighbour == kNone; ++o)
                                    if (o->to == b && o->corner / 3 != e->corner / 3)
                                        neighbour = o->corner / 3;
                                    else if (sorted && o->to != b)
                                        break;
                            }
                            adjacency[e->corner] = neighbour;
                        }
                    }
                });
}

namespace
{

// Sums the unit normal of every face into the group of each of its corners, then gives every vertex
// its group's mean direction.
void AverageFaceNormals(const PositionView& vertices, const std::uint32_t* indices, std::uint32_t triangles,
                        const std::vector<std::uint32_t>& group, unsigned char* normals,
                        std::size_t normalStride)
{
    std::vector<float> sums(std::size_t{vertices.count} * 3, 0.0f);
    for (std::uint32_t f = 0; f < triangles; ++f)
    {
        const std::uint32_t* tri = indices + std::size_t{f} * 3;
        float n[3];
        ComputeFaceNormal(vertices.At(tri[0]), vertices.At(tri[1]), vertices.At(tri[2]), n);
        for (int c = 0; c < 3; ++c)
        {
            float* sum = &sums[std::size_t{group[tri[c]]} * 3];
            sum[0] += n[0];
            sum[1] += n[1];
            sum[2] += n[2];
        }
    }
    for (std::uint32_t v = 0; v < vertices.count; ++v)
    {
        float n[3];
        std::memcpy(n, &sums[std::size_t{group[v]} * 3], sizeof n);
        Normalize(n);
        std::memcpy(normals + normalStride * v, n, sizeof n);
    }
}

} // namespace

void ComputeFaceNormal(const float* p0, const float* p1, const float* p2, float normal[3])
{
    const float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    normal[0] = u[1] * w[2] - u[2] * w[1];
    normal[1] = u[2] * w[0] - u[0] * w[2];
    normal[2] = u[0] * w[1] - u[1] * w[0];
    Normalize(normal);
}

void ComputeVertexNormals(const PositionView& vertices, const std::uint32_t* indices, std::uint32_t triangles,
                          const std::uint32_t* adjacency, unsigned char* normals, std::size_t normalStride)
{
    std::vector<std::uint32_t> group;
    if (adjacency)
    {
        group.resize(vertices.count);
        for (std::uint32_t v = 0; v < vertices.count; ++v)
            group[v] = v;
        for (std::uint32_t f = 0; f < triangles; ++f)
        {
            for (std::uint32_t e = 0; e < 3; ++e)
            {
                const std::uint32_t g = adjacency[f * 3 + e];
                if (g >= triangles)
                    continue;
                for (std::uint32_t k = 0; k < 3; ++k)
                {
                    if (adjacency[g * 3 + k] != f)
                        continue;
                    // The shared edge runs the other way in the neighbour.
                    Unite(group, indices[f * 3 + e], indices[g * 3 + (k + 1) % 3]);
                    Unite(group, indices[f * 3 + (e + 1) % 3], indices[g * 3 + k]);
                    break;
                }
            }
        }
        for (std::uint32_t v = 0; v < vertices.count; ++v)
            group[v] = Root(group, v);
    }
    else
    {
        group.resize(vertices.count);
        for (std::uint32_t v = 0; v < vertices.count; ++v)
            group[v] = v;
    }
    AverageFaceNormals(vertices, indices, triangles, group, normals, normalStride);
}

void ComputeWeldedVertexNormals(const PositionView& vertices, const std::uint32_t* indices,
                                std::uint32_t triangles, unsigned char* normals, std::size_t normalStride)
{
    AverageFaceNormals(vertices, indices, triangles, PointRepresentatives(vertices), normals, normalStride);
}

void ComputeBoundingSphere(const PositionView& vertices, float centre[3], float& radius)
{
    double sum[3] = {0, 0, 0};
    for (std::uint32_t v = 0; v < vertices.count; ++v)
    {
        const float* p = vertices.At(v);
        for (int i = 0; i < 3; ++i)
            sum[i] += p[i];
    }
    for (int i = 0; i < 3; ++i)
        centre[i] = vertices.count ? static_cast<float>(sum[i] / vertices.count) : 0.0f;
    float farthest = 0;
    for (std::uint32_t v = 0; v < vertices.count; ++v)
    {
        const float* p = vertices.At(v);
        const float d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        farthest = std::max(farthest, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    radius = std::sqrt(farthest);
}

} // namespace platform
