// Tests of the OBJ reader's reading of a file's text and of its polygons: spellings of one model
// (line ends, blanks, comments, a missing final newline, components beyond those used, a NUL,
// partial numbers, negative indices) give the same mesh byte for byte; what the reader refuses
// (a backslash joins no lines, a face naming what the file lacks) is refused with its reason; quads
// and polygons give the triangles of the ear clipping; a mapped file gives the mesh its bytes give.
#include "platform/loading/model_file.h"
#include "platform/models/obj_reader.h"
#include "platform/models/polygon_triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// Runs OBJ text held in strings through the reader and checks the meshes or failures that come
// out. Equivalence is checked by loading two texts that mean the same and handing both meshes to
// ExpectSameMesh, so no expected vertex data is written down here. The polygon split is first
// pinned by a table of quads given straight to TriangulatePolygon; the same table is then written
// out as OBJ text to show that the reader splits alike. The last test loads a large temporary file
// through LoadModelFile and compares it with the same text read from memory.
bool Load(const std::string& text, platform::XMesh& mesh, platform::Failure& failure)
{
    return platform::LoadObjMesh(std::span<const char>(text.data(), text.size()), {}, mesh, failure);
}

// A failed load is reported with its reason but does not stop the test: the mesh comes back as the
// load left it, so a comparison made with it may fail as well.
platform::XMesh LoadOk(const std::string& text)
{
    platform::XMesh mesh;
    platform::Failure failure;
    EXPECT_TRUE(Load(text, mesh, failure)) << failure.reason;
    return mesh;
}

// Each field has its own non-fatal check, so one run reports every field that differs. Indices are
// compared in order: both meshes must number their vertices and list their triangles alike, not
// merely cover the same surface. Materials are compared by count only.
void ExpectSameMesh(const platform::XMesh& a, const platform::XMesh& b)
{
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.texCoords, b.texCoords);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.hasNormals, b.hasNormals);
    EXPECT_EQ(a.hasTexCoords, b.hasTexCoords);
    EXPECT_EQ(a.materials.size(), b.materials.size());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text. Replacing "\n" by "\r\n" would otherwise find
    // the newline it has just written and never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Four positions, four texture coordinates and one normal, then a quad and a triangle. The
// triangle repeats corner triples of the quad, so the text also covers corners shared between
// faces.
const std::string kQuad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                          "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                          "f 1/1/1 2/2/1 3/3/1 4/4/1\nf 1/1/1 3/3/1 4/4/1\n";

struct Spelling
{
    const char* name;
    std::string text;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Spelling& s, std::ostream* out)
{
    *out << s.name;
}

class ObjSpelling : public testing::TestWithParam<Spelling>
{
};

TEST_P(ObjSpelling, GivesTheMeshOfThePlainSpelling)
{
    platform::XMesh mesh;
    platform::Failure failure;
    ASSERT_TRUE(Load(GetParam().text, mesh, failure)) << failure.reason;
    ExpectSameMesh(mesh, LoadOk(kQuad));
}

