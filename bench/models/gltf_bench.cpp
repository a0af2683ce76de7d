// This file contains the glTF loader benchmark. It writes generated grids of about a million
// triangles (a .glb, a .gltf with its .bin, a .gltf with a data URI, and an interleaved .glb as
// other exporters write it) to a temporary folder, then loads each file in fresh processes, as a
// user's first load is, alternating our loader with Assimp's plain read (when the build found
// Assimp) and tinygltf's bare parse of the same file, which our reader builds on. Each figure is the
// median of the runs: processor time (user + system), wall time and peak memory, printed with the
// targets and the ratios. The temporary files are removed at the end; a failed load stops it.
//
// Usage: gltf_bench [--runs N]             the whole comparison (default 5 runs per loader and file)
//        gltf_bench --against OTHER [--runs N]   our loads against those of OTHER, another build
//        gltf_bench --load LOADER FILE     one process's load, used by the comparison
//        gltf_bench --write FOLDER         writes the grid files, used by the comparison
#include "bench/models/gltf_generator.h"
#include "bench/support/grid_surface.h"
#include "bench/models/our_model_load.h"
#include "bench/support/load_comparison.h"
#include "platform/models/gltf_library.h"

#ifdef VIVERUZI_HAVE_ASSIMP
#include "bench/support/assimp_triangles.h"
#endif

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{

struct GridFile
{
    const char* name;
    bench::GltfLayout layout;
};
constexpr GridFile kFiles[] = {{"grid.glb", bench::GltfLayout::Binary},
                               {"grid_bin.gltf", bench::GltfLayout::TextWithBin},
                               {"grid_data_uri.gltf", bench::GltfLayout::TextWithDataUri},
                               {"exported_interleaved.glb", bench::GltfLayout::Interleaved}};
constexpr double kAssimpCpuRatioTarget = 3.0;   // Assimp's processor time over ours, at least
constexpr double kTinygltfCpuRatioTarget = 1.0; // tinygltf's bare parse over ours, at least

// tinygltf's own file access, as a program using it bare would have it (ours is built without).
bool FileExists(const std::string& path, void*)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

std::string ExpandPath(const std::string& path, void*)
{
    return path;
}

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        *err += "cannot open " + path + "\n";
        return false;
    }
    out->resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(out->size()));
    return static_cast<bool>(in);
}

bool WriteNothing(std::string*, const std::string&, const std::vector<unsigned char>&, void*)
{
    return false;
}

// Loads `path` with the named loader; returns its triangle count, 0 on failure.
std::size_t LoadWith(const std::string& loader, const std::string& path)
{
    if (loader == "ours")
        return bench::LoadWithOurs(path);
    if (loader == "tinygltf")
    {
        tinygltf::Model model;
        tinygltf::TinyGLTF parser;
        parser.SetFsCallbacks({FileExists, ExpandPath, ReadWholeFile, WriteNothing, nullptr});
        std::string err, warn;
        const bool binary = path.size() > 4 && path.substr(path.size() - 4) == ".glb";
        const bool parsed = binary ? parser.LoadBinaryFromFile(&model, &err, &warn, path)
                                   : parser.LoadASCIIFromFile(&model, &err, &warn, path);
        if (!parsed)
        {
            std::fprintf(stderr, "tinygltf failed: %s\n", err.c_str());
            return 0;
        }
        std::size_t triangles = 0;
        for (const tinygltf::Mesh& mesh : model.meshes)
            for (const tinygltf::Primitive& primitive : mesh.primitives)
                triangles += model.accessors[static_cast<std::size_t>(primitive.indices)].count / 3;
        return triangles;
    }
#ifdef VIVERUZI_HAVE_ASSIMP
    if (loader == "assimp")
        return bench::ReadWithAssimp(path, bench::AssimpFaces::Triangles);
#endif
    std::fprintf(stderr, "unknown loader %s\n", loader.c_str());
    return 0;
}

