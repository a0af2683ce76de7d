// This file contains the books the book benchmarks measure: a temporary folder that is also the
// documents folder while they run, and grid books of a given size made there once. A book that
// cannot be made ends the benchmark: its figures would mean nothing.
#pragma once

#include <filesystem>
#include <string>

namespace bench
{

// A fresh temporary folder named after `prefix`, made once per process and set as the documents
// folder, so that the store's defaults never reach the user's.
const std::filesystem::path& BenchBookFolder(const char* prefix);

// The book `name` in the folder: `cells` cells in `chains` chains of equal length, made the first
// time it is asked for and kept.
std::string GridBook(const std::filesystem::path& folder, const std::string& name, int cells, int chains);

} // namespace bench
