// This file contains the entry point that writes the whole sample collection into a folder: every
// model of the default book in its subfolder, the textures the models name, the effect files of
// ours and the lobby cube map. A failure stops at the first file that cannot be made and says
// which; files written before it stay.
#pragma once

#include <filesystem>
#include <string>

namespace samplegen
{

// Writes the collection under outDir, creating folders as needed and replacing files of the same
// names. effectSources is the folder holding our effect files (Glow.fx). Returns false with a
// reason on the first failure.
bool WriteSampleCollection(const std::filesystem::path& outDir, const std::filesystem::path& effectSources,
                           std::string& error);

} // namespace samplegen
