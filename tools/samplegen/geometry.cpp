// This file contains the vector and matrix arithmetic of the sample generator and the builders of
// mesh parts. Builders only append to the part they are given; a triangle that would face inwards
// is turned, and one without area is dropped, so every part comes out closed-side-out.
#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace samplegen
{

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the arguments matters: swapping them flips the result, and the winding tests below
// depend on that sign.
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}

// The limit is an absolute length, so a shorter vector loses its direction whatever the scale of
// the model. The fallback is a unit vector, which spares callers a division by zero.
Vec3 Normalize(Vec3 a)
{
    const float length = Length(a);
    if (length < 1e-12f)
        return {0.0f, 1.0f, 0.0f};
    return a * (1.0f / length);
}

//-----------------------------------------------------------------------------
// Matrices
//-----------------------------------------------------------------------------

Mat4 Mat4::Translation(Vec3 t)
{
    // A new Mat4 is the identity, so this and the following builders write only the entries that
    // differ from it.
    Mat4 r;
    r.m[3] = {t.x, t.y, t.z, 1.0f};
    return r;
}

Mat4 Mat4::Scaling(Vec3 s)
{
    Mat4 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

// Each row is the image of one axis. A positive angle turns +Y towards +Z: at 90 degrees row 1
// becomes (0, 0, 1).
Mat4 Mat4::RotationX(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    Mat4 r;
    r.m[1] = {0.0f, c, s, 0.0f};
    r.m[2] = {0.0f, -s, c, 0.0f};
    return r;
}

// A positive angle turns +Z towards +X: at 90 degrees row 2 becomes (1, 0, 0).
Mat4 Mat4::RotationY(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    Mat4 r;
    r.m[0] = {c, 0.0f, -s, 0.0f};
    r.m[2] = {s, 0.0f, c, 0.0f};
    return r;
}

// A positive angle turns +X towards +Y: at 90 degrees row 0 becomes (0, 1, 0).
Mat4 Mat4::RotationZ(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    Mat4 r;
    r.m[0] = {c, s, 0.0f, 0.0f};
    r.m[1] = {-s, c, 0.0f, 0.0f};
    return r;
}

Mat4 Mat4::AlignYTo(Vec3 direction)
{
    const Vec3 d = Normalize(direction);
    // The reference must not be parallel to d, or the cross product would vanish and Normalize
    // would return its fallback. Near the z axis x is used instead. For direction +Y, t is +X and
    // b is +Z, which gives the identity.
    const Vec3 reference = std::fabs(d.z) < 0.9f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{1.0f, 0.0f, 0.0f};
    const Vec3 t = Normalize(Cross(d, reference));
    // Rows are the images of x, y and z; b = t x d keeps the determinant at +1.
    const Vec3 b = Cross(t, d);
    Mat4 r;
    r.m[0] = {t.x, t.y, t.z, 0.0f};
    r.m[1] = {d.x, d.y, d.z, 0.0f};
    r.m[2] = {b.x, b.y, b.z, 0.0f};
    return r;
}

// Uses only the first three columns; the fourth is ignored, so there is no perspective divide.
Vec3 Mat4::Point(Vec3 p) const
{
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

Vec3 Mat4::Normal(Vec3 n) const
{
    // The cofactor matrix is the inverse transpose times the determinant; its rows are cross
    // products of the rows of the 3x3 part.
    const Vec3 r0{m[0][0], m[0][1], m[0][2]}, r1{m[1][0], m[1][1], m[1][2]}, r2{m[2][0], m[2][1], m[2][2]};
    // With Scaling({2, 1, 1}) the rows are (1, 0, 0), (0, 2, 0) and (0, 0, 2). The normal (1, 1,
    // 0) becomes (1, 2, 0) before normalising, leaning away from the stretched axis as it should.
    // There is no division by the determinant, so a flattening matrix causes no division by zero.
    const Vec3 c0 = Cross(r1, r2), c1 = Cross(r2, r0), c2 = Cross(r0, r1);
    // Dot(r0, c0) is the determinant. It is negative for a mirroring matrix, whose cofactors would
    // otherwise turn the normals inwards.
    const float sign = Dot(r0, c0) < 0.0f ? -1.0f : 1.0f;
    return Normalize((c0 * n.x + c1 * n.y + c2 * n.z) * sign);
}

// With row vectors the left factor acts first, so Scaling * Translation scales about the origin
// and then moves.
Mat4 operator*(const Mat4& first, const Mat4& then)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += first.m[i][k] * then.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

//-----------------------------------------------------------------------------
// Mesh parts
//-----------------------------------------------------------------------------

std::uint32_t MeshPart::AddVertex(Vec3 p, Vec3 n, Vec2 uv)
{
    // The three arrays grow together, so the returned index is valid in each of them.
    positions.push_back(p);
    normals.push_back(Normalize(n));
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
}

namespace
{

// True when the triangle's winding agrees with its vertex normals.
bool FacesItsNormals(const MeshPart& part, const std::array<std::uint32_t, 3>& f)
{
    // Only the sign of the dot product counts, so neither vector is normalised. A result of zero
    // counts as agreement and leaves the order as given.
    const Vec3 geometric =
        Cross(part.positions[f[1]] - part.positions[f[0]], part.positions[f[2]] - part.positions[f[0]]);
    const Vec3 shading = part.normals[f[0]] + part.normals[f[1]] + part.normals[f[2]];
    return Dot(geometric, shading) >= 0.0f;
}

} // namespace

// The three vertices must already be in the part, since their positions and normals are read here.
// When the triangle is dropped, its vertices stay behind unused.
void MeshPart::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t material)
{
    // Slivers thinner than a millionth of their longest edge are dropped, like the collapsed
    // triangles at the poles of lathes.
    const Vec3 ab = positions[b] - positions[a], ac = positions[c] - positions[a],
               bc = positions[c] - positions[b];
    // The cross product's length is longest edge times height, and longest is that edge squared.
    // The test therefore compares height with edge and does not depend on the model's scale. Using
    // <= also catches three coinciding points, where both sides are zero.
    const float longest = std::max({Dot(ab, ab), Dot(ac, ac), Dot(bc, bc)});
    if (Length(Cross(ab, ac)) <= 1e-6f * longest)
        return;
    std::array<std::uint32_t, 3> face{a, b, c};
    if (!FacesItsNormals(*this, face))
        std::swap(face[1], face[2]);
    faces.push_back(face);
    faceMaterials.push_back(material);
}

// The corners must follow one another around the outline, because the quad is cut along a-c. Each
// half is checked on its own: if a and b coincide, the first triangle is dropped and the second
// still fills the shape.
void MeshPart::AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                       std::uint32_t material)
{
    AddTriangle(a, b, c, material);
    AddTriangle(a, c, d, material);
}

