// This file contains the .x loader benchmark: it writes a generated grid of about a million
// triangles in the text and the binary encoding to a temporary folder, loads each with our loader
// and, when the build found it, with Assimp's importer in the same run, then measures each loader's
// peak memory in a process of its own and prints the speed and memory ratios. The temporary files
// are removed at the end; a failed load stops the benchmark with an error.
#include "bench/xfile/xfile_generator.h"
#include "platform/xfile/xmesh.h"

#include <benchmark/benchmark.h>
#ifdef VIVERUZI_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

constexpr std::uint32_t kGridSide = 709; // 2 * 708^2 = 1,002,528 triangles

std::string g_textPath, g_binaryPath;

// Loads `path` with the named loader; returns its triangle count, 0 on failure.
std::size_t LoadWith(const std::string& loader, const std::string& path)
{
    if (loader == "ours" || loader == "ours-no-adjacency")
    {
        platform::XMesh mesh;
        std::string reason;
        if (!platform::LoadXMeshFile(path, mesh, reason, nullptr, loader == "ours"))
        {
            std::fprintf(stderr, "load failed: %s\n", reason.c_str());
            return 0;
        }
        return mesh.TriangleCount();
    }
#ifdef VIVERUZI_HAVE_ASSIMP
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene)
    {
        std::fprintf(stderr, "assimp failed: %s\n", importer.GetErrorString());
        return 0;
    }
    std::size_t triangles = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        triangles += scene->mMeshes[m]->mNumFaces;
    return triangles;
#else
    return 0;
#endif
}

void BM_Load(benchmark::State& state, std::string loader, const std::string* path)
{
    std::size_t triangles = 0;
    for (auto _ : state)
    {
        triangles = LoadWith(loader, *path);
        if (triangles == 0)
        {
            state.SkipWithError("load failed");
            return;
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// Peak resident memory (KiB) of a fresh process that loads `path` once, less its size before.
long PeakMemory(const char* self, const std::string& loader, const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string flag = "--peak-memory";
    std::vector<char*> args{const_cast<char*>(self), flag.data(), const_cast<char*>(loader.c_str()),
                            const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = spawned == 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
    close(fds[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    return n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atol(buffer) : -1;
}

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred)
            {
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuSeconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds; // all threads together
};

// The process's peak resident size so far (VmHWM), in KiB; unlike getrusage it starts afresh at exec.
long HighWaterKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak-memory") == 0)
    {
        const long before = HighWaterKiB();
        if (LoadWith(argv[2], argv[3]) == 0)
            return 1;
        std::printf("%ld\n", HighWaterKiB() - before);
        return 0;
    }

    char folder[] = "/tmp/xfile-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    g_textPath = std::string(folder) + "/grid_text.x";
    g_binaryPath = std::string(folder) + "/grid_binary.x";
    if (!WriteFile(g_textPath, bench::GenerateGridText(kGridSide)) ||
        !WriteFile(g_binaryPath, bench::GenerateGridBinary(kGridSide)))
        return 1;

    // "ours" is the load as the program asks for it, adjacency included; the other row shows what
    // the adjacency costs, since Assimp makes none.
    std::vector<std::string> loaders{"ours", "ours-no-adjacency"};
#ifdef VIVERUZI_HAVE_ASSIMP
    loaders.push_back("assimp");
#endif
    for (const std::string& loader : loaders)
    {
        benchmark::RegisterBenchmark(("Load/text/" + loader).c_str(), BM_Load, loader, &g_textPath)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark(("Load/binary/" + loader).c_str(), BM_Load, loader, &g_binaryPath)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\npeak memory of one load, in a process of its own (KiB above the process's start):\n");
    std::map<std::string, long> peak;
    for (const char* encoding : {"text", "binary"})
        for (const std::string& loader : loaders)
        {
            const std::string& path = std::strcmp(encoding, "text") == 0 ? g_textPath : g_binaryPath;
            peak[std::string(encoding) + "/" + loader] = PeakMemory("/proc/self/exe", loader, path);
            std::printf("  %-7s %-18s %ld\n", encoding, loader.c_str(),
                        peak[std::string(encoding) + "/" + loader]);
        }
#ifdef VIVERUZI_HAVE_ASSIMP
    std::printf("\nratios (Assimp / ours; targets: speed >= 3 text, >= 5 binary; memory >= 2):\n");
    for (const char* mine : {"ours", "ours-no-adjacency"})
        for (const char* encoding : {"text", "binary"})
        {
            const std::string e = encoding, m = mine;
            const double ours = reporter.seconds["Load/" + e + "/" + m];
            const double theirs = reporter.seconds["Load/" + e + "/assimp"];
            const double ourCpu = reporter.cpuSeconds["Load/" + e + "/" + m];
            const double theirCpu = reporter.cpuSeconds["Load/" + e + "/assimp"];
            const long ourPeak = peak[e + "/" + m], theirPeak = peak[e + "/assimp"];
            std::printf("  %-18s %-7s speed %.2fx (processor time %.2fx)  memory %.2fx\n", mine, encoding,
                        ours > 0 ? theirs / ours : 0.0, ourCpu > 0 ? theirCpu / ourCpu : 0.0,
                        ourPeak > 0 ? static_cast<double>(theirPeak) / static_cast<double>(ourPeak) : 0.0);
        }
#endif
    std::remove(g_textPath.c_str());
    std::remove(g_binaryPath.c_str());
    rmdir(folder);
    return 0;
}