// Each text must come out as kQuad does. The NUL case passes the length 13 because a string built
// from the literal alone would stop at the NUL after 7 characters. Partial numbers count up to the
// first character that does not fit: "1x 1.y 0,5" reads as 1 1 0. Negative indices count back from
// the latest element: with four texture coordinates read, -4 is number 1 and -2 is number 3. The
// inner ReplaceAll there changes only the quad's line, which leaves the triangle's line for the
// outer one to find.
INSTANTIATE_TEST_SUITE_P(
    Texts, ObjSpelling,
    testing::Values(
        Spelling{"crlf_line_ends", ReplaceAll(kQuad, "\n", "\r\n")},
        Spelling{"cr_line_ends", ReplaceAll(kQuad, "\n", "\r")},
        Spelling{"tabs_and_runs_of_blanks", ReplaceAll(kQuad, " ", " \t  ")},
        Spelling{"blanks_before_statements", ReplaceAll("  " + kQuad, "\n", "\n \t")},
        Spelling{"no_final_line_end", kQuad.substr(0, kQuad.size() - 1)},
        Spelling{"comment_and_empty_lines",
                 "# made by hand\n\n" + ReplaceAll(kQuad, "vt 0 0\n", "vt 0 0\n#\n \n")},
        Spelling{"texture_coordinates_of_three_components", ReplaceAll(kQuad, "vt 1 0\n", "vt 1 0 0.5\n")},
        Spelling{"positions_with_weight_and_colour",
                 ReplaceAll(kQuad, "v 1 1 0\n", "v 1 1 0 1 0.2 0.3 0.4\n")},
        Spelling{"faces_of_one_and_two_corners_left_out", kQuad + "f 1\nf 2/2/1 3/3/1\n"},
        Spelling{"groups_objects_smoothing_points_and_lines_passed_over",
                 "o thing\ng a b\ns 1\n" + kQuad + "l 1 2\np 3\ncstype bezier\n"},
        Spelling{"a_nul_ends_what_a_line_says",
                 ReplaceAll(kQuad, "v 1 1 0\n", std::string("v 1 1 0\0 7 7\n", 13))},
        Spelling{"numbers_read_as_far_as_they_are_numbers", ReplaceAll(kQuad, "v 1 1 0\n", "v 1x 1.y 0,5\n")},
        Spelling{"numbers_spelt_otherwise", ReplaceAll(kQuad, "v 1 0 0\n", "v 1.0e0 .0 00\n")},
        Spelling{"negative_indices", ReplaceAll(ReplaceAll(kQuad, "f 1/1/1 2/2/1 3/3/1 4/4/1",
                                                           "f -4/-4/-1 -3/-3/-1 -2/-2/-1 -1/-1/-1"),
                                                "f 1/1/1 3/3/1 4/4/1", "f 1/-4/1 3/-2/-1 -1/4/1")},
        Spelling{"a_material_no_library_names", ReplaceAll(kQuad, "f 1/1/1 2", "usemtl nothing\nf 1/1/1 2")}),
    [](const testing::TestParamInfo<Spelling>& s) { return std::string(s.param.name); });

TEST(ObjReader, RefusesWhatItCannotReadWithItsReason)
{
    // Four positions with no normals or texture coordinates, so numbers 1 to 4 are the only ones a
    // face may use unless a case adds more.
    const std::string square = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";
    const struct
    {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        // A backslash joins no lines: it is a corner numbered 0, which names nothing.
        {"backslash_at_a_line_end", square + "f 1 2 \\\n3 4\n",
         "a face names a vertex, normal or texture coordinate the file does not have before it"},
        {"comment_after_a_face", square + "f 1 2 3 # front\n",
         "a face names a vertex, normal or texture coordinate the file does not have before it"},
        {"texture_coordinate_the_file_lacks", square + "vt 0 0\nf 1/1 2/2 3/1\n",
         "a face names a vertex, normal or texture coordinate the file does not have before it"},
        {"vertex_named_before_it_is_read", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n",
         "a face names a vertex, normal or texture coordinate the file does not have before it"},
        {"faces_of_two_corners_only", square + "f 1 2\nf 3 4\n", "the model holds no faces"},
    };
    for (const auto& c : cases)
    {
        platform::XMesh mesh;
        platform::Failure failure;
        // The checks do not stop the loop, so every case runs, and the name printed with a failure
        // tells which one it was.
        EXPECT_FALSE(Load(c.text, mesh, failure)) << c.name;
        EXPECT_EQ(failure.kind, platform::FailureKind::Damaged) << c.name;
        EXPECT_EQ(failure.reason, c.reason) << c.name;
        // A refused text must leave no vertices behind, even though its positions were valid and
        // came before the bad face.
        EXPECT_EQ(mesh.VertexCount(), 0u) << c.name;
    }
}

