// This file contains the glTF and OBJ writers of the sample generator.
#include "interchange_writer.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>

namespace samplegen
{
namespace
{

// Nine significant digits are enough to read a float back exactly; 0.1f is written as 0.100000001.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Makes a JSON string literal by putting a backslash before each quote and backslash, so a"b turns
// into "a\"b".
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Determinant of the upper left 3 by 3 part, so translation has no influence. ObjBuilder needs
// just its sign: a scale of -1 along x alone gives -1, which marks a mirroring transform.
float Determinant3(const Mat4& t)
{
    const auto& m = t.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Every face's material must be one the model has.
bool CheckMaterials(const Model& model, const Frame& frame, std::string& error)
{
    // Both writers run this before building anything, because ObjBuilder looks materials up by
    // these indices without a check of its own. With three materials, index 2 passes and index 3
    // fails. The search stops at the first failure, whose message is kept.
    for (const Mesh& mesh : frame.meshes)
        for (std::uint32_t material : mesh.part.faceMaterials)
            if (material >= model.materials.size())
            {
                error = "mesh " + mesh.name + " uses material " + std::to_string(material) +
                        ", which the model lacks";
                return false;
            }
    for (const Frame& child : frame.children)
        if (!CheckMaterials(model, child, error))
            return false;
    return true;
}

//-----------------------------------------------------------------------------
// glTF
//-----------------------------------------------------------------------------

class GltfBuilder
{
public:
    // Holds a reference, so the model must outlive the builder.
    explicit GltfBuilder(const Model& model) : model_(model) {}

    // Call this once per builder, since the lists and the buffer grow with each walk and are not
    // cleared.
    std::string Json(const std::string& bufferName)
    {
        // The walk comes first because it fills the nodes, meshes, accessors, views and buffer
        // that the rest prints. The root's index is known only afterwards, as a node is added
        // after its children.
        const int root = AddNode(model_.root);
        std::string json = "{\n  \"asset\": {\"version\": \"2.0\", \"generator\": \"samplegen\"},\n";
        json += "  \"scene\": 0,\n  \"scenes\": [{\"nodes\": [" + std::to_string(root) + "]}],\n";
        // Materials() also collects the texture names, so it has to run before textures_ is tested
        // below.
        json += List("nodes", nodes_) + List("meshes", meshes_) + List("materials", Materials());
        if (!textures_.empty())
        {
            std::vector<std::string> images, textures;
            for (const std::string& name : textures_)
            {
                // images.size() is read before the image is added, so texture i refers to image i
                // and the index from TextureOf fits both lists.
                textures.push_back("{\"source\": " + std::to_string(images.size()) + "}");
                images.push_back("{\"uri\": " + Quoted(name) + "}");
            }
            json += List("images", images) + List("textures", textures);
        }
        // The buffer's length is final here, because the node walk was the last step to append to
        // it.
        json += List("accessors", accessors_) + List("bufferViews", views_);
        json += "  \"buffers\": [{\"uri\": " + Quoted(bufferName) +
                ", \"byteLength\": " + std::to_string(bin_.size()) + "}]\n}\n";
        return json;
    }

    // Complete only after Json has run; before that it is empty.
    const std::string& Bin() const { return bin_; }

private:
    // The text ends in a comma each time, which is valid JSON only because Json writes "buffers"
    // after the last list.
    static std::string List(const char* name, const std::vector<std::string>& items)
    {
        std::string out = "  \"" + std::string(name) + "\": [";
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i ? ",\n    " : "\n    ") + items[i];
        return out + "],\n";
    }

    // Gives each distinct name one index in order of first use, so materials sharing a texture
    // share its entry. The map and textures_ grow together, which keeps the index equal to the
    // position in textures_: names a, b, a give 0, 1, 0.
    int TextureOf(const std::string& name)
    {
        const auto found = textureOrder_.find(name);
        if (found != textureOrder_.end())
            return found->second;
        const int index = static_cast<int>(textureOrder_.size());
        textureOrder_[name] = index;
        textures_.push_back(name);
        return index;
    }

    std::vector<std::string> Materials()
    {
        std::vector<std::string> out;
        // One entry is written per model material, in the model's order, because primitives refer
        // to materials by the model's own index. Skipping or sorting entries here would give
        // meshes the wrong material.
        for (const Material& m : model_.materials)
        {
            std::string pbr = "\"baseColorFactor\": [" + Number(m.diffuse[0]) + ", " + Number(m.diffuse[1]) +
                              ", " + Number(m.diffuse[2]) + ", " + Number(m.diffuse[3]) +
                              "], \"metallicFactor\": 0, \"roughnessFactor\": 0.6";
            if (!m.texture.empty())
                pbr += ", \"baseColorTexture\": {\"index\": " + std::to_string(TextureOf(m.texture)) + "}";
            out.push_back("{\"name\": " + Quoted(m.name) + ", \"pbrMetallicRoughness\": {" + pbr + "}}");
        }
        return out;
    }

    int AddView(const std::string& bytes, int target)
    {
        // glTF wants accessor data aligned to its component size, and the components written here
        // take 4 bytes. Padding goes in before the offset is recorded, so it belongs to no view: a
        // buffer of 5 bytes would grow to 8 first.
        while (bin_.size() % 4)
            bin_ += '\0';
        views_.push_back("{\"buffer\": 0, \"byteOffset\": " + std::to_string(bin_.size()) +
                         ", \"byteLength\": " + std::to_string(bytes.size()) +
                         ", \"target\": " + std::to_string(target) + "}");
        bin_ += bytes;
        return static_cast<int>(views_.size() - 1);
    }

    // count is in elements, not bytes: a vertex's three position floats count as one VEC3. bounds
    // is ready JSON text that starts with its own comma, or is empty.
    int AddAccessor(const std::string& bytes, int componentType, std::size_t count, const char* type,
                    int target, const std::string& bounds = {})
    {
        const int view = AddView(bytes, target);
        accessors_.push_back("{\"bufferView\": " + std::to_string(view) + ", \"componentType\": " +
                             std::to_string(componentType) + ", \"count\": " + std::to_string(count) +
                             ", \"type\": \"" + type + "\"" + bounds + "}");
        return static_cast<int>(accessors_.size() - 1);
    }

    // Appends the value's bytes as they lie in memory. memcpy avoids alignment and aliasing
    // trouble, and the string serves as a byte buffer that may contain zeros.
    template <class T> static void Put(std::string& out, T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out.append(bytes, sizeof(T));
    }

    // A mesh's vertices turned into the right-handed space, one primitive per material it uses.
    int AddMesh(const Mesh& mesh)
    {
        // A mesh with faces must have at least one position, because the bounds start from vertex
        // 0. Normals and texture coordinates must be as many as the positions, since they are read
        // even when their write flags are off.
        const MeshPart& part = mesh.part;
        if (part.faces.empty())
            return -1;
        std::string positions, normals, uvs;
        const auto turned = [&](std::size_t v) {
            // Subtracting from 0 rather than negating turns a z of 0 into 0 and not -0.
            return Vec3{part.positions[v].x, part.positions[v].y, 0.0f - part.positions[v].z};
        };
        Vec3 lo = turned(0), hi = lo;
        for (std::size_t v = 0; v < part.positions.size(); ++v)
        {
            const Vec3 p = turned(v);
            // Bounds are taken after z is turned, as they must describe the stored data: z from 1
            // to 3 gives a minimum of -3 and a maximum of -1.
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            for (float f : {p.x, p.y, p.z})
                Put(positions, f);
            for (float f : {part.normals[v].x, part.normals[v].y, 0.0f - part.normals[v].z})
                Put(normals, f);
            for (float f : {part.uvs[v].u, part.uvs[v].v})
                Put(uvs, f);
        }
        const std::size_t count = part.positions.size();
        // glTF requires min and max on position accessors, so only that accessor gets bounds.
        const std::string bounds = ", \"min\": [" + Number(lo.x) + ", " + Number(lo.y) + ", " + Number(lo.z) +
                                   "], \"max\": [" + Number(hi.x) + ", " + Number(hi.y) + ", " +
                                   Number(hi.z) + "]";
        // The vertex data is stored once and this text is repeated in each primitive, so the
        // primitives differ only in indices and material.
        std::string attributes =
            "\"POSITION\": " + std::to_string(AddAccessor(positions, 5126, count, "VEC3", 34962, bounds));
        if (mesh.writeNormals)
            attributes += ", \"NORMAL\": " + std::to_string(AddAccessor(normals, 5126, count, "VEC3", 34962));
        if (mesh.writeTextureCoords)
            attributes += ", \"TEXCOORD_0\": " + std::to_string(AddAccessor(uvs, 5126, count, "VEC2", 34962));

        // Collects the index bytes of each material. The map is sorted, so primitives come out by
        // ascending material while faces keep their order within one: face materials 2, 0, 2 give
        // a primitive for 0 with one triangle, then one for 2 with two.
        std::map<std::uint32_t, std::string> byMaterial;
        for (std::size_t f = 0; f < part.faces.size(); ++f)
        {
            const auto& face = part.faces[f];
            // Clockwise fronts become counter-clockwise ones once z is turned around.
            for (std::uint32_t corner : {face[0], face[2], face[1]})
                Put(byMaterial[part.faceMaterials[f]], corner);
        }
        std::string primitives;
        for (const auto& [material, indices] : byMaterial)
        {
            // Each index takes 4 bytes, so two triangles make 24 bytes and a count of 6.
            const int accessor = AddAccessor(indices, 5125, indices.size() / 4, "SCALAR", 34963);
            primitives += std::string(primitives.empty() ? "" : ", ") + "{\"attributes\": {" + attributes +
                          "}, \"indices\": " + std::to_string(accessor) +
                          ", \"material\": " + std::to_string(material) + "}";
        }
        meshes_.push_back("{\"name\": " + Quoted(mesh.name) + ", \"primitives\": [" + primitives + "]}");
        return static_cast<int>(meshes_.size() - 1);
    }

    // A frame as a node: its meshes as child nodes of their own, its children after them.
    int AddNode(const Frame& frame)
    {
        std::vector<int> children;
        // AddMesh returns -1 for a mesh without faces, which then gets no node. The mesh nodes
        // carry no matrix, so they stand exactly where their frame does.
        for (const Mesh& mesh : frame.meshes)
            if (const int index = AddMesh(mesh); index >= 0)
            {
                nodes_.push_back("{\"name\": " + Quoted(mesh.name) + ", \"mesh\": " + std::to_string(index) +
                                 "}");
                children.push_back(static_cast<int>(nodes_.size() - 1));
            }
        // Recursion finishes each child before its parent is stored, so the indices gathered here
        // are final. A root with one drawable mesh and one empty child frame gives mesh node 0,
        // child 1 and root 2.
        for (const Frame& child : frame.children)
            children.push_back(AddNode(child));
        // Row vectors in the left-handed space become column vectors in the right-handed one:
        // S M^T S with S turning z around, written column by column.
        std::string matrix;
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
            {
                // The sign flips where exactly one of row and column is the z axis; m[2][2] is
                // turned twice and keeps its sign. A translation of (1, 2, 3), held in m[3], is
                // written as 1, 2, -3 in the last column.
                const float sign = (row == 2) != (column == 2) ? -1.0f : 1.0f;
                matrix += (matrix.empty() ? "" : ", ") + Number(sign * frame.transform.m[column][row]);
            }
        std::string node = "{\"name\": " + Quoted(frame.name) + ", \"matrix\": [" + matrix + "]";
        if (!children.empty())
        {
            node += ", \"children\": [";
            for (std::size_t i = 0; i < children.size(); ++i)
                node += (i ? ", " : "") + std::to_string(children[i]);
            node += "]";
        }
        nodes_.push_back(node + "}");
        return static_cast<int>(nodes_.size() - 1);
    }

    const Model& model_;
    std::string bin_;
    std::vector<std::string> views_, accessors_, meshes_, nodes_;
    // Texture names in index order; textureOrder_ finds the index of a name.
    std::vector<std::string> textures_;
    std::map<std::string, int> textureOrder_;
};

//-----------------------------------------------------------------------------
// OBJ
//-----------------------------------------------------------------------------

class ObjBuilder
{
public:
    explicit ObjBuilder(const Model& model) : model_(model) {}

