// This file contains the helpers that every model maker uses: material records, speckled colour
// textures and one-mesh frames. Nothing here can fail.
#include "models.h"

namespace samplegen
{

Material MakeMaterial(const std::string& name, Color diffuse, const std::string& texture, float power)
{
    Material m;
    m.name = name;
    m.diffuse[0] = diffuse.r;
    m.diffuse[1] = diffuse.g;
    m.diffuse[2] = diffuse.b;
    m.diffuse[3] = diffuse.a;
    m.power = power;
    m.texture = texture;
    return m;
}

Image PaintSpeckled(Color base, float variation, std::uint32_t seed, int size)
{
    return PaintImage(size, size,
                      [&](float u, float v)
                      {
                          const float n = WrappedFractal(u * 8.0f, v * 8.0f, 8.0f, 3, seed) - 0.5f;
                          return Scale(base, 1.0f + n * variation);
                      });
}

Frame SingleMeshFrame(const std::string& name, MeshPart part)
{
    Frame frame;
    frame.name = name;
    frame.meshes.push_back({name + "Mesh", std::move(part)});
    return frame;
}

} // namespace samplegen