void MeshPart::Append(const MeshPart& other)
{
    // The base must be taken before the positions are inserted. With 10 vertices present, the face
    // 0, 1, 2 becomes 10, 11, 12.
    const auto base = static_cast<std::uint32_t>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (const auto& f : other.faces)
        faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    // Material numbers are copied unshifted, so both parts must refer to the same material list.
    faceMaterials.insert(faceMaterials.end(), other.faceMaterials.begin(), other.faceMaterials.end());
}

void MeshPart::Transform(const Mat4& matrix)
{
    // Positions and normals must both be done before the winding check, which compares one with
    // the other. Faces that the matrix flattens are kept here, unlike in AddTriangle.
    for (auto& p : positions)
        p = matrix.Point(p);
    for (auto& n : normals)
        n = matrix.Normal(n);
    // A mirroring matrix reverses every winding.
    for (auto& f : faces)
        if (!FacesItsNormals(*this, f))
            std::swap(f[1], f[2]);
}

//-----------------------------------------------------------------------------
// Lathes
//-----------------------------------------------------------------------------

std::vector<ProfilePoint> SmoothProfile(const std::vector<Vec2>& polyline, float creaseDegrees)
{
    std::vector<ProfilePoint> out;
    if (polyline.size() < 2)
        return out;
    std::vector<Vec2> segmentNormals;
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
    {
        // The tangent (dr, dy) turned clockwise points away from the axis for a bottom-to-top profile.
        const float dr = polyline[i + 1].u - polyline[i].u, dy = polyline[i + 1].v - polyline[i].v;
        // For a repeated point the floor gives a zero normal instead of a division by zero.
        const float length = std::max(std::sqrt(dr * dr + dy * dy), 1e-12f);
        // A wall going straight up, (0, 1), gets the normal (1, 0), away from the axis. A bottom
        // running outwards, (1, 0), gets (0, -1), downwards.
        segmentNormals.push_back({dy / length, -dr / length});
    }
    // The dot product of two unit normals is the cosine of the turn between them, so a smaller
    // value means a sharper corner. At 30 degrees the limit is about 0.866, and a right angle with
    // dot product 0 is split.
    const float crease = std::cos(creaseDegrees * kPi / 180.0f);
    for (std::size_t i = 0; i < polyline.size(); ++i)
    {
        const Vec2 p = polyline[i];
        if (i == 0 || i + 1 == polyline.size())
        {
            // An end point has only one neighbouring segment and takes that segment's normal.
            const Vec2 n = segmentNormals[i == 0 ? 0 : i - 1];
            out.push_back({p.u, p.v, n.u, n.v});
            continue;
        }
        const Vec2 before = segmentNormals[i - 1], after = segmentNormals[i];
        if (before.u * after.u + before.v * after.v >= crease)
        {
            // The sum of two unit normals points halfway between them, so both segments shade
            // smoothly into each other.
            const float nr = before.u + after.u, ny = before.v + after.v;
            const float length = std::max(std::sqrt(nr * nr + ny * ny), 1e-12f);
            out.push_back({p.u, p.v, nr / length, ny / length});
        }
        else
        {
            // Two points at the same place make a band of zero width in AddLathe, whose triangles
            // AddTriangle drops. The result can therefore hold more points than the polyline.
            out.push_back({p.u, p.v, before.u, before.v});
            out.push_back({p.u, p.v, after.u, after.v});
        }
    }
    return out;
}

