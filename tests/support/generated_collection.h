// This file contains the one generated sample collection that the media tests read: the generator
// runs once per test program into a fresh temporary folder, which is removed when the program ends.
// A failed run fails the test that asked for it and leaves an empty path.
#pragma once

#include <filesystem>

namespace test
{

// The folder holding the generated collection, or an empty path (with a test failure) when the
// generator failed.
const std::filesystem::path& GeneratedCollection();

} // namespace test
