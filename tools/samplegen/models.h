// This file contains the makers of the sample models: each returns one model with the textures
// that its materials name, ready to be written. Makers work in memory only and cannot fail; the
// writer checks what they return.
#pragma once

#include "images.h"
#include "xfile_writer.h"

#include <string>
#include <vector>

namespace samplegen
{

struct SampleTexture
{
    std::string relativePath; // under the collection's folder, '/'-separated
    Image image;
};

struct SampleModel
{
    std::string relativePath;
    Encoding encoding = Encoding::Text;
    Model model;
    std::vector<SampleTexture> textures;
};

SampleModel MakeAirplane();
SampleModel MakeCar();
SampleModel MakeArrow();
SampleModel MakeLowPolySphere();
SampleModel MakeSmoothSphere();
SampleModel MakeBall();
SampleModel MakeGlobe();
SampleModel MakeOcclusionBox();
SampleModel MakeKnot();
SampleModel MakeTeapot();
SampleModel MakeDwarf();
SampleModel MakeVirus();

// Shared by the makers.
Material MakeMaterial(const std::string& name, Color diffuse, const std::string& texture,
                      float power = 20.0f);
// A flat colour with gentle noise, so that lit surfaces do not look like plastic.
Image PaintSpeckled(Color base, float variation, std::uint32_t seed, int size = 64);
// A one-mesh frame named after the model.
Frame SingleMeshFrame(const std::string& name, MeshPart part);

} // namespace samplegen