// Adds one row of vertices per profile point and joins neighbouring rows with quads. A profile of
// fewer than two points, such as SmoothProfile's empty result, or fewer than three segments adds
// nothing.
void AddLathe(MeshPart& part, const std::vector<ProfilePoint>& profile, int segments, std::uint32_t material)
{
    if (profile.size() < 2 || segments < 3)
        return;
    // Length along the profile up to each point, so that v follows distance and the texture is not
    // stretched on long segments. Doubled crease points get the same v.
    std::vector<float> along(profile.size(), 0.0f);
    for (std::size_t i = 1; i < profile.size(); ++i)
    {
        const float dr = profile[i].r - profile[i - 1].r, dy = profile[i].y - profile[i - 1].y;
        along[i] = along[i - 1] + std::sqrt(dr * dr + dy * dy);
    }
    const float total = std::max(along.back(), 1e-6f);
    const auto base = static_cast<std::uint32_t>(part.positions.size());
    // The first column is repeated at the end with u = 1. Without it the last strip would run from
    // nearly 1 back to 0 and squeeze the whole texture into one segment.
    const auto ring = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t i = 0; i < profile.size(); ++i)
        for (int j = 0; j <= segments; ++j)
        {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float angle = 2.0f * kPi * u;
            const float c = std::cos(angle), s = std::sin(angle);
            const ProfilePoint& q = profile[i];
            part.AddVertex({q.r * c, q.y, q.r * s}, {q.nr * c, q.ny, q.nr * s}, {u, 1.0f - along[i] / total});
        }
    for (std::uint32_t i = 0; i + 1 < profile.size(); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j)
        {
            // With 4 segments a row has 5 vertices, so the first quad of an empty part is 0, 5, 6,
            // 1. Where a row lies on the axis its vertices coincide, and one half of the quad
            // drops out.
            const std::uint32_t a = base + i * ring + j, b = base + (i + 1) * ring + j;
            part.AddQuad(a, b, b + 1, a + 1, material);
        }
}

void AddSphere(MeshPart& part, Vec3 centre, Vec3 radii, int rings, int segments, std::uint32_t material)
{
    // The profile runs from the bottom pole to the top one. On a unit sphere a point is its own
    // normal, hence the repeated r and y.
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i)
    {
        const float phi = kPi * static_cast<float>(i) / static_cast<float>(rings);
        const bool pole = i == 0 || i == rings;
        // The sine of a rounded pi is not exactly zero. Setting the pole radius to 0 makes a
        // pole's vertices coincide, so that the triangles there collapse and are dropped.
        const float r = pole ? 0.0f : std::sin(phi), y = -std::cos(phi);
        profile.push_back({r, y, r, y});
    }
    // Built in a part of its own because Transform works on a whole part and would also move what
    // the caller had already added.
    MeshPart unit;
    AddLathe(unit, profile, segments, material);
    // Scaling has to come first, or the centre would be scaled too. With unequal radii
    // Mat4::Normal corrects the normals.
    unit.Transform(Mat4::Scaling(radii) * Mat4::Translation(centre));
    part.Append(unit);
}

