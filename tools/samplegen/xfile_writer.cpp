// This file contains the .x writer of the sample generator. A model is first turned into a tree of
// data objects whose values mirror the template members; that tree is then printed as text or as
// binary tokens, and optionally packed with MSZIP. A failure returns the reason and no bytes.
//
// Index: templates | object tree | text printer | binary printer | entry point
#include "xfile_writer.h"
#include "mszip.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace samplegen
{

namespace
{

//-----------------------------------------------------------------------------
// Templates
//-----------------------------------------------------------------------------

struct MemberDecl
{
    const char* type; // DWORD, FLOAT, STRING or a template name
    const char* name;
    const char* dimension = nullptr; // a member name or a number; null for a scalar
};

struct TemplateDecl
{
    const char* name;
    const char* guid;
    // The order is that of the values in the file. Empty for Frame, whose content is nested
    // objects only.
    std::vector<MemberDecl> members;
    const char* restriction = nullptr; // null: closed, "...": open, else "Name <guid>"
};

// In declaration order: every template comes after the templates its members use.
const std::vector<TemplateDecl>& Templates()
{
    // Built once on first use. WriteXFile walks this list to print declarations, so a new template
    // must stand after those its members name.
    static const std::vector<TemplateDecl> templates = {
        {"Vector", "3D82AB5E-62DA-11cf-AB39-0020AF71E433", {{"FLOAT", "x"}, {"FLOAT", "y"}, {"FLOAT", "z"}}},
        {"MeshFace",
         "3D82AB5F-62DA-11cf-AB39-0020AF71E433",
         {{"DWORD", "nFaceVertexIndices"}, {"DWORD", "faceVertexIndices", "nFaceVertexIndices"}}},
        {"Coords2d", "F6F23F44-7686-11cf-8F52-0040333594A3", {{"FLOAT", "u"}, {"FLOAT", "v"}}},
        {"ColorRGBA",
         "35FF44E0-6C7C-11cf-8F52-0040333594A3",
         {{"FLOAT", "red"}, {"FLOAT", "green"}, {"FLOAT", "blue"}, {"FLOAT", "alpha"}}},
        {"ColorRGB",
         "D3E16E81-7835-11cf-8F52-0040333594A3",
         {{"FLOAT", "red"}, {"FLOAT", "green"}, {"FLOAT", "blue"}}},
        {"Matrix4x4", "F6F23F45-7686-11cf-8F52-0040333594A3", {{"FLOAT", "matrix", "16"}}},
        {"TextureFilename", "A42790E1-7810-11cf-8F52-0040333594A3", {{"STRING", "filename"}}},
        {"EffectParamString",
         "1DBC4C88-94C1-46ee-9076-2C28818C9481",
         {{"STRING", "ParamName"}, {"STRING", "Value"}}},
        {"EffectParamDWord",
         "E13963BC-AE51-4c5d-B00F-CFA3A9D97CE5",
         {{"STRING", "ParamName"}, {"DWORD", "Value"}}},
        {"EffectParamFloats",
         "3014B9A0-62F5-478c-9B86-E4AC9F4E418B",
         {{"STRING", "ParamName"}, {"DWORD", "nFloats"}, {"FLOAT", "Floats", "nFloats"}}},
        {"EffectInstance", "E331F7E4-0559-4cc2-8E99-1CEC1657928F", {{"STRING", "EffectFilename"}}, "..."},
        {"Material",
         "3D82AB4D-62DA-11cf-AB39-0020AF71E433",
         {{"ColorRGBA", "faceColor"},
          {"FLOAT", "power"},
          {"ColorRGB", "specularColor"},
          {"ColorRGB", "emissiveColor"}},
         "..."},
        {"MeshMaterialList",
         "F6F23F42-7686-11cf-8F52-0040333594A3",
         {{"DWORD", "nMaterials"}, {"DWORD", "nFaceIndexes"}, {"DWORD", "faceIndexes", "nFaceIndexes"}},
         "Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>"},
        {"MeshNormals",
         "F6F23F43-7686-11cf-8F52-0040333594A3",
         {{"DWORD", "nNormals"},
          {"Vector", "normals", "nNormals"},
          {"DWORD", "nFaceNormals"},
          {"MeshFace", "faceNormals", "nFaceNormals"}}},
        {"MeshTextureCoords",
         "F6F23F40-7686-11cf-8F52-0040333594A3",
         {{"DWORD", "nTextureCoords"}, {"Coords2d", "textureCoords", "nTextureCoords"}}},
        {"Mesh",
         "3D82AB44-62DA-11cf-AB39-0020AF71E433",
         {{"DWORD", "nVertices"},
          {"Vector", "vertices", "nVertices"},
          {"DWORD", "nFaces"},
          {"MeshFace", "faces", "nFaces"}},
         "..."},
        {"FrameTransformMatrix", "F6F23F41-7686-11cf-8F52-0040333594A3", {{"Matrix4x4", "frameMatrix"}}},
        {"Frame", "3D82AB46-62DA-11cf-AB39-0020AF71E433", {}, "..."},
    };
    return templates;
}

// Returns null for a name that is not in the table. CollectTemplates relies on this to stop at
// DWORD, FLOAT and STRING, which have no declaration.
const TemplateDecl* FindTemplate(const std::string& name)
{
    for (const TemplateDecl& t : Templates())
        if (name == t.name)
            return &t;
    return nullptr;
}

//-----------------------------------------------------------------------------
// Object tree
//-----------------------------------------------------------------------------

struct Value
{
    // Dword, Float and String are leaves. Struct and Array both keep their parts in items, and
    // differ in how the text printer punctuates them; the binary printer treats them alike.
    enum class Kind : std::uint8_t
    {
        Dword,
        Float,
        String,
        Struct,
        Array,
    };
    // Tells which of the fields below carries the value; the helper functions leave the others at
    // zero or empty.
    Kind kind = Kind::Dword;
    std::uint32_t dword = 0;
    float real = 0.0f;
    std::string text;
    std::vector<Value> items;
};

// This and the next four helpers fill Value by position, so their initializers must follow the
// order of its fields.
Value Dword(std::uint32_t v)
{
    return {Value::Kind::Dword, v, 0.0f, {}, {}};
}
Value Float(float v)
{
    return {Value::Kind::Float, 0, v, {}, {}};
}
Value String(std::string v)
{
    return {Value::Kind::String, 0, 0.0f, std::move(v), {}};
}
Value Struct(std::vector<Value> items)
{
    return {Value::Kind::Struct, 0, 0.0f, {}, std::move(items)};
}
Value Array(std::vector<Value> items)
{
    return {Value::Kind::Array, 0, 0.0f, {}, std::move(items)};
}

// One data object, or a reference to an object defined elsewhere. A reference has an empty
// templateName, and both printers then write just the braces and the name, ignoring members and
// children.
struct Node
{
    std::string templateName; // empty for a reference
    std::string name;         // the object's name, or the name a reference points to
    // One value per template member, in the declared order. Nothing compares them with the
    // template, so a change in Templates() needs the same change in TreeBuilder.
    std::vector<Value> members;
    // Nested objects, printed after all members and before the closing brace.
    std::vector<Node> children;
};

// Accepts letters, digits and underscores with no digit in front: "Car_1" passes, while "1Car",
// "my car" and an empty name do not. Names are printed without quotes, so a space or a brace would
// break the text syntax. The casts matter because the character functions are undefined for
// negative char values.
bool IsIdentifier(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// Checks text that the text printer puts between quotes without escaping, so a quote inside would
// end the string early. Printable ASCII other than the quote and backslash passes. An empty string
// passes too, since an empty file name means that the material has none.
bool IsPlainText(const std::string& text)
{
    for (const char c : text)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ||
            static_cast<unsigned char>(c) > 0x7E)
            return false;
    return true;
}

// Builds a MeshFace value: the corner count, then the array of that many indices. The triangle 0,
// 1, 2 becomes "3;0,1,2;" in text and the integers 3, 0, 1, 2 in binary.
Value Face(const std::array<std::uint32_t, 3>& f)
{
    return Struct({Dword(3), Array({Dword(f[0]), Dword(f[1]), Dword(f[2])})});
}

// Turns a model into Node trees and checks it on the way, so that the printers need no error path.
// The bool methods fill a node passed in by the caller and set the error on failure; a node from a
// failed call is incomplete and must be dropped.
class TreeBuilder
{
public:
    explicit TreeBuilder(const Model& model) : model_(model) {}

    // Appends to top the shared materials, if the model shares them, and then the root frame.
    // After a failure top may already hold materials, and WriteXFile discards it.
    bool Build(std::vector<Node>& top, std::string& error)
    {
        // Material names are checked even when the materials are not shared, as each written
        // material is a named object either way.
        for (const Material& m : model_.materials)
            if (!IsIdentifier(m.name) || !IsPlainText(m.texture) || !IsPlainText(m.effectFile))
            {
                error = "material '" + m.name + "' has a name or file name that cannot be written";
                return false;
            }
        // Shared materials come before the root frame, so that a mesh's reference names an object
        // the file has already defined.
        if (model_.sharedMaterials)
            for (const Material& m : model_.materials)
                top.push_back(MaterialNode(m));
        Node root;
        if (!FrameNode(model_.root, root, error))
            return false;
        top.push_back(std::move(root));
        return true;
    }

private:
    // Builds the complete Material object, used both at the top level and inside a mesh's material
    // list. The members follow the template: diffuse with alpha, power, specular, emissive. The
    // texture and the effect become children, and an empty file name leaves that child out.
    Node MaterialNode(const Material& m) const
    {
        Node node{"Material", m.name, {}, {}};
        node.members = {
            Struct({Float(m.diffuse[0]), Float(m.diffuse[1]), Float(m.diffuse[2]), Float(m.diffuse[3])}),
            Float(m.power), Struct({Float(m.specular[0]), Float(m.specular[1]), Float(m.specular[2])}),
            Struct({Float(m.emissive[0]), Float(m.emissive[1]), Float(m.emissive[2])})};
        if (!m.texture.empty())
            node.children.push_back({"TextureFilename", "", {String(m.texture)}, {}});
        if (!m.effectFile.empty())
        {
            Node effect{"EffectInstance", "", {String(m.effectFile)}, {}};
            // The defaults keep the order of the model. They are written only inside an
            // EffectInstance, so those of a material without an effect file are left out.
            for (const EffectDefault& d : m.effectDefaults)
            {
                switch (d.kind)
                {
                case EffectDefault::Kind::String:
                    effect.children.push_back(
                        {"EffectParamString", "", {String(d.parameter), String(d.text)}, {}});
                    break;
                case EffectDefault::Kind::Dword:
                    effect.children.push_back(
                        {"EffectParamDWord", "", {String(d.parameter), Dword(d.dword)}, {}});
                    break;
                case EffectDefault::Kind::Floats:
                {
                    std::vector<Value> floats;
                    for (const float f : d.floats)
                        floats.push_back(Float(f));
                    // The count must equal the array length, because in the binary form it is all
                    // that tells a reader where the array ends. Three floats give the name, 3 and
                    // the three values.
                    effect.children.push_back(
                        {"EffectParamFloats",
                         "",
                         {String(d.parameter), Dword(static_cast<std::uint32_t>(d.floats.size())),
                          Array(floats)},
                         {}});
                    break;
                }
                }
            }
            node.children.push_back(std::move(effect));
        }
        return node;
    }

    // Builds the frame and, by recursion, its whole subtree: first the matrix, then the meshes,
    // then the child frames. The first failure below passes straight up with its error untouched.
    bool FrameNode(const Frame& frame, Node& node, std::string& error) const
    {
        if (!IsIdentifier(frame.name))
        {
            error = "frame name '" + frame.name + "' is not an identifier";
            return false;
        }
        // Assigning a whole new node also clears whatever the caller's node held before.
        node = {"Frame", frame.name, {}, {}};
        std::vector<Value> matrix;
        // The matrix is flattened row by row into the 16 floats that Matrix4x4 declares.
        for (const auto& row : frame.transform.m)
            for (const float f : row)
                matrix.push_back(Float(f));
        // The Struct stands for the Matrix4x4 inside frameMatrix, and the Array for its one
        // member. Dropping a level would lose one of the closing semicolons in the text form.
        node.children.push_back({"FrameTransformMatrix", "", {Struct({Array(matrix)})}, {}});
        for (const Mesh& mesh : frame.meshes)
        {
            Node child;
            if (!MeshNode(mesh, child, error))
                return false;
            node.children.push_back(std::move(child));
        }
        for (const Frame& f : frame.children)
        {
            Node child;
            if (!FrameNode(f, child, error))
                return false;
            node.children.push_back(std::move(child));
        }
        return true;
    }

    // Builds the Mesh object with its optional normals and texture coordinates and its material
    // list. All vertex data shares one index, so there must be one normal and one texture
    // coordinate per position, and one material number per face.
    bool MeshNode(const Mesh& mesh, Node& node, std::string& error) const
    {
        const MeshPart& p = mesh.part;
        // The lengths must match even when writeNormals or writeTextureCoords is off, and a mesh
        // without faces is refused.
        if (!IsIdentifier(mesh.name) || p.faces.empty() || p.faces.size() != p.faceMaterials.size() ||
            p.normals.size() != p.positions.size() || p.uvs.size() != p.positions.size())
        {
            error = "mesh '" + mesh.name + "' is empty, unnamed or inconsistent";
            return false;
        }
        std::vector<Value> vertices, normals, coords, faces;
        for (const Vec3& v : p.positions)
            vertices.push_back(Struct({Float(v.x), Float(v.y), Float(v.z)}));
        for (const Vec3& n : p.normals)
            normals.push_back(Struct({Float(n.x), Float(n.y), Float(n.z)}));
        for (const Vec2& t : p.uvs)
            coords.push_back(Struct({Float(t.u), Float(t.v)}));
        for (const auto& f : p.faces)
        {
            // Indices count from 0, so with 8 positions the highest allowed is 7. The test covers
            // normals and texture coordinates as well, since their counts were found equal above.
            if (f[0] >= p.positions.size() || f[1] >= p.positions.size() || f[2] >= p.positions.size())
            {
                error = "mesh '" + mesh.name + "' has a face outside its vertices";
                return false;
            }
            faces.push_back(Face(f));
        }
        const auto vertexCount = Dword(static_cast<std::uint32_t>(p.positions.size()));
        const auto faceCount = Dword(static_cast<std::uint32_t>(p.faces.size()));
        node = {"Mesh", mesh.name, {vertexCount, Array(vertices), faceCount, Array(faces)}, {}};
        // The normals repeat the mesh's own face list, because normal i belongs to vertex i. This
        // is also why the vertex and face counts can be reused here.
        if (mesh.writeNormals)
            node.children.push_back(
                {"MeshNormals", "", {vertexCount, Array(normals), faceCount, Array(faces)}, {}});
        if (mesh.writeTextureCoords)
            node.children.push_back({"MeshTextureCoords", "", {vertexCount, Array(coords)}, {}});

        // The list names only the materials this mesh uses, in the model's order.
        std::map<std::uint32_t, std::uint32_t> local;
        for (const std::uint32_t m : p.faceMaterials)
        {
            // Checked before the number goes into the map, because the loop below indexes the
            // model's materials with the map's keys.
            if (m >= model_.materials.size())
            {
                error = "mesh '" + mesh.name + "' uses material " + std::to_string(m) + " the model lacks";
                return false;
            }
            // Only the key counts at this point, and repeats are ignored. The 0 is a placeholder
            // until all materials in use are known.
            local.emplace(m, 0);
        }
        Node list{"MeshMaterialList", "", {}, {}};
        std::uint32_t next = 0;
        // The map runs through its keys in ascending order, which gives the model's order. Faces
        // with materials 4, 1, 4 yield the keys 1 and 4, numbered 0 and 1; the face indexes become
        // 1, 0, 1 and the material count 2.
        for (auto& [global, index] : local)
        {
            index = next++;
            const Material& m = model_.materials[global];
            // With shared materials the list holds references by name to the top-level objects;
            // otherwise it holds full copies, so a material used by two meshes is written twice.
            list.children.push_back(model_.sharedMaterials ? Node{"", m.name, {}, {}} : MaterialNode(m));
        }
        std::vector<Value> indexes;
        for (const std::uint32_t m : p.faceMaterials)
            indexes.push_back(Dword(local[m]));
        // next has ended up as the number of materials listed, and must agree with the children
        // added above.
        list.members = {Dword(next), faceCount, Array(indexes)};
        node.children.push_back(std::move(list));
        return true;
    }

    const Model& model_;
};

// Adds to used the templates of this node and its descendants, together with those their members
// are made of. A Mesh brings in Vector and MeshFace although no node carries those names. A
// reference adds nothing itself, as the object it points to is a node of its own at the top level.
void CollectTemplates(const Node& node, std::set<std::string>& used)
{
    std::vector<std::string> pending;
    if (!node.templateName.empty())
        pending.push_back(node.templateName);
    while (!pending.empty())
    {
        const std::string name = pending.back();
        pending.pop_back();
        const TemplateDecl* t = FindTemplate(name);
        // Skips the basic types, which have no template, and names already in the set, so that no
        // template is expanded twice.
        if (t == nullptr || !used.insert(name).second)
            continue;
        for (const MemberDecl& m : t->members)
            pending.push_back(m.type);
    }
    for (const Node& child : node.children)
        CollectTemplates(child, used);
}

//-----------------------------------------------------------------------------
// Text printer
//-----------------------------------------------------------------------------

class TextPrinter
{
public:
    // Grows with each call; WriteXFile seeds it with the newline that ends the header line.
    std::string out;

    // Writes one template block. An array member comes out as " array DWORD
    // faceVertexIndices[nFaceVertexIndices];" and a plain one as " FLOAT x;".
    void Declaration(const TemplateDecl& t)
    {
        out += "template " + std::string(t.name) + " {\n <" + t.guid + ">\n";
        for (const MemberDecl& m : t.members)
        {
            out += m.dimension ? " array " : " ";
            out += m.type;
            out += " ";
            out += m.name;
            if (m.dimension)
                out += "[" + std::string(m.dimension) + "]";
            out += ";\n";
        }
        // An open template gets "[...]" and a restricted one the name and GUID of the allowed
        // child. A closed template gets no bracket at all.
        if (t.restriction)
            out += " [" + std::string(t.restriction) + "]\n";
        out += "}\n\n";
    }

    // Writes the object with its members first and its children after them, one space deeper per
    // level. The depth affects only the layout.
    void Object(const Node& node, int depth)
    {
        const std::string indent(static_cast<std::size_t>(depth), ' ');
        if (node.templateName.empty())
        {
            out += indent + "{ " + node.name + " }\n";
            return;
        }
        out += indent + node.templateName + (node.name.empty() ? "" : " " + node.name) + " {\n";
        for (const Value& v : node.members)
            Member(v, indent + " ");
        for (const Node& child : node.children)
            Object(child, depth + 1);
        out += indent + "}\n";
    }

private:
    // Each member ends with ';'; array elements are parted by ','.
    void Member(const Value& v, const std::string& indent)
    {
        if (v.kind != Value::Kind::Array)
        {
            out += indent + Inline(v) + ";\n";
            return;
        }
        // An empty array still needs its semicolon, or the reader would take the next member for
        // this one.
        if (v.items.empty())
        {
            out += indent + ";\n";
            return;
        }
        // The first element decides for the whole array, as elements share one type. Structs go
        // one to a line and plain numbers 16 to a line, so 20 indexes fill one line and put 4 on
        // the next.
        const bool structs = v.items.front().kind == Value::Kind::Struct;
        const std::size_t perLine = structs ? 1 : 16;
        for (std::size_t i = 0; i < v.items.size(); ++i)
        {
            if (i % perLine == 0)
                out += indent;
            out += Inline(v.items[i]);
            // The last element takes the array's closing semicolon instead of a comma, and ends
            // its line even when that is not full.
            const bool last = i + 1 == v.items.size();
            out += last ? ";" : ",";
            if (last || (i + 1) % perLine == 0)
                out += "\n";
        }
    }

    // Gives the value without the mark that closes it, which the caller adds. Inside a struct each
    // item gets its own semicolon, so a vector reads "0.000000;1.000000;0.000000;". As an array
    // element it is then followed by a comma, or by a second semicolon if it is the last.
    static std::string Inline(const Value& v)
    {
        switch (v.kind)
        {
        case Value::Kind::Dword:
            return std::to_string(v.dword);
        case Value::Kind::Float:
        {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(v.real));
            return buffer;
        }
        case Value::Kind::String:
            return "\"" + v.text + "\"";
        case Value::Kind::Struct:
        {
            std::string s;
            for (const Value& item : v.items)
                s += Inline(item) + ";";
            return s;
        }
        case Value::Kind::Array:
        {
            std::string s;
            for (std::size_t i = 0; i < v.items.size(); ++i)
                s += (i ? "," : "") + Inline(v.items[i]);
            return s;
        }
        }
        return {};
    }
};

//-----------------------------------------------------------------------------
// Binary printer
//-----------------------------------------------------------------------------

enum Token : std::uint16_t
{
    // These numbers are written to the file as 16-bit tokens, so they belong to the binary format
    // and must not be renumbered.
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOpenBrace = 10,
    kCloseBrace = 11,
    kOpenBracket = 14,
    kCloseBracket = 15,
    kDot = 18,
    kSemicolon = 20,
    kTemplate = 31,
    kDwordType = 41,
    kFloatType = 42,
    kStringType = 49,
    kArray = 52,
};

// Writes the same tree as TextPrinter, but as tokens. Numbers are not written at once: they wait
// in integers_ or floats_ until a change of type, a string or the end of the members makes Flush
// write them as one list.
class BinaryPrinter
{
public:
    std::vector<std::uint8_t> out;

    // Mirrors the text declaration token by token. It writes no numbers through the pending lists,
    // so it needs no Flush.
    void Declaration(const TemplateDecl& t)
    {
        Word(kTemplate);
        Name(t.name);
        Word(kOpenBrace);
        Guid(t.guid);
        for (const MemberDecl& m : t.members)
        {
            // The array token comes ahead of the type, while the dimension follows the name in
            // brackets, as in the text form.
            if (m.dimension)
                Word(kArray);
            Type(m.type);
            Name(m.name);
            if (m.dimension)
            {
                Word(kOpenBracket);
                // A leading digit means a fixed size, such as the 16 of Matrix4x4, written as an
                // integer token. Anything else is the name of the member that holds the count.
                if (std::isdigit(static_cast<unsigned char>(m.dimension[0])))
                {
                    Word(kInteger);
                    Dword(static_cast<std::uint32_t>(std::stoul(m.dimension)));
                }
                else
                    Name(m.dimension);
                Word(kCloseBracket);
            }
            Word(kSemicolon);
        }
        if (t.restriction)
        {
            Word(kOpenBracket);
            const std::string r = t.restriction;
            if (r == "...")
            {
                for (int i = 0; i < 3; ++i)
                    Word(kDot);
            }
            else
            {
                // Splits "Name <guid>". For the Material restriction open is 8, so the name is the
                // first 8 characters and the GUID starts at 10. The 3 taken off the length are the
                // space and the two angle brackets, which leaves 36 characters.
                const std::size_t open = r.find(" <");
                Name(r.substr(0, open));
                Guid(r.substr(open + 2, r.size() - open - 3));
            }
            Word(kCloseBracket);
        }
        Word(kCloseBrace);
    }

    void Object(const Node& node)
    {
        if (node.templateName.empty())
        {
            Word(kOpenBrace);
            Name(node.name);
            Word(kCloseBrace);
            return;
        }
        Name(node.templateName);
        if (!node.name.empty())
            Name(node.name);
        Word(kOpenBrace);
        for (const Value& v : node.members)
            Flatten(v);
        // The waiting numbers must go out before a child or the closing brace, or they would land
        // inside another object. It also means that both lists are empty whenever a child starts.
        Flush();
        for (const Node& child : node.children)
            Object(child);
        Word(kCloseBrace);
    }

private:
    // Runs of integers and of floats each go out as one list token.
    void Flatten(const Value& v)
    {
        // Only leaf values reach the output; nesting leaves no trace, and a reader recovers it
        // from the templates and counts. A Material's colours and power thus form a single list of
        // 4 + 1 + 3 + 3 = 11 floats. A Mesh gives its vertex count, then its coordinates, then one
        // integer list with the face count and all faces.
        switch (v.kind)
        {
        case Value::Kind::Dword:
            // At most one of the two lists is filled at a time. Without this flush, values of
            // different types would lose their order.
            if (!floats_.empty())
                Flush();
            integers_.push_back(v.dword);
            break;
        case Value::Kind::Float:
            if (!integers_.empty())
                Flush();
            floats_.push_back(v.real);
            break;
        case Value::Kind::String:
            // Numbers collected so far stand before the string in the member order, so they are
            // written first.
            Flush();
            Word(kString);
            Dword(static_cast<std::uint32_t>(v.text.size()));
            out.insert(out.end(), v.text.begin(), v.text.end());
            Word(kSemicolon);
            break;
        case Value::Kind::Struct:
        case Value::Kind::Array:
            // Recursing without a flush lets a run of numbers continue across struct and array
            // borders.
            for (const Value& item : v.items)
                Flatten(item);
            break;
        }
    }

    // Writes the waiting list as a token, a count and the values, then empties it. With nothing
    // waiting it writes nothing, so an extra call does no harm.
    void Flush()
    {
        if (!integers_.empty())
        {
            Word(kIntegerList);
            Dword(static_cast<std::uint32_t>(integers_.size()));
            for (const std::uint32_t i : integers_)
                Dword(i);
            integers_.clear();
        }
        if (!floats_.empty())
        {
            Word(kFloatList);
            Dword(static_cast<std::uint32_t>(floats_.size()));
            for (const float f : floats_)
            {
                std::uint32_t bits;
                static_assert(sizeof bits == sizeof f);
                // Copies the bit pattern, not the number: 1.0f is 0x3F800000 and goes out as 00 00
                // 80 3F. A cast would convert the value to an integer instead.
                std::memcpy(&bits, &f, sizeof bits);
                Dword(bits);
            }
            floats_.clear();
        }
    }

    // The basic types have tokens of their own; a member of a template type is written as that
    // template's name.
    void Type(const std::string& type)
    {
        if (type == "DWORD")
            Word(kDwordType);
        else if (type == "FLOAT")
            Word(kFloatType);
        else if (type == "STRING")
            Word(kStringType);
        else
            Name(type);
    }

    void Guid(const std::string& text)
    {
        // 8-4-4-4-12 hex digits: Data1 as a DWORD, Data2 and Data3 as WORDs, Data4 as 8 bytes.
        std::string hex;
        for (const char c : text)
            if (c != '-')
                hex += c;
        // Reads byte i from the digit pair at 2 * i, so the loop below starts at digit 16, right
        // after Data1 to Data3.
        const auto byte = [&](std::size_t i)
        { return static_cast<std::uint8_t>(std::stoul(hex.substr(i * 2, 2), nullptr, 16)); };
        Word(kGuid);
        // The first three parts are numbers and go out low byte first, while the last eight bytes
        // keep their written order. For Vector, 3D82AB5E becomes 5E AB 82 3D and 62DA becomes DA
        // 62, but AB39 stays AB 39.
        Dword(static_cast<std::uint32_t>(std::stoul(hex.substr(0, 8), nullptr, 16)));
        Word(static_cast<std::uint16_t>(std::stoul(hex.substr(8, 4), nullptr, 16)));
        Word(static_cast<std::uint16_t>(std::stoul(hex.substr(12, 4), nullptr, 16)));
        for (std::size_t i = 8; i < 16; ++i)
            out.push_back(byte(i));
    }

    // The length in front marks the end of the name, so no terminator follows.
    void Name(const std::string& name)
    {
        Word(kName);
        Dword(static_cast<std::uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }

    // Tokens and the short GUID parts go out low byte first, whatever the byte order of the
    // machine.
    void Word(std::uint16_t v)
    {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }

    void Dword(std::uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
    }

    // Numbers waiting for Flush.
    std::vector<std::uint32_t> integers_;
    std::vector<float> floats_;
};

} // namespace

//-----------------------------------------------------------------------------
// Entry point
//-----------------------------------------------------------------------------

std::string XHeader(Encoding encoding)
{
    // Each header is 16 characters long, with a format field of exactly four: "txt " and "bin "
    // need their trailing space, and "tzip" and "bzip" fill the field. The 0032 gives the float
    // size in bits, which matches the 32-bit floats of BinaryPrinter.
    switch (encoding)
    {
    case Encoding::Text:
        return "xof 0303txt 0032";
    case Encoding::Binary:
        return "xof 0303bin 0032";
    case Encoding::CompressedText:
        return "xof 0303tzip0032";
    case Encoding::CompressedBinary:
        return "xof 0303bzip0032";
    }
    return {};
}

// Builds and checks the tree, gathers the templates it needs, prints the body and puts the header
// in front, packing the body if asked. The bytes are cleared first, and again if packing fails, so
// a failed call leaves none behind.
bool WriteXFile(const Model& model, Encoding encoding, std::vector<std::uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    std::vector<Node> top;
    if (!TreeBuilder(model).Build(top, error))
        return false;
    // Collected over all top-level nodes before anything is printed, because the declarations have
    // to stand ahead of the objects that use them.
    std::set<std::string> used;
    for (const Node& node : top)
        CollectTemplates(node, used);

    const std::string header = XHeader(encoding);
    std::vector<std::uint8_t> body;
    if (encoding == Encoding::Text || encoding == Encoding::CompressedText)
    {
        TextPrinter printer;
        // Ends the header line. In the compressed form this newline is part of the packed body, as
        // the header is added separately.
        printer.out = "\n";
        // Walks the table and not the set, whose alphabetical order would put Mesh before the
        // Vector it uses.
        for (const TemplateDecl& t : Templates())
            if (used.count(t.name))
                printer.Declaration(t);
        for (const Node& node : top)
        {
            printer.Object(node, 0);
            printer.out += "\n";
        }
        body.assign(printer.out.begin(), printer.out.end());
    }
    else
    {
        // No newline here: the first token follows directly after the 16 header bytes.
        BinaryPrinter printer;
        for (const TemplateDecl& t : Templates())
            if (used.count(t.name))
                printer.Declaration(t);
        for (const Node& node : top)
            printer.Object(node);
        body = std::move(printer.out);
    }

    // The header stays unpacked in all encodings, since it is what tells a reader how to treat the
    // rest.
    bytes.assign(header.begin(), header.end());
    if (encoding == Encoding::Text || encoding == Encoding::Binary)
    {
        bytes.insert(bytes.end(), body.begin(), body.end());
        return true;
    }
    std::vector<std::uint8_t> packed;
    // The header size is passed because the stored total includes it: a body of 1000 bytes is
    // recorded as 1016.
    if (!PackMszip(body, header.size(), packed, error))
    {
        bytes.clear();
        return false;
    }
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return true;
}

} // namespace samplegen