// Quads of every shape the ear clipping meets, with the triangles it splits them into (corner
// numbers in the quad) and the budget it spends.
struct QuadCase
{
    const char* name;
    // Three floats per corner, in the order of the outline.
    std::vector<float> points;
    std::vector<std::uint32_t> triangles;
    // The amount by which the budget falls during one split.
    std::uint64_t spent;
};

// A dart can only be cut through its bent corner: bent at 0 or 2 it is cut from 0 to 2, bent at 1
// or 3 from 1 to 3. With a corner on the line between its neighbours 0 and 2, the cut from 1 to 3
// avoids a triangle without area. The crossing quad has a signed area of zero, its two halves
// cancelling out, so like the quad without area it is split from corner 0 and spends nothing.
const QuadCase kQuads[] = {
    {"convex_counter_clockwise", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {3, 0, 1, 3, 1, 2}, 1},
    {"convex_clockwise", {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {3, 0, 1, 3, 1, 2}, 1},
    {"dart_bent_at_corner_0", {0, 0.3f, 0, -2, 1, 0, 0, 0, 0, 2, 1, 0}, {0, 1, 2, 0, 2, 3}, 2},
    {"dart_bent_at_corner_1", {2, 1, 0, 0, 0.3f, 0, -2, 1, 0, 0, 0, 0}, {3, 0, 1, 3, 1, 2}, 1},
    {"dart_bent_at_corner_2", {0, 0, 0, 2, 1, 0, 0, 0.3f, 0, -2, 1, 0}, {0, 1, 2, 0, 2, 3}, 3},
    {"dart_bent_at_corner_3", {-2, 1, 0, 0, 0, 0, 2, 1, 0, 0, 0.3f, 0}, {3, 0, 1, 3, 1, 2}, 1},
    {"corner_on_the_line_of_its_neighbours", {0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 1, 0}, {3, 0, 1, 3, 1, 2}, 1},
    {"crossing_itself", {0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}, 0},
    {"without_area", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 0, 2, 3}, 0},
    {"in_the_xz_plane", {0, 4, 0, 0, 4, 1, 1, 4, 1, 1, 4, 0}, {3, 0, 1, 3, 1, 2}, 1},
    {"not_flat", {0, 0, 0, 1, 0, 0.5f, 1, 1, 0, 0, 1, 0.5f}, {3, 0, 1, 3, 1, 2}, 1},
};

TEST(ObjReader, QuadsSplitAsTheEarClippingSplitsThem)
{
    for (const QuadCase& q : kQuads)
    {
        std::vector<std::uint32_t> triangles;
        // The budget is passed by reference and counted down, so 100 minus what remains is the
        // amount spent.
        std::uint64_t budget = 100;
        EXPECT_TRUE(platform::TriangulatePolygon(q.points, triangles, budget)) << q.name;
        EXPECT_EQ(triangles, q.triangles) << q.name;
        EXPECT_EQ(100 - budget, q.spent) << q.name;
        // With nothing to spend, only the quads whose split costs nothing may still succeed; the
        // others must report failure.
        budget = 0;
        EXPECT_EQ(platform::TriangulatePolygon(q.points, triangles, budget), q.spent == 0) << q.name;
    }
}