// The profile starts and ends on the axis, so the lathe makes both caps. A cylinder's right-angled
// rims exceed 30 degrees and stay sharp, turning 4 profile points into 6. With r1 = 0 the top cap
// has no area and its triangles are dropped.
void AddFrustum(MeshPart& part, float r0, float y0, float r1, float y1, int segments, std::uint32_t material)
{
    AddLathe(part, SmoothProfile({{0.0f, y0}, {r0, y0}, {r1, y1}, {0.0f, y1}}, 30.0f), segments, material);
}

//-----------------------------------------------------------------------------
// Flat-sided solids
//-----------------------------------------------------------------------------

void AddBox(MeshPart& part, Vec3 lo, Vec3 hi, std::uint32_t material)
{
    // The texture's u runs along du and its v along dv, starting at corner. The normals are
    // constants, so lo must be the smaller corner on each axis for them to point outwards.
    struct Side
    {
        Vec3 normal, corner, du, dv;
    };
    const Vec3 size = hi - lo;
    const Side sides[] = {
        {{0, 0, -1}, {lo.x, hi.y, lo.z}, {size.x, 0, 0}, {0, -size.y, 0}},
        {{0, 0, 1}, {hi.x, hi.y, hi.z}, {-size.x, 0, 0}, {0, -size.y, 0}},
        {{-1, 0, 0}, {lo.x, hi.y, hi.z}, {0, 0, -size.z}, {0, -size.y, 0}},
        {{1, 0, 0}, {hi.x, hi.y, lo.z}, {0, 0, size.z}, {0, -size.y, 0}},
        {{0, 1, 0}, {lo.x, hi.y, hi.z}, {size.x, 0, 0}, {0, 0, -size.z}},
        {{0, -1, 0}, {lo.x, lo.y, lo.z}, {size.x, 0, 0}, {0, 0, size.z}},
    };
    for (const Side& s : sides)
    {
        // Sides share no vertices, which gives each a flat normal and the full texture: 24
        // vertices and 12 triangles for a box with volume.
        const std::uint32_t a = part.AddVertex(s.corner, s.normal, {0.0f, 0.0f});
        const std::uint32_t b = part.AddVertex(s.corner + s.du, s.normal, {1.0f, 0.0f});
        const std::uint32_t c = part.AddVertex(s.corner + s.du + s.dv, s.normal, {1.0f, 1.0f});
        const std::uint32_t d = part.AddVertex(s.corner + s.dv, s.normal, {0.0f, 1.0f});
        part.AddQuad(a, b, c, d, material);
    }
}

void AddSlab(MeshPart& part, Vec3 corner, Vec3 edgeU, Vec3 edgeV, Vec3 outward, float thickness,
             std::uint32_t material)
{
    // Normalising first means outward may have any length and thickness alone sets the depth.
    const Vec3 lift = Normalize(outward) * thickness;
    const Vec3 centre = corner + (edgeU + edgeV + lift) * 0.5f;
    // Corners 0 to 3 go round the given face and 4 to 7 repeat them lifted, so corner i + 4 lies
    // opposite corner i.
    const Vec3 c[8] = {
        corner,        corner + edgeU,        corner + edgeU + edgeV,        corner + edgeV,
        corner + lift, corner + edgeU + lift, corner + edgeU + edgeV + lift, corner + edgeV + lift};
    const int sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& s : sides)
    {
        const Vec3 middle = (c[s[0]] + c[s[1]] + c[s[2]] + c[s[3]]) * 0.25f;
        Vec3 normal = Normalize(Cross(c[s[1]] - c[s[0]], c[s[3]] - c[s[0]]));
        // The edges may come in either handedness, so the cross product can point inwards. The
        // solid is convex, so pointing away from its centre means outwards; AddQuad then takes the
        // winding from this normal.
        if (Dot(normal, middle - centre) < 0.0f)
            normal = normal * -1.0f;
        const std::uint32_t a = part.AddVertex(c[s[0]], normal, {0.0f, 1.0f});
        const std::uint32_t b = part.AddVertex(c[s[1]], normal, {1.0f, 1.0f});
        const std::uint32_t d = part.AddVertex(c[s[2]], normal, {1.0f, 0.0f});
        const std::uint32_t e = part.AddVertex(c[s[3]], normal, {0.0f, 0.0f});
        part.AddQuad(a, b, d, e, material);
    }
}

