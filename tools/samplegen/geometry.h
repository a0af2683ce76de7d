// This file contains the small vector and matrix types of the sample generator and the mesh parts it
// builds models from: spheres, lathes, sweeps, boxes and extrusions, each with outward normals.
// Every builder appends to a MeshPart in memory; nothing here touches files, so a failure leaves at
// most a part that the caller throws away.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace samplegen
{

struct Vec2
{
    float u = 0.0f, v = 0.0f;
};

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalize(Vec3 a); // returns +Y for a vector of (nearly) zero length

constexpr float kPi = 3.14159265358979f;

// Row-vector matrix as the original platform writes it: p' = p * M, translation in the last row.
struct Mat4
{
    std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    static Mat4 Translation(Vec3 t);
    static Mat4 Scaling(Vec3 s);
    static Mat4 RotationX(float radians);
    static Mat4 RotationY(float radians);
    static Mat4 RotationZ(float radians);
    static Mat4 AlignYTo(Vec3 direction); // turns +Y onto direction without mirroring

    Vec3 Point(Vec3 p) const;
    Vec3 Normal(Vec3 n) const; // inverse transpose of the 3x3 part, renormalised
};

Mat4 operator*(const Mat4& first, const Mat4& then); // applies first, then then

// Triangles in the original platform's winding: clockwise seen from the front, which makes
// Cross(b - a, c - a) point outwards.
struct MeshPart
{
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::array<std::uint32_t, 3>> faces;
    std::vector<std::uint32_t> faceMaterials; // one per face, an index into the model's materials

    std::uint32_t AddVertex(Vec3 p, Vec3 n, Vec2 uv);
    // Adds triangle a, b, c, turned if needed so that it faces the way its vertex normals point;
    // a triangle without area is dropped.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t material);
    void AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t material);
    void Append(const MeshPart& other);
    void Transform(const Mat4& matrix); // positions and normals; faces keep facing outwards
};

// A point of a lathe profile: distance from the axis and height, with the outward normal in that
// half-plane (nr along the radius, ny along the axis).
struct ProfilePoint
{
    float r = 0.0f, y = 0.0f;
    float nr = 1.0f, ny = 0.0f;
};

// Normals for a polyline profile (r, y) from bottom to top; corners sharper than creaseDegrees get
// one point per side so that they stay sharp.
std::vector<ProfilePoint> SmoothProfile(const std::vector<Vec2>& polyline, float creaseDegrees);

// Surface of revolution about +Y. u runs once around, v from 0 at the profile's top to 1 at its
// bottom (v = 0 is the top row of an image).
void AddLathe(MeshPart& part, const std::vector<ProfilePoint>& profile, int segments, std::uint32_t material);

void AddSphere(MeshPart& part, Vec3 centre, Vec3 radii, int rings, int segments, std::uint32_t material);
// Closed cylinder or cone frustum along +Y from y0 to y1.
void AddFrustum(MeshPart& part, float r0, float y0, float r1, float y1, int segments, std::uint32_t material);
void AddBox(MeshPart& part, Vec3 minCorner, Vec3 maxCorner, std::uint32_t material);
// A slab: the parallelogram corner, corner + edgeU, corner + edgeU + edgeV, corner + edgeV, grown
// by thickness along outward.
void AddSlab(MeshPart& part, Vec3 corner, Vec3 edgeU, Vec3 edgeV, Vec3 outward, float thickness,
             std::uint32_t material);
// A convex polygon in the XY plane (either turning sense), extruded from z0 to z1 with flat faces.
void AddConvexPrism(MeshPart& part, const std::vector<Vec2>& polygon, float z0, float z1,
                    std::uint32_t material);

// A round tube along a curve c(t), t in [0, 1], with radius radius(t). A closed curve joins its
// ends; an open one gets flat caps.
struct SweepOptions
{
    int steps = 64;
    int sides = 16;
    bool closed = false;
    float uRepeat = 1.0f;
};
void AddSweep(MeshPart& part, const std::function<Vec3(float)>& curve,
              const std::function<float(float)>& radius, const SweepOptions& options, std::uint32_t material);

} // namespace samplegen