    // Call once per builder: the text starts afresh here, but base_ keeps its count, so the face
    // indices of a second call would be too high.
    std::string Obj(const std::string& libraryName)
    {
        obj_ = "# written by samplegen\nmtllib " + libraryName + "\n";
        // The walk starts from a default Mat4 as the root's parent transform.
        Visit(model_.root, Mat4{});
        return obj_;
    }

    // Reads only the model, so it does not depend on Obj having run. The names written here must
    // match the usemtl lines of AddMesh, since OBJ links materials by name and not by index.
    std::string Library() const
    {
        std::string mtl = "# written by samplegen\n";
        for (const Material& m : model_.materials)
        {
            mtl += "newmtl " + m.name + "\n";
            mtl +=
                "Kd " + Number(m.diffuse[0]) + " " + Number(m.diffuse[1]) + " " + Number(m.diffuse[2]) + "\n";
            mtl += "Ks " + Number(m.specular[0]) + " " + Number(m.specular[1]) + " " + Number(m.specular[2]) +
                   "\n";
            mtl += "Ke " + Number(m.emissive[0]) + " " + Number(m.emissive[1]) + " " + Number(m.emissive[2]) +
                   "\n";
            // Kd has room for three colour values, so the diffuse alpha goes out separately as the
            // opacity d.
            mtl += "Ns " + Number(m.power) + "\nd " + Number(m.diffuse[3]) + "\n";
            if (!m.texture.empty())
                mtl += "map_Kd " + m.texture + "\n";
        }
        return mtl;
    }

private:
    void Visit(const Frame& frame, const Mat4& parent)
    {
        // With row vectors the frame's own transform applies first and the parent's after it, so
        // the frame stands on the left. OBJ has no hierarchy, which is why the product is carried
        // down and applied to the vertices.
        const Mat4 world = frame.transform * parent;
        for (const Mesh& mesh : frame.meshes)
            AddMesh(mesh, world);
        for (const Frame& child : frame.children)
            Visit(child, world);
    }