void AddConvexPrism(MeshPart& part, const std::vector<Vec2>& outline, float z0, float z1,
                    std::uint32_t material)
{
    if (outline.size() < 3)
        return;
    // The side normals below need a counter-clockwise outline.
    float twiceArea = 0.0f;
    // The shoelace sum is twice the signed area: a unit square gives 2 counter-clockwise and -2
    // clockwise. A negative sum means that the copy below must be reversed.
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        const Vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        twiceArea += p.u * q.v - q.u * p.v;
    }
    std::vector<Vec2> polygon = outline;
    if (twiceArea < 0.0f)
        std::reverse(polygon.begin(), polygon.end());
    // With the depths in order, the cap at zLo can face -Z and the one at zHi +Z whichever way the
    // caller passed them.
    const float zLo = std::min(z0, z1), zHi = std::max(z0, z1);
    float xMin = polygon[0].u, xMax = xMin, yMin = polygon[0].v, yMax = yMin;
    for (const Vec2& p : polygon)
    {
        xMin = std::min(xMin, p.u), xMax = std::max(xMax, p.u);
        yMin = std::min(yMin, p.v), yMax = std::max(yMax, p.v);
    }
    // The floors keep the cap's texture coordinates from dividing by zero when the outline has no
    // width or height.
    const float w = std::max(xMax - xMin, 1e-6f), h = std::max(yMax - yMin, 1e-6f);
    for (const float z : {zLo, zHi})
    {
        const Vec3 normal{0.0f, 0.0f, z == zLo ? -1.0f : 1.0f};
        std::vector<std::uint32_t> cap;
        // The texture spans the outline's bounding box, with v = 0 at the largest y. Both caps use
        // the same mapping, so the picture appears mirrored on one of them when seen from outside.
        for (const Vec2& p : polygon)
            cap.push_back(part.AddVertex({p.u, p.v, z}, normal, {(p.u - xMin) / w, (yMax - p.v) / h}));
        // A fan from the first corner makes two triangles fewer than there are corners. It stays
        // inside the outline only if that is convex.
        for (std::size_t i = 1; i + 1 < cap.size(); ++i)
            part.AddTriangle(cap[0], cap[i], cap[i + 1], material);
    }
    // The full perimeter is needed before any side is added, because each side takes its share of
    // u from it.
    float perimeter = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const Vec2 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        perimeter += std::hypot(q.u - p.u, q.v - p.v);
    }
    float along = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const Vec2 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        const float length = std::hypot(q.u - p.u, q.v - p.v);
        // Outward for a counter-clockwise polygon: the edge turned clockwise.
        const Vec3 normal = Normalize({q.v - p.v, p.u - q.u, 0.0f});
        // On a unit square the first side covers u from 0 to 0.25 and the second from 0.25 to 0.5.
        // Both ends must be taken before along moves on.
        const float u0 = along / perimeter, u1 = (along + length) / perimeter;
        along += length;
        const std::uint32_t a = part.AddVertex({p.u, p.v, zLo}, normal, {u0, 1.0f});
        const std::uint32_t b = part.AddVertex({q.u, q.v, zLo}, normal, {u1, 1.0f});
        const std::uint32_t c = part.AddVertex({q.u, q.v, zHi}, normal, {u1, 0.0f});
        const std::uint32_t d = part.AddVertex({p.u, p.v, zHi}, normal, {u0, 0.0f});
        part.AddQuad(a, b, c, d, material);
    }
}

//-----------------------------------------------------------------------------
// Sweeps
//-----------------------------------------------------------------------------

