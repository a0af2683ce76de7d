// This file contains xinfo, which loads each model file named on the command line (.x, glTF or
// OBJ) with the program's loader and prints what it holds: encoding, vertex and triangle counts, the subsets
// with their material colours, textures, effects and effect defaults, and the bounding sphere. With --summary
// it prints one line per file for scripts. A file that fails prints "error: REASON"; the exit
// status is then 1. It writes nothing but standard output.
#include "platform/loading/model_file.h"
#include "platform/mesh/xmesh.h"
#include "platform/mesh/xmesh_geometry.h"

#include "platform/core/standard_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace
{

constexpr std::string_view kUsage =
    "usage: xinfo [--summary] FILE...   print what the loader reads from each model FILE (.x, glTF, OBJ)\n"
    "       xinfo --help | --version\n";

// Prints neither the path nor a heading, so a script matches results to files by position: every
// file argument yields one line in argument order, be it this one or an error line. The bbox lists
// the three minima, then the three maxima.
void PrintSummary(const platform::XMesh& mesh)
{
    // These zeros are printed as the box when the mesh has no vertices.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
        for (int i = 0; i < 3; ++i)
        {
            // Positions are packed three floats to a vertex, so the y of vertex 2 is at 2 * 3 + 1
            // = 7. Widening v first keeps the product from wrapping at 32 bits.
            const float p = mesh.positions[std::size_t{v} * 3 + i];
            // Vertex 0 seeds both bounds. Starting from the zeros instead would pull the origin
            // into the box: x values 5 and 7 would give 0 to 7, not 5 to 7.
            lo[i] = v == 0 ? p : std::min(lo[i], p);
            hi[i] = v == 0 ? p : std::max(hi[i], p);
        }
    std::printf("triangles=%u vertices=%u materials=%zu bbox=%g,%g,%g,%g,%g,%g\n", mesh.TriangleCount(),
                mesh.VertexCount(), mesh.materials.size(), lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

void PrintDefault(const platform::XEffectDefault& d)
{
    std::printf("      default \"%s\": ", d.name.c_str());
    switch (d.type)
    {
    case platform::XEffectDefaultType::String:
        // The last byte is taken as the terminator and left out, so 4 stored bytes print at most 3
        // characters. The empty check keeps size() - 1 from wrapping around.
        std::printf("string \"%.*s\"", static_cast<int>(d.bytes.empty() ? 0 : d.bytes.size() - 1),
                    reinterpret_cast<const char*>(d.bytes.data()));
        break;
    case platform::XEffectDefaultType::Dword:
    {
        std::uint32_t value = 0;
        // Copies at most four bytes; with a shorter payload the rest of value stays zero.
        std::memcpy(&value, d.bytes.data(), std::min<std::size_t>(4, d.bytes.size()));
        std::printf("dword %u", value);
        break;
    }
    case platform::XEffectDefaultType::Floats:
        std::printf("floats");
        // Takes whole floats only: with 10 bytes it reads at 0 and 4, then stops because 8 + 4
        // exceeds 10. The leftover bytes show only in the byte count printed at the end.
        for (std::size_t i = 0; i + 4 <= d.bytes.size(); i += 4)
        {
            float f;
            std::memcpy(&f, d.bytes.data() + i, 4);
            std::printf(" %g", f);
        }
        break;
    }
    std::printf(" (%zu bytes)\n", d.bytes.size());
}

void PrintDetails(const char* path, const platform::XMesh& mesh)
{
    std::printf("%s\n", path);
    std::printf("  encoding: %s\n", platform::ModelSourceName(mesh));
    std::printf("  vertices: %u\n  triangles: %u\n", mesh.VertexCount(), mesh.TriangleCount());
    std::printf("  vertex format: position%s%s%s\n", mesh.hasNormals ? " normal" : "",
                mesh.hasColors ? " colour" : "", mesh.hasTexCoords ? " texcoord" : "");
    std::printf("  subsets: %zu%s\n", mesh.materials.size(),
                mesh.defaultMaterial ? " (no material list: default white material)" : "");
    for (std::size_t i = 0; i < mesh.materials.size(); ++i)
    {
        const platform::XMaterial& m = mesh.materials[i];
        // Each triangle's attribute is the index of its material, so a subset's size is the number
        // of entries equal to i. This rescans the whole list for each material.
        const auto count =
            std::count(mesh.attributes.begin(), mesh.attributes.end(), static_cast<std::uint32_t>(i));
        std::printf("  subset %zu: %td triangles\n", i, count);
        std::printf("    diffuse %g %g %g %g, specular %g %g %g power %g, emissive %g %g %g\n", m.diffuse[0],
                    m.diffuse[1], m.diffuse[2], m.diffuse[3], m.specular[0], m.specular[1], m.specular[2],
                    m.power, m.emissive[0], m.emissive[1], m.emissive[2]);
        // A texture file name takes precedence over embedded image data; with neither, no texture
        // line appears.
        if (m.hasTexture)
            std::printf("    texture: \"%s\"\n", m.textureFilename.c_str());
        else if (m.embeddedTexture)
            std::printf("    texture: embedded in the model, %s, %zu bytes\n",
                        m.embeddedTexture->mimeType.empty() ? "of no stated type"
                                                            : m.embeddedTexture->mimeType.c_str(),
                        m.embeddedTexture->bytes.size());
        if (m.hasEffect)
        {
            std::printf("    effect: \"%s\"\n", m.effectFilename.c_str());
            for (const platform::XEffectDefault& d : m.defaults)
                PrintDefault(d);
        }
    }
    float centre[3];
    float radius = 0;
    // The 12 is the byte size of one position, three packed 4-byte floats.
    const platform::PositionView view{reinterpret_cast<const unsigned char*>(mesh.positions.data()), 12,
                                      mesh.VertexCount()};
    platform::ComputeBoundingSphere(view, centre, radius);
    std::printf("  bounding sphere: centre %g %g %g, radius %g\n", centre[0], centre[1], centre[2], radius);
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = platform::AnswerHelpOrVersion(argc, argv, "xinfo", kUsage))
        return *status;
    bool summary = false;
    int files = 0;
    int failures = 0;
    // A first pass finds the flag before anything is loaded, so --summary applies to all files
    // wherever it stands, even after them.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--summary") == 0)
        {
            summary = true;
            continue;
        }
        ++files;
    }
    if (files == 0)
    {
        std::fprintf(stderr, "%.*s", static_cast<int>(kUsage.size()), kUsage.data());
        return 2;
    }
    for (int i = 1; i < argc; ++i)
    {
        // A file really named --summary can still be given as ./--summary.
        if (std::strcmp(argv[i], "--summary") == 0)
            continue;
        // Declared inside the loop so that each file starts with an empty mesh and failure, with
        // nothing carried over from the one before.
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        if (!platform::LoadModelFile(argv[i], mesh, failure, false))
        {
            std::printf("error: %s\n", failure.reason.c_str());
            ++failures;
            continue;
        }
        if (summary)
            PrintSummary(mesh);
        else
            PrintDetails(argv[i], mesh);
    }
    std::fflush(stdout);
    // The count is reduced to 1 because many systems keep only the low 8 bits of an exit status,
    // where 256 failures would read as success.
    return failures ? 1 : 0;
}
