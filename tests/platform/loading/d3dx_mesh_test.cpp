// Tests of the device-side mesh in a GL context of SDL's offscreen driver: what a load hands out
// (mesh, adjacency, materials, effect instances), cloning into another layout, normal generation,
// the bounding sphere, drawing one subset, and the codes and outputs of failed loads. Every test
// releases what it made; the fixture checks that the device has no objects left.
#include "platform/core/text_conversion.h"
#include "platform/loading/d3dx_mesh.h"
#include "tests/support/gl_test_context.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Turns a test file's name into the UTF-16 path D3DXLoadMeshFromXW takes. The string is returned
// by value, so a c_str() of it is good only until the end of the calling expression; callers use
// it inside the call itself.
std::u16string Path(const char* name)
{
    return platform::Utf8ToWide(std::string(VIVERUZI_TEST_DATA) + "/xfile/" + name);
}

// One load and ownership of its four outputs: the constructor loads, the destructor releases, also
// when an ASSERT leaves the test early. It must not be copied, since each copy would release the
// same pointers.
struct Loaded
{
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* effects = nullptr;
    DWORD count = 0;
    ID3DXMesh* mesh = nullptr;
    // Starts as a failure code, so only a load that ran can read as S_OK. Tests look at it before
    // they use the mesh or the buffers, which may be null otherwise.
    HRESULT hr = E_FAIL;

    Loaded(const char* name, IDirect3DDevice9* device)
    {
        hr = D3DXLoadMeshFromXW(Path(name).c_str(), D3DXMESH_MANAGED, device, &adjacency, &materials,
                                &effects, &count, &mesh);
    }
    // Runs as the test body is left, thus before the fixture's TearDown. A clone made in a test is
    // not held here and needs its own Release.
    ~Loaded()
    {
        platform::SafeRelease(adjacency);
        platform::SafeRelease(materials);
        platform::SafeRelease(effects);
        platform::SafeRelease(mesh);
    }
    // The buffer is read as an array of D3DXMATERIAL, one for each subset. `i` must be below
    // `count`, and nothing checks it here.
    const D3DXMATERIAL& Material(DWORD i) const
    {
        return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())[i];
    }
    // Indexed like Material: entry `i` belongs to the same subset, so the two arrays are read side
    // by side.
    const D3DXEFFECTINSTANCE& Effect(DWORD i) const
    {
        return static_cast<const D3DXEFFECTINSTANCE*>(effects->GetBufferPointer())[i];
    }
};

