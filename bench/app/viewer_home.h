// This file contains the surroundings the start-up benchmarks run the viewer in: a real X server,
// and a home of the benchmark's own whose documents folder holds a copy of the sample collection
// where the program looks for it. A home that cannot be made answers an empty path; what was
// copied stays in the benchmark's scratch folder, which removes it.
#pragma once

#include <string>

namespace bench
{

// Whether DISPLAY names an X server; when not, says on stderr how to run the benchmark.
bool CheckDisplay();

// Makes the home under `folder` and points this process's HOME and XDG_DOCUMENTS_DIR at it, for
// the children it starts; returns the folder of the collection's copy.
std::string MakeViewerHome(const std::string& folder, const std::string& sampleMedia);

} // namespace bench
