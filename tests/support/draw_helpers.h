// This file contains what the drawing tests share: the program's 32-byte vertex (position, normal,
// texture coordinate), its declaration, a mesh of vertex and index buffers drawn as a triangle list,
// matrices for a camera at (0, 0, -5) looking at the origin, and paths and files of test data.
// A helper that fails adds a test failure and returns null or false.
#pragma once

#include "platform/core/text_conversion.h"
#include "platform/graphics/d3d9.h"
#include "platform/graphics/d3dx_math.h"
#include "platform/graphics/gl_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace test
{

struct MeshVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

inline IDirect3DVertexDeclaration9* MakeMeshDeclaration(IDirect3DDevice9* device)
{
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), S_OK);
    return declaration;
}

// Vertex and index buffers filled from the given data, released by the destructor.
class TestMesh
{
public:
    TestMesh(IDirect3DDevice9* device, const std::vector<MeshVertex>& vertices,
             const std::vector<std::uint16_t>& indices)
        : device_(device), triangles_(static_cast<UINT>(indices.size() / 3)),
          vertexCount_(static_cast<UINT>(vertices.size()))
    {
        const UINT vbBytes = static_cast<UINT>(vertices.size() * sizeof(MeshVertex));
        const UINT ibBytes = static_cast<UINT>(indices.size() * 2);
        EXPECT_EQ(device->CreateVertexBuffer(vbBytes, 0, 0, D3DPOOL_MANAGED, &vb_, nullptr), S_OK);
        EXPECT_EQ(device->CreateIndexBuffer(ibBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_, nullptr),
                  S_OK);
        void* bits = nullptr;
        if (vb_ && vb_->Lock(0, 0, &bits, 0) == S_OK)
        {
            std::memcpy(bits, vertices.data(), vbBytes);
            vb_->Unlock();
        }
        if (ib_ && ib_->Lock(0, 0, &bits, 0) == S_OK)
        {
            std::memcpy(bits, indices.data(), ibBytes);
            ib_->Unlock();
        }
    }
    ~TestMesh()
    {
        if (vb_)
            vb_->Release();
        if (ib_)
            ib_->Release();
    }
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;

    HRESULT Draw() const
    {
        return platform::DrawIndexedTriangles(device_, vb_, sizeof(MeshVertex), ib_, 0, 0, vertexCount_, 0,
                                              triangles_);
    }

private:
    IDirect3DDevice9* device_;
    IDirect3DVertexBuffer9* vb_ = nullptr;
    IDirect3DIndexBuffer9* ib_ = nullptr;
    UINT triangles_;
    UINT vertexCount_;
};

// A square from (x0, y0) to (x1, y1) in the z = 0 plane facing -z, wound clockwise as seen from
// the camera, with v = 0 along its top edge.
inline TestMesh MakeSquare(IDirect3DDevice9* device, float x0, float y0, float x1, float y1)
{
    const std::vector<MeshVertex> vertices = {{x0, y1, 0, 0, 0, -1, 0, 0},
                                              {x1, y1, 0, 0, 0, -1, 1, 0},
                                              {x1, y0, 0, 0, 0, -1, 1, 1},
                                              {x0, y0, 0, 0, 0, -1, 0, 1}};
    return TestMesh(device, vertices, {0, 1, 2, 0, 2, 3});
}

// View from (0, 0, -5) towards the origin, and a square-window perspective of 90 degrees: the
// plane z = 0 shows x and y from -5 to 5.
inline D3DXMATRIX CameraView()
{
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    return *D3DXMatrixLookAtLH(&view, &eye, &at, &up);
}
inline D3DXMATRIX CameraProjection()
{
    D3DXMATRIX projection;
    return *D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.1f, 100.0f);
}
inline D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

inline std::u16string Wide(const std::string& utf8)
{
    return platform::Utf8ToWide(utf8);
}

inline std::string DataPath(const std::string& name)
{
    return std::string(VIVERUZI_TEST_DATA) + "/graphics/" + name;
}

// A folder of its own for the files one test writes; removed when the test ends.
class TempFolder
{
public:
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ =
            std::filesystem::temp_directory_path() / ("graphics_" + std::string(info->test_suite_name()) +
                                                      "_" + info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes bytes to a file of that name and returns its path.
    std::string Write(const std::string& name, const void* bytes, std::size_t size) const
    {
        const std::string file = (path_ / name).string();
        std::FILE* f = std::fopen(file.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f)
        {
            EXPECT_EQ(std::fwrite(bytes, 1, size, f), size);
            std::fclose(f);
        }
        return file;
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        return Write(name, text.data(), text.size());
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace test
