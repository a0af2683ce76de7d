// This file contains our load of a model file as the model benchmarks time it: the viewer's load
// of a model with normals (no adjacency), through the loader of any model format. A load that
// fails answers 0 triangles with the reason on stderr.
#pragma once

#include <cstddef>
#include <string>

namespace bench
{

// Loads `path` with our loader; returns its triangle count, 0 on failure.
std::size_t LoadWithOurs(const std::string& path);

} // namespace bench
