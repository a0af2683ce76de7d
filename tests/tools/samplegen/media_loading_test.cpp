// Tests that load the generated sample collection through the program's own .x loader and effect
// layer: every model loads with the materials, textures and effect it was made with, every texture
// lies where the loader looks for it, every triangle faces the way the original platform draws as
// front (clockwise), and our glow effect compiles with a parameter for each default the knot gives.
#include "tests/support/gl_test_context.h"
#include "tests/support/generated_collection.h"

#include "platform/graphics/d3dx_effect.h"
#include "platform/xfile/xmesh_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

// One row of the table that both loading tests walk. The texture and effect names are compared as
// whole sets, so a name too many fails just like a missing one.
struct ExpectedModel
{
    const char* path;
    platform::XMeshSource source;
    // Stands for texture coordinates as well: the first test checks hasTexCoords against this same
    // flag.
    bool normals;
    std::set<std::string> textures;
    const char* effect; // the one effect file a material names, or null
};

// The table is built on the first call and handed out by reference, so later calls reuse the same
// rows.
const std::vector<ExpectedModel>& Expected()
{
    using E = platform::XMeshSource;
    static const std::vector<ExpectedModel> models = {
        {"Airplane/airplane.x",
         E::XText,
         true,
         {"airplane_body.png", "airplane_wing.png", "airplane_tail.png", "airplane_prop.png"},
         nullptr},
        {"Misc/sphere0.x", E::XText, false, {"sphere0.png"}, nullptr},
        {"Misc/sphere.x", E::XText, true, {"sphere.png"}, nullptr},
        {"Misc/ball.x", E::XText, true, {"beachball.png"}, nullptr},
        {"Misc/OcclusionBox.x",
         E::XText,
         true,
         {"occlusionbox_wall.png", "occlusionbox_inside.png", "occlusionbox_core.png"},
         nullptr},
        {"Misc/teapot.x", E::XCompressedText, true, {"teapot_porcelain.png", "teapot_gold.png"}, nullptr},
        {"Misc/knot.x", E::XText, true, {"knot.png"}, "Glow.fx"},
        {"Earth/sphereband.x", E::XText, true, {"earthbands.png"}, nullptr},
        {"Car/car2.x",
         E::XBinary,
         true,
         {"car_paint.png", "car_glass.png", "car_tire.png", "car_chrome.png", "car_headlight.png",
          "car_taillight.png"},
         nullptr},
        {"Arrow/arrow.x",
         E::XText,
         true,
         {"arrow_wood.png", "arrow_steel.png", "arrow_feather.png"},
         nullptr},
        {"Dwarf/Dwarf.x",
         E::XText,
         true,
         {"dwarf_skin.png", "dwarf_tunic.png", "dwarf_trousers.png", "dwarf_boots.png", "dwarf_belt.png",
          "dwarf_buckle.png", "dwarf_beard.png", "dwarf_hat.png", "dwarf_eyes.png"},
         nullptr},
        {"Virus/cytovirus.x",
         E::XCompressedBinary,
         true,
         {"cytovirus_capsid.png", "cytovirus_stalk.png", "cytovirus_knob.png"},
         nullptr},
    };
    return models;
}

// Textures that the loader finds only through its fallback to the program's document folder.
const std::set<std::string> kOnlyInDocumentFolder = {"beachball.png"};

using Vec = std::array<float, 3>;

