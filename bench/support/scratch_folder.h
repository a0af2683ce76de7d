// This file contains the scratch folder a benchmark writes its files and homes into: a new folder
// of a unique name under the system's temporary folder, removed with all it holds when the
// benchmark is done with it. A folder that cannot be made leaves nothing behind and is not ok.
#pragma once

#include <string>

namespace bench
{

class ScratchFolder
{
public:
    // Makes `<temporary folder>/<prefix>-XXXXXX`, the X's made unique.
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; } // empty when the folder could not be made
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace bench
