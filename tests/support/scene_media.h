// This file contains the small media the scene tests make for themselves: a temporary documents
// folder set as the user's documents folder, cube models written as X text files (with or without
// normals, textures and effect files), one-texel DDS textures and cube maps, and carousel books
// whose current chain holds a given list of model paths. Each writer fails the test on an I/O error.
#pragma once

#include "book/carousel.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scenetest
{

// A fresh temporary folder with a documents folder inside, set as XDG_DOCUMENTS_DIR while it lives,
// and the program's folder with the environment cube already in it.
class MediaFolder
{
public:
    MediaFolder();
    ~MediaFolder();
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Documents() const { return root_ / "Documents"; }
    std::filesystem::path ProgramFolder() const { return Documents() / "Harwend" / "Tavrin 3D Viveruzi"; }
    // root / relative, its folders made.
    std::string File(const std::string& relative) const;

private:
    std::filesystem::path root_;
    std::optional<std::string> savedDocuments_;
};

struct CubeModel
{
    float centre[3] = {0, 0, 0};
    float halfSize = 1.0f;
    bool normals = true;
    // One material per entry (each face pair cycles through them); empty texture/effect: none.
    struct Material
    {
        std::string texture;
        std::string effect;
        std::string effectDefaultName; // a float4 default given to the effect, when not empty
    };
    std::vector<Material> materials{Material{}};
};

// The X text of a cube model.
std::string CubeModelText(const CubeModel& model);
// Writes text to path (folders made).
void WriteText(const std::string& path, const std::string& text);
// Writes a cube model as an X text file.
void WriteCubeModel(const std::string& path, const CubeModel& model = {});
// A one-texel A8R8G8B8 DDS texture of `argb`, or a cube map of six such faces.
void WriteTexelTexture(const std::string& path, std::uint32_t argb);
void WriteTexelCube(const std::string& path, std::uint32_t argb);

// Opens a new book at bookPath in `carousel` whose current chain is exactly `modelPaths`, in ring
// order to the right, the first one current (each named by its file name).
void MakeChainBook(CCarousel& carousel, const std::string& bookPath,
                   const std::vector<std::string>& modelPaths);

// The folder of the running test executable (where the scene effect is copied at build time).
std::filesystem::path ExecutableFolder();

} // namespace scenetest