// Position at byte 0, normal at 12 and texture coordinate at 24, which with its 8 bytes makes a
// stride of 32. It must stay in step with Vertex, as which the locked buffers of the clones are
// read.
const D3DVERTEXELEMENT9 kProgramLayout[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

// The memory picture of kProgramLayout: 3 + 3 + 2 floats are 32 bytes without padding. A change of
// order or type here would make the tests read the wrong values from a locked buffer.
struct Vertex
{
    float position[3], normal[3], uv[2];
};

// Adds nothing to its base, which supplies Device(); it gives the tests of this suite their own
// name.
class XMeshDevice : public test::GLTest
{
};

TEST_F(XMeshDevice, LoadHandsOutMeshAdjacencyMaterialsAndEffectInstances)
{
    Loaded cube("test_cube_text.x", Device());
    ASSERT_EQ(cube.hr, S_OK);
    EXPECT_EQ(cube.mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    EXPECT_EQ(cube.mesh->GetOptions(), D3DXMESH_MANAGED);
    // Six sides of four corners each: corners are not shared between sides, because each side
    // needs its own normal there. Two triangles a side make the 12 faces.
    EXPECT_EQ(cube.mesh->GetNumVertices(), 24u);
    EXPECT_EQ(cube.mesh->GetNumFaces(), 12u);
    // 12 bytes of position, 12 of normal and 8 of one texture coordinate, as the FVF above says.
    EXPECT_EQ(cube.mesh->GetNumBytesPerVertex(), 32u);
    ASSERT_EQ(cube.count, 1u);
    EXPECT_NEAR(cube.Material(0).MatD3D.Diffuse.r, 0.639216f, 1e-6);
    EXPECT_NEAR(cube.Material(0).MatD3D.Power, 96.07843f, 1e-4);
    EXPECT_EQ(cube.Material(0).pTextureFilename, nullptr);
    EXPECT_EQ(cube.Effect(0).pEffectFilename, nullptr);
    EXPECT_EQ(cube.Effect(0).NumDefaults, 0u);
    // Three DWORDs for each face, one for each edge: 12 * 3 * 4 = 144 bytes.
    ASSERT_EQ(cube.adjacency->GetBufferSize(), 12u * 3 * 4);
    // A closed cube: every edge has a neighbour.
    const auto* adjacency = static_cast<const DWORD*>(cube.adjacency->GetBufferPointer());
    // An edge without a neighbour holds 0xFFFFFFFF, so one comparison with the face count catches
    // both an open edge and an index out of range.
    for (DWORD i = 0; i < 36; ++i)
        EXPECT_LT(adjacency[i], 12u) << i;
}

TEST_F(XMeshDevice, GeneratedAdjacencyOfAMeshAndOfItsCloneIsTheAdjacencyTheLoadHandsOut)
{
    for (const char* name : {"test_cube_text.x", "two_subsets.x", "flat_quad.x"})
    {
        SCOPED_TRACE(name);
        Loaded loaded(name, Device());
        ASSERT_EQ(loaded.hr, S_OK);
        const auto* expected = static_cast<const DWORD*>(loaded.adjacency->GetBufferPointer());
        // Copied into a vector of three entries per face, so that whole adjacencies can be
        // compared with one check.
        const std::vector<DWORD> fromLoad(expected, expected + loaded.mesh->GetNumFaces() * 3);
        // Filled with 7 rather than left at zero, so that a call that returned S_OK without
        // writing would show up in the comparison.
        std::vector<DWORD> generated(fromLoad.size(), 7);
        ASSERT_EQ(loaded.mesh->GenerateAdjacency(0.0f, generated.data()), S_OK);
        EXPECT_EQ(generated, fromLoad);

        // The clone has another vertex layout, and for flat_quad.x another stride (32 bytes
        // instead of 12), yet its faces and positions must still give the same neighbours.
        ID3DXMesh* clone = nullptr;
        ASSERT_EQ(loaded.mesh->CloneMesh(loaded.mesh->GetOptions(), kProgramLayout, Device(), &clone), S_OK);
        // Overwrites the result of the first call; without this the clone could pass on the values
        // the loaded mesh left behind.
        std::fill(generated.begin(), generated.end(), 7u);
        EXPECT_EQ(clone->GenerateAdjacency(0.0f, generated.data()), S_OK);
        EXPECT_EQ(generated, fromLoad);
        // Only an epsilon of zero is accepted in this test; a distance within which points would
        // be welded is refused, as is a null output.
        EXPECT_EQ(clone->GenerateAdjacency(0.5f, generated.data()), D3DERR_INVALIDCALL);
        EXPECT_EQ(clone->GenerateAdjacency(0.0f, nullptr), D3DERR_INVALIDCALL);
        clone->Release();
    }
}

TEST_F(XMeshDevice, MaterialsAndEffectDefaultsFollowTheSubsetOrder)
{
    Loaded quads("two_subsets.x", Device());
    ASSERT_EQ(quads.hr, S_OK);
    ASSERT_EQ(quads.count, 2u);
    EXPECT_EQ(quads.Material(0).MatD3D.Diffuse.r, 1.0f);
    EXPECT_STREQ(quads.Material(0).pTextureFilename, "left.png");
    EXPECT_EQ(quads.Material(1).MatD3D.Diffuse.g, 1.0f);
    EXPECT_EQ(quads.Material(1).pTextureFilename, nullptr);

    const D3DXEFFECTINSTANCE& effect = quads.Effect(0);
    EXPECT_STREQ(effect.pEffectFilename, "left.fx");
    ASSERT_EQ(effect.NumDefaults, 3u);
    EXPECT_STREQ(effect.pDefaults[0].pParamName, "g_label");
    EXPECT_EQ(effect.pDefaults[0].Type, D3DXEDT_STRING);
    // The size counts the terminator: nine characters of "left side" and one zero byte.
    EXPECT_EQ(effect.pDefaults[0].NumBytes, 10u);
    EXPECT_STREQ(static_cast<const char*>(effect.pDefaults[0].pValue), "left side");
    EXPECT_EQ(effect.pDefaults[1].Type, D3DXEDT_DWORD);
    EXPECT_EQ(effect.pDefaults[1].NumBytes, 4u);
    EXPECT_EQ(*static_cast<const DWORD*>(effect.pDefaults[1].pValue), 2u);
    EXPECT_EQ(effect.pDefaults[2].Type, D3DXEDT_FLOATS);
    // 16 bytes are four floats, so index 3 below is the last one. The size is asserted first to
    // keep that read inside the value.
    ASSERT_EQ(effect.pDefaults[2].NumBytes, 16u);
    EXPECT_EQ(static_cast<const float*>(effect.pDefaults[2].pValue)[3], 1.0f);
    EXPECT_EQ(quads.Effect(1).pEffectFilename, nullptr);
    EXPECT_EQ(quads.Effect(1).pDefaults, nullptr);

    // GetAttributeTable is called twice: with a null table it only reports the number of ranges,
    // then it fills the table. The count is asserted in between because the array has room for
    // two.
    DWORD ranges = 0;
    ASSERT_EQ(quads.mesh->GetAttributeTable(nullptr, &ranges), S_OK);
    ASSERT_EQ(ranges, 2u);
    D3DXATTRIBUTERANGE table[2];
    ASSERT_EQ(quads.mesh->GetAttributeTable(table, &ranges), S_OK);
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[0].FaceCount, 2u);
    // The ranges follow each other: subset 0 has faces 0 and 1 and vertices 0 to 3, so subset 1
    // starts at face 2 and vertex 4.
    EXPECT_EQ(table[1].FaceStart, 2u);
    EXPECT_EQ(table[0].VertexStart, 0u);
    EXPECT_EQ(table[1].VertexStart, 4u);
}

TEST_F(XMeshDevice, CloneTakesTheDeclaredLayoutAndZeroesWhatTheFileLacks)
{
    Loaded quad("flat_quad.x", Device());
    ASSERT_EQ(quad.hr, S_OK);
    EXPECT_EQ(quad.mesh->GetFVF(), D3DFVF_XYZ);
    EXPECT_EQ(quad.mesh->GetNumBytesPerVertex(), 12u);

    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(quad.mesh->CloneMesh(quad.mesh->GetOptions(), kProgramLayout, Device(), &clone), S_OK);
    EXPECT_EQ(clone->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(clone->GetNumFaces(), 2u);
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(clone->GetDeclaration(declaration), S_OK);
    EXPECT_EQ(declaration[2].Usage, D3DDECLUSAGE_TEXCOORD);
    // Three elements come first, then the end marker, which D3DDECL_END writes with stream 0xFF.
    EXPECT_EQ(declaration[3].Stream, 0xFF);

    void* bits = nullptr;
    ASSERT_EQ(clone->LockVertexBuffer(D3DLOCK_READONLY, &bits), S_OK);
    const auto* vertices = static_cast<const Vertex*>(bits);
    // Vertex 2 is looked at because its position is not zero: it shows that positions were moved
    // from a stride of 12 to one of 32, not merely that the buffer was cleared.
    EXPECT_EQ(vertices[2].position[0], 1.0f);
    EXPECT_EQ(vertices[2].position[1], 1.0f);
    for (int v = 0; v < 4; ++v)
        for (float f : {vertices[v].normal[0], vertices[v].normal[1], vertices[v].normal[2],
                        vertices[v].uv[0], vertices[v].uv[1]})
            EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(clone->UnlockVertexBuffer(), S_OK);

    // The layout puts the position in stream 1, while the mesh has its vertices in stream 0 only,
    // so the clone is refused.
    const D3DVERTEXELEMENT9 badLayout[] = {{1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                           D3DDECL_END()};
    ID3DXMesh* refused = nullptr;
    EXPECT_EQ(quad.mesh->CloneMesh(0, badLayout, Device(), &refused), D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
    clone->Release();
}

TEST_F(XMeshDevice, ComputedNormalsSmoothCopiedCornersOnlyWithAdjacency)
{
    Loaded cube("test_cube_binary.x", Device());
    ASSERT_EQ(cube.hr, S_OK);
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(cube.mesh->CloneMesh(cube.mesh->GetOptions(), kProgramLayout, Device(), &clone), S_OK);
    // Set anew by each lock below; the pointer counts only until the matching unlock.
    void* bits = nullptr;
    // Without adjacency each side's own copies of its corners see only that side: flat, outward.
    ASSERT_EQ(D3DXComputeNormals(clone, nullptr), S_OK);
    ASSERT_EQ(clone->LockVertexBuffer(D3DLOCK_READONLY, &bits), S_OK);
    for (DWORD v = 0; v < clone->GetNumVertices(); ++v)
    {
        const Vertex& vertex = static_cast<const Vertex*>(bits)[v];
        // `outward` is the dot product of normal and position, `largest` the longest component. A
        // side's normal (0, 0, -1) at the corner (1, 1, -1) gives 1 for both; a normal pointing
        // inward would give -1, a smoothed one a `largest` well below 1.
        float outward = 0, largest = 0;
        for (int k = 0; k < 3; ++k)
        {
            outward += vertex.normal[k] * vertex.position[k];
            largest = std::max(largest, std::fabs(vertex.normal[k]));
        }
        EXPECT_NEAR(largest, 1.0f, 1e-5) << v;
        EXPECT_NEAR(outward, 1.0f, 1e-5) << v;
    }
    clone->UnlockVertexBuffer();

    // With adjacency the three sides meeting at a corner are smoothed over: the normal points out
    // of the corner, between the axes.
    ASSERT_EQ(D3DXComputeNormals(clone, static_cast<const DWORD*>(cube.adjacency->GetBufferPointer())), S_OK);
    ASSERT_EQ(clone->LockVertexBuffer(D3DLOCK_READONLY, &bits), S_OK);
    for (DWORD v = 0; v < clone->GetNumVertices(); ++v)
    {
        const Vertex& vertex = static_cast<const Vertex*>(bits)[v];
        float length = 0;
        for (int k = 0; k < 3; ++k)
        {
            // Every axis must contribute. Three equal shares would give about 0.577 on each axis;
            // the low bound of 0.1 leaves room for sides that weigh differently, but fails a
            // normal that is still flat.
            EXPECT_GT(vertex.normal[k] * vertex.position[k], 0.1f) << v;
            length += vertex.normal[k] * vertex.normal[k];
        }
        EXPECT_NEAR(length, 1.0f, 1e-5);
    }
    clone->UnlockVertexBuffer();

    // The quad's file has no normals, so the clone supplies the place for them. The adjacency of
    // the loaded mesh serves the clone too, since cloning keeps the order of the faces.
    Loaded quad("flat_quad.x", Device());
    ID3DXMesh* flat = nullptr;
    ASSERT_EQ(quad.mesh->CloneMesh(0, kProgramLayout, Device(), &flat), S_OK);
    ASSERT_EQ(D3DXComputeNormals(flat, static_cast<const DWORD*>(quad.adjacency->GetBufferPointer())), S_OK);
    ASSERT_EQ(flat->LockVertexBuffer(0, &bits), S_OK);
    // All corners lie in one plane, so smoothing changes nothing and each normal is exactly (0, 0,
    // -1).
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(static_cast<const Vertex*>(bits)[v].normal[2], -1.0f);
    flat->UnlockVertexBuffer();
    // A layout without normals cannot take them.
    EXPECT_EQ(D3DXComputeNormals(quad.mesh, nullptr), D3DERR_INVALIDCALL);
    flat->Release();
    clone->Release();
}

TEST_F(XMeshDevice, BoundingSphereIsCentredOnTheMeanPosition)
{
    Loaded quad("flat_quad.x", Device());
    ASSERT_EQ(quad.hr, S_OK);
    void* bits = nullptr;
    ASSERT_EQ(quad.mesh->LockVertexBuffer(D3DLOCK_READONLY, &bits), S_OK);
    D3DXVECTOR3 centre;
    float radius = 0;
    // The positions are walked by the mesh's stride, which works from the start of the buffer
    // because the position is the first element. The buffer stays locked until the call has read
    // it.
    ASSERT_EQ(D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(bits), quad.mesh->GetNumVertices(),
                                        quad.mesh->GetNumBytesPerVertex(), &centre, &radius),
              S_OK);
    quad.mesh->UnlockVertexBuffer();
    // The mean of the corners of a unit quad. The radius is the distance from there to a corner:
    // sqrt(0.25 + 0.25), about 0.707.
    EXPECT_EQ(centre, D3DXVECTOR3(0.5f, 0.5f, 0.0f));
    EXPECT_NEAR(radius, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 4, 12, &centre, &radius), D3DERR_INVALIDCALL);
}

// Builds a program that takes positions from attribute 0 as clip coordinates, without a matrix,
// and paints white. The caller owns the program and deletes it. It needs a current GL context.
GLuint MakeWhiteProgram()
{
    const char* vertexSource = "#version 330 core\nlayout(location = 0) in vec3 p;\n"
                               "void main() { gl_Position = vec4(p, 1.0); }\n";
    const char* fragmentSource = "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    const GLuint program = glCreateProgram();
    for (auto [type, source] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, std::pair{GL_FRAGMENT_SHADER, fragmentSource}})
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here; it goes when the program does, so
        // the caller has one object to delete.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // EXPECT rather than ASSERT, as ASSERT can only be used in a function that returns void. The
    // program is returned even when linking failed.
    EXPECT_EQ(linked, GL_TRUE);
    return program;
}

TEST_F(XMeshDevice, DrawSubsetDrawsOnlyThatSubsetsFaces)
{
    Loaded quads("two_subsets.x", Device());
    ASSERT_EQ(quads.hr, S_OK);
    // The device's declaration is built from the mesh's own layout, so the draw reads the vertices
    // as they are stored.
    D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(quads.mesh->GetDeclaration(elements), S_OK);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(Device()->CreateVertexDeclaration(elements, &declaration), S_OK);
    const GLuint program = MakeWhiteProgram();

    // Subset 1 is the right quad: only the right half lights up.
    for (DWORD subset : {1u, 0u})
    {
        ASSERT_EQ(Device()->BeginScene(), S_OK);
        // Cleared to black and full depth on each pass; otherwise the quad of the first pass would
        // still be lit in the second.
        ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), S_OK);
        ASSERT_EQ(Device()->SetVertexDeclaration(declaration), S_OK);
        glUseProgram(program);
        // With culling off the result does not depend on the winding of the quads, only on which
        // faces are drawn.
        glDisable(GL_CULL_FACE);
        EXPECT_EQ(quads.mesh->DrawSubset(subset), S_OK);
        // Unbound again, so that the program is not in use when it is deleted at the end; GL keeps
        // a program that is still current.
        glUseProgram(0);
        ASSERT_EQ(Device()->EndScene(), S_OK);
        // One pixel inside each quad. For subset 1 the left must stay 0 and the right be 255, for
        // subset 0 the reverse. Red alone is enough to tell white from black.
        const test::Pixel left = ReadPixel(16, 32), right = ReadPixel(48, 32);
        EXPECT_EQ(left.r, subset == 0 ? 255 : 0) << "subset " << subset;
        EXPECT_EQ(right.r, subset == 1 ? 255 : 0) << "subset " << subset;
    }
    // A subset without faces draws nothing and succeeds.
    EXPECT_EQ(quads.mesh->DrawSubset(7), S_OK);
    glDeleteProgram(program);
    declaration->Release();
}