// Takes a vertex number, not an element number: i = 2 reads elements 6, 7 and 8. There is no range
// check, so i must be below the vertex count.
Vec At(const std::vector<float>& v, std::uint32_t i)
{
    return {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
}

Vec Minus(Vec a, Vec b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The order of the arguments decides the sign: (1,0,0) x (0,1,0) gives (0,0,1), and swapping them
// gives (0,0,-1). The winding test rests on that sign.
Vec Cross(Vec a, Vec b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(Vec a, Vec b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(SampleLoading, EveryModelLoadsWithItsMaterialsTexturesAndEffect)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    for (const ExpectedModel& expected : Expected())
    {
        SCOPED_TRACE(expected.path);
        platform::XMesh mesh;
        platform::Failure failure;
        ASSERT_TRUE(platform::LoadXMeshFile((root / expected.path).string(), mesh, failure))
            << failure.reason;
        // The encoding is compared too, because a compressed or binary model written as plain text
        // could otherwise load with the same contents and pass.
        EXPECT_EQ(mesh.source, expected.source);
        EXPECT_EQ(mesh.hasNormals, expected.normals);
        EXPECT_EQ(mesh.hasTexCoords, expected.normals) << "only the normal-less sphere has no coordinates";
        EXPECT_FALSE(mesh.defaultMaterial);
        // Both ends of the range are allowed. It catches a model that came out nearly empty or far
        // too heavy without fixing its exact triangle count.
        EXPECT_GE(mesh.TriangleCount(), 50u);
        EXPECT_LE(mesh.TriangleCount(), 20000u);

        std::set<std::string> textures;
        std::set<std::string> effects;
        for (const platform::XMaterial& m : mesh.materials)
        {
            // Checked before the name is used, so a material without a texture stops the test here
            // instead of showing up as a puzzling difference between the sets.
            ASSERT_TRUE(m.hasTexture) << "every material names a texture";
            textures.insert(m.textureFilename);
            if (m.hasEffect)
                effects.insert(m.effectFilename);
        }
        EXPECT_EQ(textures, expected.textures);
        // A null effect becomes an empty set, so a model that unexpectedly names an effect fails
        // as well. The choice is needed because a std::string must not be made from a null
        // pointer.
        EXPECT_EQ(effects,
                  expected.effect ? std::set<std::string>{expected.effect} : std::set<std::string>{});

        // Next to the model, or only in the document folder where the loader falls back to.
        const std::filesystem::path folder = (root / expected.path).parent_path();
        for (const std::string& t : textures)
        {
            // The two checks below demand exactly one place. beachball.png must be missing from
            // Misc and present in the root; sphere.png must be in Misc and missing from the root,
            // where a stray copy could hide a wrong lookup.
            const bool inDocumentFolder = kOnlyInDocumentFolder.count(t) > 0;
            EXPECT_EQ(std::filesystem::exists(folder / t), !inDocumentFolder) << t;
            EXPECT_EQ(std::filesystem::exists(root / t), inDocumentFolder) << t;
        }
        for (const std::string& e : effects)
            EXPECT_TRUE(std::filesystem::exists(root / "SharedFx" / e)) << e;
    }
}

// For each triangle, the direction its winding faces is compared with an outward direction taken
// from elsewhere: the stored normals, or the model's centre where there are none.
TEST(SampleLoading, EveryTriangleIsWoundClockwiseSeenFromOutside)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    for (const ExpectedModel& expected : Expected())
    {
        SCOPED_TRACE(expected.path);
        platform::XMesh mesh;
        platform::Failure failure;
        ASSERT_TRUE(platform::LoadXMeshFile((root / expected.path).string(), mesh, failure))
            << failure.reason;
        // The mean of the vertex positions. Each share is divided before it is added, and a mesh
        // without vertices never reaches the division.
        Vec centre{0, 0, 0};
        for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                centre[k] += mesh.positions[v * 3 + k] / static_cast<float>(mesh.VertexCount());
        // Inward triangles are counted and reported once per model, so a model wound the wrong way
        // does not print thousands of failures.
        std::uint32_t inward = 0;
        for (std::uint32_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            const std::uint32_t a = mesh.indices[t * 3], b = mesh.indices[t * 3 + 1],
                                c = mesh.indices[t * 3 + 2];
            // Worked example: a = (0,0,0), b = (0,1,0), c = (1,0,0) run clockwise for a viewer at
            // negative z looking along +z. The cross product is (0,0,-1), which points back at
            // that viewer.
            const Vec pa = At(mesh.positions, a);
            // With clockwise front faces in left-handed axes, (b - a) x (c - a) points out of the front.
            const Vec front = Cross(Minus(At(mesh.positions, b), pa), Minus(At(mesh.positions, c), pa));
            Vec outside;
            if (mesh.hasNormals)
            {
                // Summing the three corner normals keeps one slanted corner of a smooth surface
                // from deciding alone. The sum is not normalised, since only the sign of the dot
                // product is used.
                const Vec na = At(mesh.normals, a), nb = At(mesh.normals, b), nc = At(mesh.normals, c);
                outside = {na[0] + nb[0] + nc[0], na[1] + nb[1] + nc[1], na[2] + nb[2] + nc[2]};
            }
            else
                outside = Minus(pa, centre); // the normal-less sphere is convex about its centre
            // Zero counts as inward too, so a triangle without area, whose cross product is zero,
            // fails the test.
            if (Dot(front, outside) <= 0.0f)
                ++inward;
        }
        EXPECT_EQ(inward, 0u) << "of " << mesh.TriangleCount() << " triangles";
    }
}

// Adds nothing to its base; it names the suite and brings in Device(), which the effect needs to
// compile.
class GlowEffect : public test::GLTest
{
};

TEST_F(GlowEffect, CompilesWithAParameterOfTheRightTypeForEachKnotDefault)
{
    const std::filesystem::path& root = test::GeneratedCollection();
    ASSERT_FALSE(root.empty());
    std::ifstream file(root / "SharedFx/Glow.fx", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A stream that failed to open reads as empty text, so this also catches a missing file.
    ASSERT_FALSE(text.empty());

    ID3DXEffectPool* pool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&pool), S_OK);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(Device(), text.data(), static_cast<UINT>(text.size()), nullptr,
                                        nullptr, D3DXFX_NOT_CLONEABLE, pool, &effect, &errors);
    std::string messages;
    // The compiler's text is copied out and the buffer released before the result is asserted, so
    // a failed compile can show its messages. The buffer may be null when there is nothing to
    // report.
    if (errors)
    {
        messages.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        errors->Release();
    }
    ASSERT_EQ(hr, S_OK) << messages;
    D3DXHANDLE technique = nullptr;
    EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &technique), S_OK);
    EXPECT_NE(technique, nullptr);

    platform::XMesh knot;
    platform::Failure failure;
    ASSERT_TRUE(platform::LoadXMeshFile((root / "Misc/knot.x").string(), knot, failure)) << failure.reason;
    // With a single material, materials[0] holds all the defaults there are to check.
    ASSERT_EQ(knot.materials.size(), 1u);
    // Collects the parameter types met in the loop, so the comparison at the end fails if the knot
    // no longer has a default of some type.
    std::set<std::string> types;
    for (const platform::XEffectDefault& d : knot.materials[0].defaults)
    {
        SCOPED_TRACE(d.name);
        D3DXHANDLE parameter = effect->GetParameterByName(nullptr, d.name.c_str());
        // Has to come before the null check below, which would otherwise end the test on this
        // name.
        if (d.name == "g_nNotInGlow")
        {
            EXPECT_EQ(parameter, nullptr) << "one default is for a parameter the effect lacks";
            continue;
        }
        ASSERT_NE(parameter, nullptr);
        D3DXPARAMETER_DESC desc{};
        ASSERT_EQ(effect->GetParameterDesc(parameter, &desc), S_OK);
        // Only the parameter's type is checked here. Moving on keeps this default out of the
        // switch, which would expect a type matching the kind of value stored in the file.
        if (d.name == "g_txScene")
        {
            EXPECT_EQ(desc.Type, D3DXPT_TEXTURE2D) << "one default is for a texture, which loading skips";
            continue;
        }
        switch (d.type)
        {
        case platform::XEffectDefaultType::String:
            EXPECT_EQ(desc.Type, D3DXPT_STRING);
            types.insert("string");
            break;
        case platform::XEffectDefaultType::Dword:
            // One kind of default serves two parameter types. The type recorded is the effect's
            // own, so the final comparison needs both an int and a bool among the defaults.
            EXPECT_TRUE(desc.Type == D3DXPT_INT || desc.Type == D3DXPT_BOOL);
            types.insert(desc.Type == D3DXPT_BOOL ? "bool" : "int");
            break;
        case platform::XEffectDefaultType::Floats:
            EXPECT_EQ(desc.Type, D3DXPT_FLOAT);
            // The sizes must agree as well as the type: a default of three floats has 12 bytes and
            // would not fill a float4 parameter of 16.
            EXPECT_EQ(d.bytes.size(), desc.Bytes);
            types.insert("float");
            break;
        }
    }
    EXPECT_EQ(types, (std::set<std::string>{"bool", "float", "int", "string"}));
    // These names are looked up whether or not the knot has a default for them, and only their
    // presence is checked.
    for (const char* shared : {"g_mWorld", "g_mView", "g_mProj", "g_vLight", "g_txScene", "g_txEnvMap"})
        EXPECT_NE(effect->GetParameterByName(nullptr, shared), nullptr) << shared;
    // Released in the reverse order of creation: the effect was made in the pool, so it goes
    // first.
    effect->Release();
    pool->Release();
}

} // namespace