bool WriteGridFiles(const std::string& folder)
{
    for (const GridFile& file : kFiles)
        if (!bench::WriteGltfGrid(folder + "/" + file.name, file.layout, bench::kGridSide))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = bench::RunChildRole(argc, argv, LoadWith, WriteGridFiles))
        return *status;
    bench::LoadComparison comparison("gltf-bench");
    if (!bench::PrepareLoadComparison(comparison, argc, argv, 5, {"--against"}, "grid files"))
        return 1;
    const int runs = comparison.options.runs;
    const std::string other = comparison.options.Value("--against");
    const std::string& self = comparison.self;
    std::vector<bench::Contender> contenders{{self, "ours"}};
    if (!other.empty())
        contenders.push_back({other, "ours"});
    else
    {
        contenders.push_back({self, "tinygltf"});
#ifdef VIVERUZI_HAVE_ASSIMP
        contenders.push_back({self, "assimp"});
#endif
    }
    std::printf(
        "Loads of glTF grids of 1,002,528 triangles, each in a fresh process; medians of %d runs per\n"
        "loader, the loaders started in turn. cpu = user + system seconds; peak = the process's peak\n"
        "resident MiB.%s\n\n",
        runs,
        other.empty() ? " Targets: Assimp's cpu over ours at least 3; tinygltf's bare parse's cpu\n"
                        "over ours at least 1, our peak at most its peak."
                      : ("\nthis = " + self + "\nother = " + other).c_str());
    std::printf("%-26s %-9s %8s %8s %8s %12s %12s %12s\n", "file", "loader", "cpu s", "wall s", "peak MiB",
                "cpu ratio", "wall ratio", "peak ratio");
    bool allMet = true;
    for (const GridFile& file : kFiles)
    {
        const std::vector<bench::Figures> figures =
            bench::CompareLoads(contenders, comparison.folder.File(file.name), runs);
        const bench::Figures& ours = figures.front();
        for (std::size_t l = 0; l < contenders.size(); ++l)
        {
            const bench::Figures& f = figures[l];
            const std::string name = other.empty() ? contenders[l].loader : l == 0 ? "this" : "other";
            std::printf("%-26s %-9s %8.3f %8.3f %8.1f", file.name, name.c_str(), f.cpu, f.wall, f.peak);
            // Theirs over ours: above 1 where ours is the faster or the smaller.
            if (l > 0)
                std::printf(" %11.2fx %11.2fx %11.2fx", f.cpu / ours.cpu, f.wall / ours.wall,
                            f.peak / ours.peak);
            std::printf("\n");
        }
        if (!other.empty())
            continue;
        const bench::Figures& bare = figures[1];
        const bool fasterThanBare = bare.cpu / ours.cpu >= kTinygltfCpuRatioTarget;
        const bool smallerThanBare = ours.peak <= bare.peak;
        allMet = allMet && fasterThanBare && smallerThanBare;
        std::printf(
            "  target: tinygltf cpu / ours >= %.0fx: %.2fx, %s; peak <= tinygltf's (%.1f MiB): %.1f MiB, "
            "%s\n",
            kTinygltfCpuRatioTarget, bare.cpu / ours.cpu, bench::Verdict(fasterThanBare), bare.peak,
            ours.peak, bench::Verdict(smallerThanBare));
#ifdef VIVERUZI_HAVE_ASSIMP
        const bench::Figures& theirs = figures.back();
        const bool fasterThanAssimp = theirs.cpu / ours.cpu >= kAssimpCpuRatioTarget;
        allMet = allMet && fasterThanAssimp;
        std::printf("  target: Assimp cpu / ours >= %.0fx: %.2fx, %s\n", kAssimpCpuRatioTarget,
                    theirs.cpu / ours.cpu, bench::Verdict(fasterThanAssimp));
#endif
    }
    if (other.empty())
        std::printf("\n%s\n", allMet ? "every target met" : "some targets NOT met");
    return 0;
}
