// This file contains the scratch folder: mkdtemp for a name no other run holds, and a removal of the
// whole tree that ignores what is already gone.
#include "bench/support/scratch_folder.h"

#include <filesystem>
#include <system_error>

#include <stdlib.h>

namespace bench
{

ScratchFolder::ScratchFolder(const std::string& prefix)
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (prefix + "-XXXXXX")).string();
    if (!error && mkdtemp(pattern.data()))
        m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code error;
    if (Ok())
        std::filesystem::remove_all(m_path, error);
}

} // namespace bench
