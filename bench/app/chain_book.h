// This file contains the books the viewer's start-up benchmarks show: a new book whose one chain
// holds the given models. A book that cannot be written leaves what was written of it in place and
// answers false.
#pragma once

#include <string>
#include <vector>

namespace bench
{

// Writes a book at `bookPath` whose one chain holds `models`, in order.
bool WriteChainBook(const std::string& bookPath, const std::vector<std::string>& models);

} // namespace bench
