// This file contains the entry point of samplegen, the tool that writes the sample collection the
// program copies to a new user's folder: `samplegen OUTDIR`. It exits with 1 and a message on
// standard error when a file cannot be written; files written before that stay.
#include "sample_collection.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: samplegen OUTDIR\n");
        return 2;
    }
    std::string error;
    if (!samplegen::WriteSampleCollection(argv[1], SAMPLEGEN_EFFECT_SOURCES, error))
    {
        std::fprintf(stderr, "samplegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
