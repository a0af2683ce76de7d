// This file contains the .x loader benchmark. It writes a generated grid of about a million triangles
// in the text, the binary and both compressed encodings, and flat-shaded in text (normals with a
// face list of their own, one normal per triangle), to a temporary folder, then loads each
// file in fresh processes, as a user's first load is, alternating our loader with Assimp's plain read
// of the same file (when the build found Assimp). Each figure is the median of the runs: processor
// time (user + system), wall time and the process's peak memory, printed with its target and the
// ratio to Assimp. A warm row follows: several loads in one process, as the loads of one chain are.
// The temporary files are removed at the end; a failed load stops the benchmark with an error. Last,
// a bare binary grid of 16 million triangles is loaded within the bounds.
// Against another build of this benchmark, the same files are loaded by our loader of each build in
// turn, which is how a change of the loader's internals (a fast path taken out, say) is measured.
//
// Usage: xfile_bench [--runs N]        the whole comparison (default 7 runs per loader and file)
//        xfile_bench --against OTHER [--runs N] [--loader L]   our loads (L: ours, the default, or
//                                             ours+adjacency) against those of OTHER, another build
//        xfile_bench --load LOADER FILE [COUNT]   one process's load(s), used by the comparison
//        xfile_bench --write FOLDER           writes the grid files, used by the comparison
//        xfile_bench --large FOLDER SIDE      writes a bare binary grid of 2 (SIDE - 1)^2 triangles
//                                             (2830: 16,004,882) to FOLDER and loads it
#include "bench/support/grid_surface.h"
#include "bench/support/load_comparison.h"
#include "bench/xfile/xfile_generator.h"
#include "mszip.h"
#include "platform/core/load_budget.h"
#include "platform/core/load_limits.h"
#include "platform/xfile/xmesh_builder.h"

#ifdef VIVERUZI_HAVE_ASSIMP
#include "bench/support/assimp_triangles.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{

struct Encoding
{
    const char* name;
    double cpuRatioTarget; // Assimp's processor time over ours, at least
};
constexpr Encoding kEncodings[] = {{"text", 6.0},
                                   {"binary", 10.0},
                                   {"compressed text", 5.0},
                                   {"flat text", 5.0},
                                   {"compressed binary", 5.0}};
constexpr double kPeakShareTarget = 1.0 / 3.0; // our peak over Assimp's, at most

// Loads `path` with the named loader; returns its triangle count, 0 on failure. "ours" is the load
// as the viewer asks for it for a model with normals; "ours+adjacency" also builds the adjacency,
// as a load of a model without normals does.
std::size_t LoadWith(const std::string& loader, const std::string& path)
{
    if (loader == "ours" || loader == "ours+adjacency")
    {
        platform::XMesh mesh;
        platform::Failure failure;
        if (!platform::LoadXMeshFile(path, mesh, failure, loader == "ours+adjacency"))
        {
            std::fprintf(stderr, "load failed: %s\n", failure.reason.c_str());
            return 0;
        }
        return mesh.TriangleCount();
    }
#ifdef VIVERUZI_HAVE_ASSIMP
    if (loader == "assimp")
        return bench::ReadWithAssimp(path, bench::AssimpFaces::Triangles);
#endif
    std::fprintf(stderr, "unknown loader %s\n", loader.c_str());
    return 0;
}