TEST_F(XMeshDevice, FailedLoadsReturnACodeAReasonAndNoOutputs)
{
    // The outputs start with values that are neither null nor zero and are never followed as
    // pointers, so the checks below prove that the failed load reset them. Adjacency and effects
    // are passed as null, being optional.
    ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
    DWORD count = 9;
    EXPECT_EQ(D3DXLoadMeshFromXW(Path("no_such_file.x").c_str(), D3DXMESH_MANAGED, Device(), nullptr,
                                 &materials, nullptr, &count, &mesh),
              E_FILE_NOT_FOUND);
    EXPECT_EQ(materials, nullptr);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(count, 0u);

    // Used for both LoadMeshFromX calls on purpose: the first leaves WrongFormat in it, so the
    // None expected at the end also shows that the second call replaced the old kind.
    platform::ModelLoadFailure failure;
    // A file that exists but holds no mesh, so the load gets past opening it and fails on the
    // contents, with another code than a missing file.
    EXPECT_EQ(platform::LoadMeshFromX(std::string(VIVERUZI_TEST_DATA) + "/xfile/README.md", D3DXMESH_MANAGED,
                                      Device(), nullptr, nullptr, nullptr, nullptr, &mesh, &failure),
              D3DXERR_INVALIDDATA);
    EXPECT_NE(failure.reason.find("not a .x file"), std::string::npos) << failure.reason;
    EXPECT_EQ(failure.kind, platform::FailureKind::WrongFormat);
    EXPECT_EQ(mesh, nullptr);

    // The file is good and only the device is null, so the code can come from nothing but the bad
    // argument.
    EXPECT_EQ(D3DXLoadMeshFromXW(Path("test_cube_text.x").c_str(), D3DXMESH_MANAGED, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, &mesh),
              D3DERR_INVALIDCALL);
    // A call made wrongly is no failure of the model: it has a reason but no kind.
    EXPECT_EQ(platform::LoadMeshFromX(std::string(VIVERUZI_TEST_DATA) + "/xfile/test_cube_text.x",
                                      D3DXMESH_MANAGED, nullptr, nullptr, nullptr, nullptr, nullptr, &mesh,
                                      &failure),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(failure.kind, platform::FailureKind::None);
    EXPECT_FALSE(failure.reason.empty());
}

} // namespace