    void AddMesh(const Mesh& mesh, const Mat4& world)
    {
        const MeshPart& part = mesh.part;
        // Returning before any vertex is written leaves base_ in step with the file.
        if (part.faces.empty())
            return;
        obj_ += "o " + mesh.name + "\n";
        // Each vertex writes one v, one vn and one vt, so the three lists stay equally long and
        // one number can index them all.
        for (std::size_t v = 0; v < part.positions.size(); ++v)
        {
            const Vec3 p = world.Point(part.positions[v]);
            const Vec3 n = world.Normal(part.normals[v]);
            obj_ += "v " + Number(p.x) + " " + Number(p.y) + " " + Number(0.0f - p.z) + "\n";
            obj_ += "vn " + Number(n.x) + " " + Number(n.y) + " " + Number(0.0f - n.z) + "\n";
            // OBJ counts v from the bottom, so 0.25 is written as 0.75.
            obj_ += "vt " + Number(part.uvs[v].u) + " " + Number(1.0f - part.uvs[v].v) + "\n";
        }
        // A mirroring frame has turned the fronts already; otherwise turning z around does.
        const bool mirrored = Determinant3(world) < 0.0f;
        // No valid material index equals this start value, as CheckMaterials demands indices below
        // the material count; each mesh therefore names a material before its first face.
        std::uint32_t current = 0xFFFFFFFFu;
        for (std::size_t f = 0; f < part.faces.size(); ++f)
        {
            // Faces keep their order and a line is written only on a change, so materials 0, 0, 1,
            // 0 give three usemtl lines.
            if (part.faceMaterials[f] != current)
            {
                current = part.faceMaterials[f];
                obj_ += "usemtl " + model_.materials[current].name + "\n";
            }
            const auto& face = part.faces[f];
            obj_ += "f";
            for (std::uint32_t corner :
                 mirrored ? face : std::array<std::uint32_t, 3>{face[0], face[2], face[1]})
            {
                // OBJ indices start at 1 and run through the whole file. After a first mesh of 24
                // vertices, corner 0 of the next becomes 25.
                const std::string index = std::to_string(base_ + corner + 1);
                obj_ += " " + index + "/" + index + "/" + index;
            }
            obj_ += "\n";
        }
        // Must follow the face loop, which still needs the number of vertices written before this
        // mesh.
        base_ += static_cast<std::uint32_t>(part.positions.size());
    }

