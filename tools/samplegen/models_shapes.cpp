// This file contains the makers of the simple sample shapes: the three spheres, the banded globe,
// the box with windows, the torus knot with our glow effect, and the arrow. Each is built in memory
// with its textures; nothing here touches files.
#include "models.h"

#include <cmath>

namespace samplegen
{

namespace
{

float SmoothStep(float edge0, float edge1, float x)
{
    const float t = std::fmin(std::fmax((x - edge0) / (edge1 - edge0), 0.0f), 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// An icosahedron split once: 42 shared vertices and 80 faces.
MeshPart Icosphere(float radius)
{
    const float g = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> corners = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                                 {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    MeshPart part;
    for (const Vec3& c : corners)
        part.AddVertex(Normalize(c) * radius, c, {});
    std::vector<std::pair<std::uint64_t, std::uint32_t>> midpoints;
    const auto midpoint = [&](std::uint32_t a, std::uint32_t b)
    {
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
        for (const auto& [k, index] : midpoints)
            if (k == key)
                return index;
        const Vec3 n = Normalize(part.positions[a] + part.positions[b]);
        const std::uint32_t index = part.AddVertex(n * radius, n, {});
        midpoints.emplace_back(key, index);
        return index;
    };
    for (const auto& f : faces)
    {
        const auto a = static_cast<std::uint32_t>(f[0]), b = static_cast<std::uint32_t>(f[1]),
                   c = static_cast<std::uint32_t>(f[2]);
        const std::uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        part.AddTriangle(a, ab, ca, 0);
        part.AddTriangle(b, bc, ab, 0);
        part.AddTriangle(c, ca, bc, 0);
        part.AddTriangle(ab, bc, ca, 0);
    }
    return part;
}

} // namespace

SampleModel MakeLowPolySphere()
{
    // Written without normals and texture coordinates: the loader has to compute the normals, and
    // every vertex samples the same texel of the one-colour texture.
    SampleModel s{"Misc/sphere0.x", Encoding::Text, {}, {}};
    s.model.materials.push_back(MakeMaterial("Jade", {0.25f, 0.7f, 0.55f, 1.0f}, "sphere0.png", 40.0f));
    s.model.root = SingleMeshFrame("Sphere0", Icosphere(1.0f));
    s.model.root.meshes[0].writeNormals = false;
    s.model.root.meshes[0].writeTextureCoords = false;
    s.textures.push_back({"Misc/sphere0.png", PaintImage(8, 8,
                                                         [](float, float) {
                                                             return Color{0.25f, 0.7f, 0.55f};
                                                         })});
    return s;
}

SampleModel MakeSmoothSphere()
{
    SampleModel s{"Misc/sphere.x", Encoding::Text, {}, {}};
    s.model.materials.push_back(MakeMaterial("Marble", {0.9f, 0.9f, 0.88f, 1.0f}, "sphere.png", 60.0f));
    MeshPart part;
    AddSphere(part, {}, {1.0f, 1.0f, 1.0f}, 32, 48, 0);
    s.model.root = SingleMeshFrame("Sphere", std::move(part));
    s.textures.push_back({"Misc/sphere.png",
                          PaintImage(256, 128,
                                     [](float u, float v)
                                     {
                                         // Soft veins where a turbulent sine crosses zero.
                                         const float n = WrappedFractal(u * 5.0f, v * 3.0f, 5.0f, 5, 11u);
                                         const float vein = std::fabs(
                                             std::sin((u * 2.0f + v * 1.5f + n * 2.5f) * kPi * 2.0f));
                                         const float dark = 1.0f - SmoothStep(0.0f, 0.35f, vein);
                                         const float cloud = WrappedFractal(u * 3.0f, v * 2.0f, 3.0f, 3, 12u);
                                         return Mix(Scale(Color{0.95f, 0.94f, 0.91f}, 0.92f + 0.1f * cloud),
                                                    Color{0.55f, 0.57f, 0.62f}, dark * 0.6f);
                                     })});
    return s;
}

SampleModel MakeBall()
{
    // Its texture lies only in the collection's top folder, not next to the model.
    SampleModel s{"Misc/ball.x", Encoding::Text, {}, {}};
    s.model.materials.push_back(MakeMaterial("BeachBall", {1.0f, 1.0f, 1.0f, 1.0f}, "beachball.png", 80.0f));
    MeshPart part;
    AddSphere(part, {}, {1.0f, 1.0f, 1.0f}, 24, 36, 0);
    s.model.root = SingleMeshFrame("Ball", std::move(part));
    const Color gores[] = {{0.9f, 0.12f, 0.1f}, {1.0f, 1.0f, 1.0f}, {0.1f, 0.35f, 0.85f},
                           {1.0f, 0.85f, 0.1f}, {1.0f, 1.0f, 1.0f}, {0.1f, 0.65f, 0.25f}};
    s.textures.push_back({"beachball.png", PaintImage(256, 128,
                                                      [&](float u, float v)
                                                      {
                                                          if (v < 0.09f || v > 0.91f)
                                                              return Color{1.0f, 1.0f, 1.0f};
                                                          return gores[static_cast<int>(u * 6.0f) % 6];
                                                      })});
    return s;
}

SampleModel MakeGlobe()
{
    SampleModel s{"Earth/sphereband.x", Encoding::Text, {}, {}};
    s.model.materials.push_back(
        MakeMaterial("EarthBands", {0.3f, 0.5f, 0.8f, 1.0f}, "earthbands.png", 30.0f));
    MeshPart part;
    AddSphere(part, {}, {1.0f, 1.0f, 1.0f}, 36, 64, 0);
    s.model.root = SingleMeshFrame("Globe", std::move(part));
    s.textures.push_back(
        {"Earth/earthbands.png",
         PaintImage(512, 256,
                    [](float u, float v)
                    {
                        const float latitude = (0.5f - v) * 180.0f; // +90 at the top row
                        const float a = std::fabs(latitude);
                        const float land = WrappedFractal(u * 8.0f, v * 4.0f, 8.0f, 5, 3u);
                        if (a > 72.0f - land * 8.0f)
                            return Color{0.93f, 0.96f, 1.0f}; // ice caps
                        if (land < 0.52f)
                        {
                            // Oceans: deeper blue towards the equator, lighter by the coasts.
                            const float shallow = SmoothStep(0.42f, 0.52f, land);
                            return Mix(Color{0.05f, 0.18f, 0.5f}, Color{0.15f, 0.45f, 0.75f}, shallow);
                        }
                        // Land in latitude bands: tundra, forest, steppe, desert, rain forest.
                        if (a > 58.0f)
                            return Color{0.55f, 0.58f, 0.5f};
                        if (a > 40.0f)
                            return Color{0.2f, 0.45f, 0.2f};
                        if (a > 28.0f)
                            return Color{0.55f, 0.6f, 0.3f};
                        if (a > 12.0f)
                            return Color{0.85f, 0.72f, 0.45f};
                        return Color{0.12f, 0.5f, 0.18f};
                    })});
    return s;
}

SampleModel MakeOcclusionBox()
{
    // A hollow box of walls with a window in each side and the roof, and a ball inside that is
    // seen only through the windows.
    SampleModel s{"Misc/OcclusionBox.x", Encoding::Text, {}, {}};
    s.model.materials = {MakeMaterial("Wall", {0.85f, 0.8f, 0.7f, 1.0f}, "occlusionbox_wall.png"),
                         MakeMaterial("Inside", {0.35f, 0.45f, 0.6f, 1.0f}, "occlusionbox_inside.png"),
                         MakeMaterial("Core", {1.0f, 0.75f, 0.2f, 1.0f}, "occlusionbox_core.png", 80.0f)};
    constexpr float size = 1.0f, wall = 0.12f, window = 0.42f;
    MeshPart part;
    // axis: the wall's normal axis; each wall is cut into four bars around its window.
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {-1.0f, 1.0f})
        {
            const bool bottom = axis == 1 && sign < 0.0f;
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            // Walls meet without overlapping: z walls are whole, x walls fit between them, and
            // the floor and roof fit inside all four.
            const auto extent = [&](int inPlane)
            {
                if (axis == 2)
                    return size;
                if (axis == 0)
                    return inPlane == 2 ? size - wall : size;
                return size - wall;
            };
            const float e1 = extent(a1), e2 = extent(a2);
            std::vector<std::array<float, 4>> bars; // lo1, hi1, lo2, hi2
            if (bottom)
                bars.push_back({-e1, e1, -e2, e2});
            else
            {
                bars.push_back({-e1, e1, -e2, -window});
                bars.push_back({-e1, e1, window, e2});
                bars.push_back({-e1, -window, -window, window});
                bars.push_back({window, e1, -window, window});
            }
            for (const auto& b : bars)
            {
                float lo[3], hi[3];
                lo[axis] = sign > 0.0f ? size - wall : -size;
                hi[axis] = sign > 0.0f ? size : -size + wall;
                lo[a1] = b[0], hi[a1] = b[1], lo[a2] = b[2], hi[a2] = b[3];
                AddBox(part, {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, 0);
            }
        }
    // Faces that look into the box get the inside colour.
    for (std::size_t f = 0; f < part.faces.size(); ++f)
    {
        const auto& face = part.faces[f];
        const Vec3 centre =
            (part.positions[face[0]] + part.positions[face[1]] + part.positions[face[2]]) * (1.0f / 3.0f);
        if (Dot(part.normals[face[0]], centre) < 0.0f)
            part.faceMaterials[f] = 1;
    }
    AddSphere(part, {}, {0.45f, 0.45f, 0.45f}, 16, 24, 2);
    s.model.root = SingleMeshFrame("OcclusionBox", std::move(part));
    s.textures.push_back(
        {"Misc/occlusionbox_wall.png",
         PaintImage(
             64, 64,
             [](float u, float v)
             {
                 const float n = Fractal3(u * 10.0f, v * 10.0f, 0.0f, 4, 21u);
                 const bool edge = u < 0.04f || u > 0.96f || v < 0.04f || v > 0.96f;
                 return edge ? Color{0.6f, 0.55f, 0.48f} : Scale(Color{0.88f, 0.82f, 0.72f}, 0.9f + n * 0.2f);
             })});
    s.textures.push_back({"Misc/occlusionbox_inside.png", PaintSpeckled({0.35f, 0.47f, 0.65f}, 0.25f, 22u)});
    s.textures.push_back({"Misc/occlusionbox_core.png", PaintSpeckled({1.0f, 0.72f, 0.18f}, 0.3f, 23u)});
    return s;
}

SampleModel MakeKnot()
{
    // The one model whose material asks for an effect file of ours, with a default of every kind,
    // one for a parameter the effect does not have and one for a texture parameter.
    SampleModel s{"Misc/knot.x", Encoding::Text, {}, {}};
    Material glow = MakeMaterial("GlowKnot", {0.95f, 0.7f, 0.25f, 1.0f}, "knot.png", 60.0f);
    glow.effectFile = "Glow.fx";
    glow.effectDefaults = {
        {EffectDefault::Kind::String, "g_strFinish", "brushed gold", 0, {}},
        {EffectDefault::Kind::Dword, "g_nStripes", {}, 2, {}},
        {EffectDefault::Kind::Dword, "g_bShimmer", {}, 1, {}},
        {EffectDefault::Kind::Floats, "g_vGlowColor", {}, 0, {1.0f, 0.62f, 0.2f, 1.0f}},
        {EffectDefault::Kind::Floats, "g_fGlowPower", {}, 0, {2.5f}},
        {EffectDefault::Kind::Dword, "g_nNotInGlow", {}, 7, {}},
        // A texture parameter is not set from defaults; the material's texture file fills it.
        {EffectDefault::Kind::String, "g_txScene", "knot.png", 0, {}},
    };
    s.model.materials.push_back(glow);
    MeshPart part;
    SweepOptions options;
    options.steps = 288;
    options.sides = 16;
    options.closed = true;
    options.uRepeat = 12.0f;
    // A (2, 3) torus knot: twice around the axis while three times through the hole.
    AddSweep(
        part,
        [](float t)
        {
            const float phi = 2.0f * kPi * t;
            const float ring = 1.0f + 0.42f * std::cos(3.0f * phi);
            return Vec3{ring * std::cos(2.0f * phi), 0.42f * std::sin(3.0f * phi),
                        ring * std::sin(2.0f * phi)};
        },
        [](float) { return 0.17f; }, options, 0);
    s.model.root = SingleMeshFrame("Knot", std::move(part));
    s.textures.push_back(
        {"Misc/knot.png", PaintImage(64, 64,
                                     [](float u, float v)
                                     {
                                         const float stripe = 0.5f + 0.5f * std::cos(u * 2.0f * kPi);
                                         const float sheen = 0.85f + 0.15f * std::sin(v * 2.0f * kPi);
                                         return Scale(Mix(Color{0.95f, 0.62f, 0.15f},
                                                          Color{0.75f, 0.2f, 0.1f}, stripe * 0.6f),
                                                      sheen);
                                     })});
    return s;
}

SampleModel MakeArrow()
{
    SampleModel s{"Arrow/arrow.x", Encoding::Text, {}, {}};
    s.model.materials = {MakeMaterial("Shaft", {0.7f, 0.5f, 0.3f, 1.0f}, "arrow_wood.png"),
                         MakeMaterial("Head", {0.75f, 0.77f, 0.8f, 1.0f}, "arrow_steel.png", 90.0f),
                         MakeMaterial("Fletching", {0.85f, 0.15f, 0.12f, 1.0f}, "arrow_feather.png", 5.0f)};
    // Built along +Y, then laid along +X with the head in front.
    MeshPart part;
    AddFrustum(part, 0.05f, -2.0f, 0.05f, 1.4f, 16, 0);
    AddFrustum(part, 0.065f, -2.1f, 0.06f, -1.98f, 16, 0);
    AddLathe(part, SmoothProfile({{0.0f, 1.33f}, {0.17f, 1.42f}, {0.0f, 2.05f}}, 30.0f), 24, 1);
    for (int i = 0; i < 3; ++i)
    {
        MeshPart fin;
        // The vane's outline in the XY plane: x away from the shaft, y along it.
        AddConvexPrism(fin, {{0.04f, -1.95f}, {0.04f, -1.35f}, {0.27f, -1.55f}, {0.3f, -2.02f}}, -0.008f,
                       0.008f, 2);
        fin.Transform(Mat4::RotationY(2.0f * kPi * static_cast<float>(i) / 3.0f));
        part.Append(fin);
    }
    part.Transform(Mat4::RotationZ(-kPi / 2.0f));
    s.model.root = SingleMeshFrame("Arrow", std::move(part));
    s.textures.push_back(
        {"Arrow/arrow_wood.png",
         PaintImage(64, 128,
                    [](float u, float v)
                    {
                        const float grain = WrappedFractal(u * 4.0f, v * 40.0f, 4.0f, 4, 31u);
                        const float rings = 0.5f + 0.5f * std::sin((u * 6.0f + grain * 4.0f) * kPi * 2.0f);
                        return Mix(Color{0.78f, 0.58f, 0.36f}, Color{0.55f, 0.36f, 0.2f}, rings * 0.5f);
                    })});
    s.textures.push_back({"Arrow/arrow_steel.png",
                          PaintImage(64, 64,
                                     [](float u, float v)
                                     {
                                         const float brushed = Fractal3(u * 40.0f, v * 2.0f, 0.0f, 3, 32u);
                                         return Scale(Color{0.72f, 0.74f, 0.78f}, 0.85f + brushed * 0.3f);
                                     })});
    s.textures.push_back(
        {"Arrow/arrow_feather.png", PaintImage(64, 64,
                                               [](float u, float v)
                                               {
                                                   // Barbs running slantwise from the quill along the bottom
                                                   // edge.
                                                   const float barbs =
                                                       0.5f + 0.5f * std::sin((u * 30.0f + v * 12.0f) * kPi);
                                                   const Color base = v > 0.45f && v < 0.55f
                                                                          ? Color{0.95f, 0.95f, 0.92f}
                                                                          : Color{0.85f, 0.14f, 0.12f};
                                                   return Scale(base, 0.85f + 0.15f * barbs);
                                               })});
    return s;
}

} // namespace samplegen
