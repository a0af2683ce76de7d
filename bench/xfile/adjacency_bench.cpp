// This file contains the benchmark of adjacency and welding on awkward geometry: 300,000 identical
// quads (all on four shared vertices, or each with four coincident corners of its own, which the
// welding must join), degenerate triangles, and for comparison an ordinary grid of as many
// triangles. Each reports triangles per second; near-linear cost shows as rates of the same order
// for every case. The last case loads a text file of the identical quads through LoadXMeshFile with
// adjacency, as the viewer loads a model without normals; the file is written once and removed.
#include "platform/xfile/xmesh_builder.h"
#include "platform/mesh/xmesh_geometry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::uint32_t kQuads = 300000;

struct Geometry
{
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    std::uint32_t Triangles() const { return static_cast<std::uint32_t>(indices.size() / 3); }
};

const float kCorners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// `quads` quads on the same four places; with `ownCorners` each quad has four vertices of its own.
Geometry IdenticalQuads(std::uint32_t quads, bool ownCorners)
{
    Geometry g;
    const std::uint32_t vertices = ownCorners ? quads * 4 : 4;
    for (std::uint32_t v = 0; v < vertices; ++v)
        g.positions.insert(g.positions.end(), kCorners[v % 4], kCorners[v % 4] + 3);
    for (std::uint32_t q = 0; q < quads; ++q)
    {
        const std::uint32_t b = ownCorners ? q * 4 : 0;
        g.indices.insert(g.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return g;
}

// Triangles that are lines or points: two corners, or all three, at one vertex.
Geometry DegenerateTriangles(std::uint32_t triangles)
{
    Geometry g;
    for (const auto& corner : kCorners)
        g.positions.insert(g.positions.end(), corner, corner + 3);
    for (std::uint32_t t = 0; t < triangles; ++t)
    {
        const std::uint32_t a = t % 4, b = (t / 4) % 4;
        g.indices.insert(g.indices.end(), {a, a, b});
    }
    return g;
}

// A grid of side x side vertices, two triangles per cell.
Geometry Grid(std::uint32_t side)
{
    Geometry g;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            g.positions.insert(g.positions.end(), {static_cast<float>(x), static_cast<float>(y), 0.0f});
    for (std::uint32_t y = 0; y + 1 < side; ++y)
        for (std::uint32_t x = 0; x + 1 < side; ++x)
        {
            const std::uint32_t v = y * side + x;
            g.indices.insert(g.indices.end(), {v, v + 1, v + side + 1, v, v + side + 1, v + side});
        }
    return g;
}

void RunAdjacency(benchmark::State& state, const Geometry& g)
{
    const platform::PositionView view{reinterpret_cast<const unsigned char*>(g.positions.data()), 12,
                                      static_cast<std::uint32_t>(g.positions.size() / 3)};
    std::vector<std::uint32_t> adjacency(g.indices.size());
    for (auto _ : state)
    {
        platform::ComputeAdjacency(view, g.indices.data(), g.Triangles(), adjacency.data());
        benchmark::DoNotOptimize(adjacency.data());
    }
    state.counters["triangles"] = g.Triangles();
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(g.Triangles()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AdjacencyIdenticalQuadsSharedCorners(benchmark::State& state)
{
    RunAdjacency(state, IdenticalQuads(kQuads, false));
}
void BM_AdjacencyIdenticalQuadsOwnCorners(benchmark::State& state)
{
    RunAdjacency(state, IdenticalQuads(kQuads, true));
}
void BM_AdjacencyDegenerateTriangles(benchmark::State& state)
{
    RunAdjacency(state, DegenerateTriangles(kQuads * 2));
}
void BM_AdjacencyGridOfAsManyTriangles(benchmark::State& state)
{
    RunAdjacency(state, Grid(549)); // 2 * 548^2 = 600,608 triangles
}

// The identical quads as a text .x file, loaded with adjacency.
void BM_LoadIdenticalQuadsWithAdjacency(benchmark::State& state)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("adjacency_bench_" + std::to_string(::getpid()) + ".x"))
            .string();
    {
        const Geometry g = IdenticalQuads(kQuads, true);
        std::ofstream out(path, std::ios::binary);
        out << "xof 0303txt 0032\nMesh {\n" << g.positions.size() / 3 << ";\n";
        for (std::size_t v = 0; v < g.positions.size(); v += 3)
            out << g.positions[v] << ";" << g.positions[v + 1] << ";" << g.positions[v + 2]
                << (v + 3 < g.positions.size() ? ";,\n" : ";;\n");
        out << kQuads << ";\n";
        for (std::uint32_t q = 0; q < kQuads; ++q)
            out << "4;" << q * 4 << "," << q * 4 + 1 << "," << q * 4 + 2 << "," << q * 4 + 3
                << (q + 1 < kQuads ? ";,\n" : ";;\n}\n");
    }
    for (auto _ : state)
    {
        platform::XMesh mesh;
        platform::Failure failure;
        if (!platform::LoadXMeshFile(path, mesh, failure, true))
        {
            state.SkipWithError(failure.reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(mesh.adjacency.data());
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(kQuads) * 2, benchmark::Counter::kIsIterationInvariantRate);
    std::remove(path.c_str());
}

BENCHMARK(BM_AdjacencyIdenticalQuadsSharedCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjacencyIdenticalQuadsOwnCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjacencyDegenerateTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjacencyGridOfAsManyTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIdenticalQuadsWithAdjacency)->Unit(benchmark::kMillisecond);

} // namespace