bool WriteFile(const std::string& path, const void* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// A compressed form: the file's header with `format` ("tzip" or "bzip"), then its body packed as MSZIP.
bool WriteCompressed(const std::string& path, const std::string& text, const char* format)
{
    std::vector<std::uint8_t> out(text.begin(), text.begin() + 16), packed;
    std::memcpy(out.data() + 8, format, 4);
    std::string error;
    if (!samplegen::PackMszip({reinterpret_cast<const std::uint8_t*>(text.data()) + 16, text.size() - 16}, 16,
                              packed, error))
    {
        std::fprintf(stderr, "packing failed: %s\n", error.c_str());
        return false;
    }
    out.insert(out.end(), packed.begin(), packed.end());
    return WriteFile(path, out.data(), out.size());
}

constexpr const char* kFileNames[] = {"grid_text.x", "grid_binary.x", "grid_tzip.x", "grid_flat_text.x",
                                      "grid_bzip.x"};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Writes the grid files into `folder`, named as kFileNames, in the order of kEncodings.
bool WriteGridFiles(const std::string& folder)
{
    const std::string text = bench::GenerateGridText(bench::kGridSide);
    const std::string binary = bench::GenerateGridBinary(bench::kGridSide);
    const std::string flat = bench::GenerateFlatGridText(bench::kGridSide);
    return WriteFile(folder + "/" + kFileNames[0], text.data(), text.size()) &&
           WriteFile(folder + "/" + kFileNames[1], binary.data(), binary.size()) &&
           WriteCompressed(folder + "/" + kFileNames[2], text, "tzip") &&
           WriteFile(folder + "/" + kFileNames[3], flat.data(), flat.size()) &&
           WriteCompressed(folder + "/" + kFileNames[4], binary, "bzip");
}

// Writes a bare binary grid of 2 (side - 1)^2 triangles to `folder`, then loads it as the viewer
// loads a model without normals (adjacency included, under the load's own budget) and prints what
// it took: the largest models load within the memory bound.
int LoadLargeGrid(const std::string& folder, std::uint32_t side)
{
    const std::string path = folder + "/large_bare_binary.x";
    {
        const std::string bytes = bench::GenerateBareGridBinary(side);
        if (!WriteFile(path, bytes.data(), bytes.size()))
            return 1;
    }
    platform::LoadBudget budget(platform::kMaxModelLoadBytes, platform::kMaxLoadSteps);
    platform::LoadBudgetScope scope(budget);
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    platform::XMesh mesh;
    platform::Failure failure;
    const bool loaded = platform::LoadXMeshFile(path, mesh, failure, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(path.c_str());
    if (!loaded)
    {
        std::printf("  a grid of %u x %u vertices was refused: %s\n", side, side, failure.reason.c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "  %u vertices, %u triangles: loaded in %.2f s (cpu %.2f s), peak %.1f MiB; the load held\n"
        "  %.1f MiB of its bound of %.1f MiB and took %llu steps of %llu\n",
        mesh.VertexCount(), mesh.TriangleCount(), seconds, CpuSeconds() - cpu,
        static_cast<double>(usage.ru_maxrss) / 1024, static_cast<double>(budget.Reserved()) / (1 << 20),
        static_cast<double>(budget.Limit()) / (1 << 20), static_cast<unsigned long long>(budget.StepsSpent()),
        static_cast<unsigned long long>(platform::kMaxLoadSteps));
    return 0;
}

// Our loader in this build against our loader in `other`, file by file: the medians of each and
// the ratios of the other's figures to this build's.
void CompareBuilds(const std::string& self, const std::string& other, const std::string& loader,
                   const std::vector<std::string>& paths, int runs)
{
    std::printf("Loads (%s) of a grid of 1,002,528 triangles by two builds, each in a fresh process;\n"
                "medians of %d runs, the builds started in turn. this = %s\nother = %s\n\n",
                loader.c_str(), runs, self.c_str(), other.c_str());
    std::printf("%-16s %-6s %8s %8s %8s\n", "file", "build", "cpu s", "wall s", "peak MiB");
    for (std::size_t e = 0; e < paths.size(); ++e)
    {
        const std::vector<bench::Figures> f =
            bench::CompareLoads({{self, loader}, {other, loader}}, paths[e], runs);
        for (std::size_t b = 0; b < 2; ++b)
            std::printf("%-16s %-6s %8.4f %8.4f %8.1f\n", kEncodings[e].name, b == 0 ? "this" : "other",
                        f[b].cpu, f[b].wall, f[b].peak);
        std::printf("  other / this: cpu %.3fx, wall %.3fx, peak %.3fx\n", f[1].cpu / f[0].cpu,
                    f[1].wall / f[0].wall, f[1].peak / f[0].peak);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--load") == 0)
    {
        // COUNT loads in one process print the processor and wall time of each load after the first.
        const int count = argc == 5 ? std::atoi(argv[4]) : 1;
        for (int i = 0; i < count; ++i)
        {
            const double cpu = CpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            if (LoadWith(argv[2], argv[3]) == 0)
                return 1;
            if (i > 0)
                std::printf("%.4f %.4f\n", CpuSeconds() - cpu,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return WriteGridFiles(argv[2]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--large") == 0)
        return LoadLargeGrid(argv[2], static_cast<std::uint32_t>(std::max(2, std::atoi(argv[3]))));
    bench::LoadComparison comparison("xfile-bench");
    if (!bench::PrepareLoadComparison(comparison, argc, argv, 7, {"--against", "--loader"}, "grid files"))
        return 1;
    const int runs = comparison.options.runs;
    const std::string other = comparison.options.Value("--against");
    const std::string ourLoader = comparison.options.Value("--loader", "ours");
    const std::string& self = comparison.self;
    const bench::ScratchFolder& folder = comparison.folder;
    std::vector<std::string> paths;
    for (const char* name : kFileNames)
        paths.push_back(folder.File(name));
    if (!other.empty())
    {
        CompareBuilds(self, other, ourLoader, paths, runs);
        return 0;
    }
    std::vector<std::string> loaders{"ours", "ours+adjacency"};
#ifdef VIVERUZI_HAVE_ASSIMP
    loaders.push_back("assimp");
#endif
    std::vector<bench::Contender> contenders;
    for (const std::string& loader : loaders)
        contenders.push_back({self, loader});
    std::printf(
        "Loads of a grid of 1,002,528 triangles, each in a fresh process; medians of %d runs per loader,\n"
        "the loaders started in turn. cpu = user + system seconds; peak = the process's peak resident MiB.\n"
        "Targets: Assimp's cpu over ours at least 6 (text), 10 (binary), 5 (compressed text), 5 (flat text:\n"
        "normals with a face list of their own), 5 (compressed binary); our peak at most a third of "
        "Assimp's.\n\n",
        runs);
    std::printf("%-16s %-15s %8s %8s %8s %10s %10s\n", "file", "loader", "cpu s", "wall s", "peak MiB",
                "cpu ratio", "wall ratio");
    bool allMet = true;
    for (std::size_t e = 0; e < std::size(kEncodings); ++e)
    {
        const std::vector<bench::Figures> figures = bench::CompareLoads(contenders, paths[e], runs);
        const bench::Figures& theirs = figures.back();
        for (std::size_t l = 0; l < loaders.size(); ++l)
        {
            const bench::Figures& f = figures[l];
            std::printf("%-16s %-15s %8.3f %8.3f %8.1f", kEncodings[e].name, loaders[l].c_str(), f.cpu,
                        f.wall, f.peak);
#ifdef VIVERUZI_HAVE_ASSIMP
            if (l + 1 < loaders.size())
                std::printf(" %9.2fx %9.2fx", theirs.cpu / f.cpu, theirs.wall / f.wall);
#endif
            std::printf("\n");
        }
#ifdef VIVERUZI_HAVE_ASSIMP
        const bench::Figures& ours = figures.front();
        const bool speed = theirs.cpu / ours.cpu >= kEncodings[e].cpuRatioTarget;
        const bool memory = ours.peak <= theirs.peak * kPeakShareTarget;
        allMet = allMet && speed && memory;
        std::printf("  target: cpu ratio >= %.0fx: %.2fx, %s; peak <= 1/3 of Assimp's (%.1f MiB): %.1f MiB "
                    "(%.2f of it), %s\n",
                    kEncodings[e].cpuRatioTarget, theirs.cpu / ours.cpu, bench::Verdict(speed),
                    theirs.peak * kPeakShareTarget, ours.peak, ours.peak / theirs.peak,
                    bench::Verdict(memory));
#endif
    }

    // Warm: later loads in one process, as the second and later models of a chain load.
    std::printf("\nWarm loads (the 2nd to 6th load of the same file in one process, median):\n");
    for (std::size_t e = 0; e < std::size(kEncodings); ++e)
        for (const std::string& loader : loaders)
        {
            const std::string out = folder.File("warm.txt");
            const std::string command =
                std::string("\"") + self + "\" --load " + loader + " " + paths[e] + " 6 > " + out;
            std::vector<double> cpu, wall;
            if (std::system(command.c_str()) == 0)
                if (FILE* f = std::fopen(out.c_str(), "r"))
                {
                    double c = 0, w = 0;
                    while (std::fscanf(f, "%lf %lf", &c, &w) == 2)
                    {
                        cpu.push_back(c);
                        wall.push_back(w);
                    }
                    std::fclose(f);
                }
            std::remove(out.c_str());
            std::printf("  %-16s %-15s cpu %.3f s  wall %.3f s\n", kEncodings[e].name, loader.c_str(),
                        bench::Median(cpu), bench::Median(wall));
        }
    for (const std::string& path : paths)
        std::remove(path.c_str());

    // The largest models: a bare binary grid of 16,004,882 triangles, in a process of its own.
    std::printf("\nA model of 16 million triangles, loaded within the memory bound:\n");
    std::fflush(stdout);
    const bool largeLoaded =
        std::system(("\"" + self + "\" --large " + folder.Path() + " 2830").c_str()) == 0;
    allMet = allMet && largeLoaded;
    std::printf("\n%s\n", allMet ? "every target met" : "some targets NOT met");
    return 0;
}