namespace
{

// Splits v implicitly: the part along the axis is kept, and the rest turns towards Cross(axis, v)
// for a positive angle.
Vec3 RotateAbout(Vec3 v, Vec3 axis, float radians)
{
    // Rodrigues' formula for a unit axis.
    const float c = std::cos(radians), s = std::sin(radians);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

} // namespace

// Samples the curve, carries a normal along it from ring to ring, then places a circle of vertices
// at each sample and joins them. For a closed sweep, curve is also called slightly below 0 and
// above 1, so it must continue smoothly past both ends.
void AddSweep(MeshPart& part, const std::function<Vec3(float)>& curve,
              const std::function<float(float)>& radius, const SweepOptions& options, std::uint32_t material)
{
    const int steps = std::max(options.steps, 2), sides = std::max(options.sides, 3);
    // A sixteenth of a step: 1/1024 for 64 steps. Tangents come from the difference of two curve
    // points this far on either side.
    const float h = 0.5f / static_cast<float>(steps * 8);
    std::vector<Vec3> centres, tangents, frameNormals;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // An open curve is not sampled outside [0, 1], so its end tangents use a one-sided
        // difference.
        const float t0 = options.closed ? t - h : std::max(t - h, 0.0f);
        const float t1 = options.closed ? t + h : std::min(t + h, 1.0f);
        centres.push_back(curve(t));
        tangents.push_back(Normalize(curve(t1) - curve(t0)));
    }
    // Parallel transport keeps the tube from twisting; a closed tube spreads the leftover turn
    // evenly so that its two ends meet.
    const Vec3 t0 = tangents[0];
    // The reference must not run along the first tangent, or the cross product would vanish.
    // Crossing twice leaves the part of the reference that is perpendicular to the tangent.
    const Vec3 reference = std::fabs(t0.y) < 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
    frameNormals.push_back(Normalize(Cross(Cross(t0, reference), t0)));
    for (int i = 1; i <= steps; ++i)
    {
        const Vec3 n = frameNormals.back();
        // Removes from the previous normal whatever lies along the new tangent. The curve must
        // turn well under 90 degrees per step, or almost nothing would remain to normalise.
        frameNormals.push_back(Normalize(n - tangents[i] * Dot(tangents[i], n)));
    }
    if (options.closed)
    {
        const Vec3 end = frameNormals.back(), start = frameNormals.front();
        // The signed angle about the first tangent that takes the last ring's normal back to the
        // first one's.
        const float leftover = std::atan2(Dot(Cross(end, start), t0), Dot(end, start));
        // Ring 0 is the target and stays put. With 64 steps and 90 degrees left over, ring 32
        // turns by 45 degrees and ring 64 by the full 90.
        for (int i = 1; i <= steps; ++i)
            frameNormals[i] = RotateAbout(frameNormals[i], tangents[i],
                                          leftover * static_cast<float>(i) / static_cast<float>(steps));
    }

    const auto base = static_cast<std::uint32_t>(part.positions.size());
    // One extra vertex per ring closes the seam with v = 1, as u = 1 does in AddLathe.
    const auto ring = static_cast<std::uint32_t>(sides + 1);
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const Vec3 n = frameNormals[i], b = Cross(tangents[i], n);
        const float r = radius(t);
        for (int j = 0; j <= sides; ++j)
        {
            const float v = static_cast<float>(j) / static_cast<float>(sides);
            const float angle = 2.0f * kPi * v;
            const Vec3 direction = n * std::cos(angle) + b * std::sin(angle);
            // The normal points straight away from the centre line and does not tilt where the
            // radius changes.
            part.AddVertex(centres[i] + direction * r, direction, {t * options.uRepeat, v});
        }
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(steps); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(sides); ++j)
        {
            const std::uint32_t a = base + i * ring + j, c = base + (i + 1) * ring + j;
            part.AddQuad(a, c, c + 1, a + 1, material);
        }
    // A closed tube's last ring lies on its first, so there is no opening to cap.
    if (options.closed)
        return;
    // The caps repeat the rim's positions in new vertices, because their normals follow the
    // tangent, backwards at the start and forwards at the end. Sharing the tube's vertices would
    // round off the edge.
    for (const int end : {0, steps})
    {
        const Vec3 normal = tangents[end] * (end == 0 ? -1.0f : 1.0f);
        const std::uint32_t centre = part.AddVertex(centres[end], normal, {0.5f, 0.5f});
        const std::uint32_t first = static_cast<std::uint32_t>(part.positions.size());
        for (int j = 0; j <= sides; ++j)
        {
            const float angle = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 p = part.positions[base + static_cast<std::uint32_t>(end) * ring + j];
            // Maps the rim to a circle of radius 0.5 around the texture's middle: angle 0 lands at
            // (1, 0.5) and 90 degrees at (0.5, 0).
            part.AddVertex(p, normal, {0.5f + 0.5f * std::cos(angle), 0.5f - 0.5f * std::sin(angle)});
        }
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(sides); ++j)
            part.AddTriangle(centre, first + j, first + j + 1, material);
    }
}

} // namespace samplegen
