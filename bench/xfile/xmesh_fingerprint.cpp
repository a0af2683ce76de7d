// xmesh_fingerprint FILE...: prints, for each model file (.x, glTF, OBJ), a hash of every array of the mesh
// the loader builds from it (positions, normals, texture coordinates, colours, indices, attributes,
// adjacency, and the materials' texts and values). Two builds of the loader that print the same lines built
// the same meshes byte for byte; the check for a change of the loader's internals is to run it on the sample
// collection and the benchmark's grid files before and after.
#include "platform/loading/model_file.h"
#include "platform/xfile/xmesh_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// 64-bit FNV-1a over the bytes.
struct Hash
{
    std::uint64_t value = 0xcbf29ce484222325ull;
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 0x100000001b3ull;
    }
    template <class T> void Add(const std::vector<T>& values)
    {
        const std::uint64_t count = values.size();
        Add(&count, sizeof count);
        if (!values.empty())
            Add(values.data(), values.size() * sizeof(T));
    }
    void Add(const std::string& text) { Add(std::vector<char>(text.begin(), text.end())); }
};

std::uint64_t MaterialHash(const std::vector<platform::XMaterial>& materials)
{
    Hash h;
    for (const platform::XMaterial& m : materials)
    {
        h.Add(m.diffuse, sizeof m.diffuse);
        h.Add(&m.power, sizeof m.power);
        h.Add(m.specular, sizeof m.specular);
        h.Add(m.emissive, sizeof m.emissive);
        const char flags[] = {m.hasTexture, m.hasEffect};
        h.Add(flags, sizeof flags);
        h.Add(m.textureFilename);
        h.Add(m.effectFilename);
        for (const platform::XEffectDefault& d : m.defaults)
        {
            h.Add(d.name);
            h.Add(&d.type, sizeof d.type);
            h.Add(d.bytes);
        }
    }
    return h.value;
}

template <class T> std::uint64_t ArrayHash(const std::vector<T>& values)
{
    Hash h;
    h.Add(values);
    return h.value;
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        platform::XMesh mesh;
        platform::ModelLoadFailure failure;
        if (!platform::LoadModelFile(argv[i], mesh, failure))
        {
            std::printf("%s: %s\n", argv[i], failure.reason.c_str());
            status = 1;
            continue;
        }
        const char* name = std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i];
        std::printf("%s %s n%d t%d c%d d%d positions %016llx normals %016llx uv %016llx colors %016llx "
                    "indices %016llx attributes %016llx adjacency %016llx materials %016llx\n",
                    name, platform::ModelSourceName(mesh), mesh.hasNormals, mesh.hasTexCoords, mesh.hasColors,
                    mesh.defaultMaterial, static_cast<unsigned long long>(ArrayHash(mesh.positions)),
                    static_cast<unsigned long long>(ArrayHash(mesh.normals)),
                    static_cast<unsigned long long>(ArrayHash(mesh.texCoords)),
                    static_cast<unsigned long long>(ArrayHash(mesh.colors)),
                    static_cast<unsigned long long>(ArrayHash(mesh.indices)),
                    static_cast<unsigned long long>(ArrayHash(mesh.attributes)),
                    static_cast<unsigned long long>(ArrayHash(mesh.adjacency)),
                    static_cast<unsigned long long>(MaterialHash(mesh.materials)));
    }
    return status;
}
