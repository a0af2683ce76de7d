// This file contains the small media the viewer tests make for themselves: a text .x cube with one
// coloured material, a 1 by 1 cube map in DDS form, and the set of cubes at the places the default
// book names, each in a colour of its own so that a picture tells which model stands in front, and
// books of many small chains.
// Writers create the folders they need and fail the running test when a file cannot be written.
#pragma once

#include <string>

namespace apptest
{

struct Colour
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// A cube of edge 2 around the origin whose one material shows a 1 by 1 texture of `colour`
// (written beside it as <name>.dds).
void WriteCubeModel(const std::string& path, Colour colour);
// A cube map of one dark grey texel per face.
void WriteCubeMap(const std::string& path);

// The colour given to a sample model by WriteSampleMedia (black for an unknown name).
Colour SampleColour(const std::string& fileName);
// Every model the default book names, under `programFolder`, and the environment cube map.
void WriteSampleMedia(const std::string& programFolder);

// A book of `count` objects: the sample airplane and then `model` in chains of one below it.
void WriteBookOfSingleChains(const std::string& path, const std::string& model, int count);
// The ref of the current cell as the book file at `path` stores it.
int StoredCurrentRef(const std::string& path);

} // namespace apptest