    const Model& model_;
    std::string obj_;
    // Vertices written by earlier meshes.
    std::uint32_t base_ = 0;
};

} // namespace

bool WriteGltfModel(const Model& model, const std::string& baseName, std::vector<WrittenFile>& files,
                    std::string& error)
{
    // Clearing first means that a failed call leaves files empty rather than holding an earlier
    // model's output.
    files.clear();
    if (!CheckMaterials(model, model.root, error))
        return false;
    GltfBuilder builder(model);
    // Json must run before Bin is read below, because it fills the buffer. The name passed in has
    // to equal that of the second file, as the .gltf refers to its buffer by it.
    const std::string json = builder.Json(baseName + ".bin");
    files.push_back({baseName + ".gltf", Bytes(json)});
    files.push_back({baseName + ".bin", Bytes(builder.Bin())});
    return true;
}

bool WriteObjModel(const Model& model, const std::string& baseName, std::vector<WrittenFile>& files,
                   std::string& error)
{
    files.clear();
    if (!CheckMaterials(model, model.root, error))
        return false;
    ObjBuilder builder(model);
    // The library name is written into the mtllib line, so it must equal the name of the second
    // file.
    files.push_back({baseName + ".obj", Bytes(builder.Obj(baseName + ".mtl"))});
    files.push_back({baseName + ".mtl", Bytes(builder.Library())});
    return true;
}

} // namespace samplegen
