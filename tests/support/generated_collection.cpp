// This file contains the once-per-program run of the sample generator for the media tests, into a
// folder under the test temporary directory that is removed at exit.
#include "tests/support/generated_collection.h"

#include "sample_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <unistd.h>

namespace test
{

namespace
{

struct Collection
{
    std::filesystem::path folder;
    std::string error;
    bool written = false;

    Collection()
    {
        folder = std::filesystem::path(::testing::TempDir()) / ("viveruzi-media-" + std::to_string(getpid()));
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        written = samplegen::WriteSampleCollection(folder, SAMPLEGEN_EFFECT_SOURCES, error);
    }
    ~Collection()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace

const std::filesystem::path& GeneratedCollection()
{
    static const Collection collection;
    static const std::filesystem::path none;
    if (!collection.written)
    {
        ADD_FAILURE() << "the generator failed: " << collection.error;
        return none;
    }
    return collection.folder;
}

} // namespace test
