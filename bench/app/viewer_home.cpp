// This file contains the viewer's home for the start-up benchmarks: the documents folder as the
// program expects it, the sample collection copied there, the environment set for the children.
#include "bench/app/viewer_home.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace bench
{

bool CheckDisplay()
{
    if (std::getenv("DISPLAY"))
        return true;
    std::fprintf(stderr, "this benchmark needs an X server: run it under Xvfb with DISPLAY set\n");
    return false;
}

std::string MakeViewerHome(const std::string& folder, const std::string& sampleMedia)
{
    const fs::path root = folder;
    const fs::path documents = root / "Documents";
    const fs::path program = documents / "Harwend" / "Tavrin 3D Viveruzi";
    std::error_code error;
    if (!fs::create_directories(program, error))
        return {};
    // A sample that cannot be copied is missing from the copy the benchmarks make their books of.
    fs::copy(sampleMedia, program, fs::copy_options::recursive, error);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    setenv("HOME", root.c_str(), 1);
    return program.string();
}

} // namespace bench