// A file of the quads above and of a star and a hexagon (split by the clipping's general walk), and
// the same file with every polygon written as the triangles of its split.
TEST(ObjReader, PolygonsGiveTheMeshOfTheirTrianglesWrittenOut)
{
    std::vector<std::vector<float>> polygons;
    for (const QuadCase& q : kQuads)
        polygons.push_back(q.points);
    std::vector<float> star, hexagon;
    for (int i = 0; i < 10; ++i)
    {
        // Ten corners 36 degrees apart with radii alternating between 1 and 0.4, which makes every
        // second corner a reflex one. The third coordinate climbs by 0.01 per corner, so the star
        // is not quite flat.
        const float radius = i % 2 ? 0.4f : 1.0f, angle = static_cast<float>(i) * 0.6283185f;
        star.insert(star.end(),
                    {radius * std::cos(angle), radius * std::sin(angle), 0.01f * static_cast<float>(i)});
    }
    // A regular hexagon in the plane y = 2, with corners 60 degrees apart.
    for (int i = 0; i < 6; ++i)
        hexagon.insert(hexagon.end(), {std::cos(static_cast<float>(i) * 1.0471976f), 2,
                                       std::sin(static_cast<float>(i) * 1.0471976f)});
    polygons.push_back(star);
    polygons.push_back(hexagon);

    std::string vertices, polygonFaces, triangleFaces;
    // OBJ numbers vertices from 1 through the whole file, so this is the number of the current
    // polygon's first corner and grows by its corner count.
    std::size_t first = 1;
    for (const std::vector<float>& points : polygons)
    {
        const std::size_t corners = points.size() / 3;
        polygonFaces += "f";
        for (std::size_t i = 0; i < corners; ++i)
        {
            char line[96];
            // Nine significant digits bring a float back exactly, so the reader splits the same
            // points that TriangulatePolygon gets below.
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", points[3 * i], points[3 * i + 1],
                          points[3 * i + 2]);
            vertices += line;
            polygonFaces += " " + std::to_string(first + i);
        }
        polygonFaces += "\n";
        std::vector<std::uint32_t> split;
        std::uint64_t budget = 1000;
        ASSERT_TRUE(platform::TriangulatePolygon(points, split, budget));
        for (std::size_t t = 0; t < split.size(); t += 3)
            triangleFaces += "f " + std::to_string(first + split[t]) + " " +
                             std::to_string(first + split[t + 1]) + " " +
                             std::to_string(first + split[t + 2]) + "\n";
        first += corners;
    }
    const platform::XMesh polygonMesh = LoadOk(vertices + polygonFaces);
    // A polygon of n corners gives n - 2 triangles: 8 for the star, 4 for the hexagon and 2 for
    // each quad, including the one without area.
    EXPECT_EQ(polygonMesh.TriangleCount(), 2 * std::size(kQuads) + 8 + 4);
    ExpectSameMesh(polygonMesh, LoadOk(vertices + triangleFaces));
}

// Past the reading's stride the pages behind it are handed back: the mesh is the one the bytes give.
TEST(ObjReader, AMappedFileGivesTheMeshOfItsBytes)
{
    std::string text;
    constexpr int kSide = 300;
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            text += "v " + std::to_string(x * 0.01) + " " + std::to_string(y * 0.01) + " " +
                    std::to_string((x * y) % 7 * 0.001) + "\nvt " + std::to_string(x * 0.002) + " 0.5\n";
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // Corner numbers in a grid of 301 vertices per row, counted from 1 and going round the
            // cell. The first cell gives 1, 2, 303, 302. Each vertex is written with one texture
            // coordinate, so the same number serves for both.
            const int a = y * (kSide + 1) + x + 1, b = a + 1, c = a + kSide + 2, d = a + kSide + 1;
            text += "f " + std::to_string(a) + "/" + std::to_string(a) + " " + std::to_string(b) + "/" +
                    std::to_string(b) + " " + std::to_string(c) + "/" + std::to_string(c) + " " +
                    std::to_string(d) + "/" + std::to_string(d) + "\n";
        }
    // Keeps the text above 8 MiB, so that a smaller grid or shorter numbers cannot quietly turn
    // this into a test of a small file.
    ASSERT_GT(text.size(), std::size_t{8} << 20);
    // The process id keeps test processes running at the same time from sharing the file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("viveruzi-obj-mapped-" + std::to_string(::getpid()) + ".obj");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary) << text;
    platform::XMesh mapped;
    platform::ModelLoadFailure failure;
    // A non-fatal check, so the temporary file is removed even when the load fails.
    EXPECT_TRUE(platform::LoadModelFile(path.string(), mapped, failure, false)) << failure.reason;
    std::filesystem::remove(path);
    EXPECT_EQ(mapped.TriangleCount(), 2u * kSide * kSide);
    ExpectSameMesh(mapped, LoadOk(text));
}

} // namespace
