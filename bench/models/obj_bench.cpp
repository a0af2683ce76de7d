// This file contains the OBJ loader benchmark. It writes generated grids of about a million triangles
// (as triangles and as quads) and, when the build found Assimp, the quad grid as Assimp's exporter
// writes it, to a temporary folder; then loads each file in fresh processes, as a user's first load
// is, in turn with our loader, Assimp's plain read and tinyobjloader's own parse. Each figure is the
// median of the runs: processor time (user + system), wall time and the process's peak memory,
// printed with the targets and the ratios. The temporary files are removed at the end; a failed load
// stops the benchmark with an error.
//
// Usage: obj_bench [--runs N]              the whole comparison (default 7 runs per loader and file)
//        obj_bench --load LOADER FILE      one process's load, used by the comparison
//        obj_bench --write FOLDER          writes the files, used by the comparison
#include "bench/models/obj_generator.h"
#include "bench/models/our_model_load.h"
#include "bench/support/grid_surface.h"
#include "bench/support/load_comparison.h"

#include <tiny_obj_loader.h>

#ifdef VIVERUZI_HAVE_ASSIMP
#include "bench/support/assimp_triangles.h"

#include <assimp/Exporter.hpp>
#endif

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Assimp's processor time over ours, at least; ours over tinyobjloader's parse, and our peak over
// its peak, at most.
constexpr double kAssimpRatioTarget = 3.0;
constexpr double kBareShareTarget = 1.0;

struct ObjFile
{
    const char* name;
    const char* file;
};
constexpr ObjFile kFiles[] = {
    {"triangles", "grid_triangles.obj"}, {"quads", "grid_quads.obj"}, {"exported quads", "exported.obj"}};

// Loads `path` with the named loader; returns the triangles it holds (polygons counted as the
// triangles they split into), 0 on failure.
std::size_t LoadWith(const std::string& loader, const std::string& path)
{
    if (loader == "ours")
        return bench::LoadWithOurs(path);
    if (loader == "tinyobjloader")
    {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str()))
        {
            std::fprintf(stderr, "tinyobjloader failed: %s\n", err.c_str());
            return 0;
        }
        std::size_t triangles = 0;
        for (const tinyobj::shape_t& shape : shapes)
            triangles += shape.mesh.num_face_vertices.size();
        return triangles;
    }
#ifdef VIVERUZI_HAVE_ASSIMP
    if (loader == "assimp")
        return bench::ReadWithAssimp(path, bench::AssimpFaces::Polygons);
#endif
    std::fprintf(stderr, "unknown loader %s\n", loader.c_str());
    return 0;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// Writes the files of kFiles into `folder`; the exported one only when Assimp was found.
bool WriteObjFiles(const std::string& folder)
{
    const std::string quads = folder + "/" + kFiles[1].file;
    if (!WriteFile(folder + "/" + kFiles[0].file, bench::GenerateObjGrid(bench::kGridSide, false)) ||
        !WriteFile(quads, bench::GenerateObjGrid(bench::kGridSide, true)))
        return false;
#ifdef VIVERUZI_HAVE_ASSIMP
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(quads, 0);
    Assimp::Exporter exporter;
    if (!scene || exporter.Export(scene, "objnomtl", folder + "/" + kFiles[2].file) != AI_SUCCESS)
    {
        std::fprintf(stderr, "assimp could not export the quads: %s\n", exporter.GetErrorString());
        return false;
    }
#endif
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = bench::RunChildRole(argc, argv, LoadWith, WriteObjFiles))
        return *status;
    bench::LoadComparison comparison("obj-bench");
    if (!bench::PrepareLoadComparison(comparison, argc, argv, 7, {}, "OBJ files"))
        return 1;
    const int runs = comparison.options.runs;
    const std::string& self = comparison.self;
    std::vector<bench::Contender> contenders{{self, "ours"}, {self, "tinyobjloader"}};
    std::size_t files = 2;
#ifdef VIVERUZI_HAVE_ASSIMP
    contenders.push_back({self, "assimp"});
    files = std::size(kFiles);
#endif
    std::printf(
        "Loads of OBJ grids of 1,002,528 triangles, each in a fresh process; medians of %d runs per\n"
        "loader, the loaders started in turn. cpu = user + system seconds; peak = the process's peak\n"
        "resident MiB. Targets: Assimp's cpu over ours at least %.0f; our cpu and peak at most\n"
        "tinyobjloader's parse's.\n\n",
        runs, kAssimpRatioTarget);
    std::printf("%-15s %-14s %8s %8s %8s %12s %12s\n", "file", "loader", "cpu s", "wall s", "peak MiB",
                "cpu / ours", "wall / ours");
    bool allMet = true;
    for (std::size_t i = 0; i < files; ++i)
    {
        const std::vector<bench::Figures> figures =
            bench::CompareLoads(contenders, comparison.folder.File(kFiles[i].file), runs);
        const bench::Figures& ours = figures[0];
        for (std::size_t l = 0; l < contenders.size(); ++l)
        {
            const bench::Figures& f = figures[l];
            std::printf("%-15s %-14s %8.3f %8.3f %8.1f", kFiles[i].name, contenders[l].loader.c_str(), f.cpu,
                        f.wall, f.peak);
            if (l > 0)
                std::printf(" %11.2fx %11.2fx", f.cpu / ours.cpu, f.wall / ours.wall);
            std::printf("\n");
        }
        const bench::Figures& bare = figures[1];
        const bool bareSpeed = ours.cpu <= bare.cpu * kBareShareTarget;
        const bool bareMemory = ours.peak <= bare.peak * kBareShareTarget;
        allMet = allMet && bareSpeed && bareMemory;
        std::printf(
            "  target: cpu <= tinyobjloader's: %.2f of it, %s; peak <= its (%.1f MiB): %.2f of it, %s\n",
            ours.cpu / bare.cpu, bench::Verdict(bareSpeed), bare.peak, ours.peak / bare.peak,
            bench::Verdict(bareMemory));
#ifdef VIVERUZI_HAVE_ASSIMP
        const bench::Figures& theirs = figures[2];
        const bool speed = theirs.cpu / ours.cpu >= kAssimpRatioTarget;
        allMet = allMet && speed;
        std::printf("  target: Assimp's cpu over ours >= %.0fx: %.2fx, %s\n", kAssimpRatioTarget,
                    theirs.cpu / ours.cpu, bench::Verdict(speed));
#endif
    }
    std::printf("\n%s\n", allMet ? "every target met" : "some targets NOT met");
    return 0;
}
