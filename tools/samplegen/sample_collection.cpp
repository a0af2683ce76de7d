// This file contains the writer of the sample collection: it runs every model maker, writes the
// model with its textures, copies our effect files and paints the lobby cube map. The first file
// that cannot be written ends the run with its name in the error.
#include "sample_collection.h"
#include "dds_cube.h"
#include "interchange_writer.h"
#include "lobby.h"
#include "models.h"

#include <fstream>
#include <iterator>

namespace samplegen
{

namespace
{

constexpr int kLobbyFaceSize = 256;
constexpr const char* kInterchangeFolder = "Interchange";

// Where the effect files go, and which of our sources each comes from.
struct EffectFile
{
    const char* source;
    const char* target;
};
constexpr EffectFile kEffects[] = {{"Glow.fx", "SharedFx/Glow.fx"}};

bool CopyEffect(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error)
{
    std::ifstream file(from, std::ios::binary);
    if (!file)
    {
        error = "cannot read " + from.string();
        return false;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    return WriteBytes(to, bytes, error);
}

} // namespace

bool WriteSampleCollection(const std::filesystem::path& outDir, const std::filesystem::path& effectSources,
                           std::string& error)
{
    using Maker = SampleModel (*)();
    const Maker makers[] = {MakeAirplane,     MakeLowPolySphere, MakeSmoothSphere, MakeBall,
                            MakeOcclusionBox, MakeTeapot,        MakeKnot,         MakeGlobe,
                            MakeCar,          MakeArrow,         MakeDwarf,        MakeVirus};
    for (const Maker make : makers)
    {
        const SampleModel sample = make();
        std::vector<std::uint8_t> bytes;
        if (!WriteXFile(sample.model, sample.encoding, bytes, error))
        {
            error = sample.relativePath + ": " + error;
            return false;
        }
        if (!WriteBytes(outDir / sample.relativePath, bytes, error))
            return false;
        for (const SampleTexture& texture : sample.textures)
            if (!WritePng(outDir / texture.relativePath, texture.image, error))
                return false;
    }
    // The same models in the other formats the program reads, beside the collection's folders but
    // outside the default book.
    using Writer = bool (*)(const Model&, const std::string&, std::vector<WrittenFile>&, std::string&);
    const struct
    {
        Maker make;
        Writer write;
        const char* baseName;
    } interchange[] = {{MakeAirplane, WriteGltfModel, "airplane"}, {MakeDwarf, WriteObjModel, "dwarf"}};
    for (const auto& model : interchange)
    {
        const SampleModel sample = model.make();
        std::vector<WrittenFile> files;
        if (!model.write(sample.model, model.baseName, files, error))
        {
            error = std::string(model.baseName) + ": " + error;
            return false;
        }
        for (const WrittenFile& file : files)
            if (!WriteBytes(outDir / kInterchangeFolder / file.name, file.bytes, error))
                return false;
        for (const SampleTexture& texture : sample.textures)
            if (!WritePng(outDir / kInterchangeFolder /
                              std::filesystem::path(texture.relativePath).filename(),
                          texture.image, error))
                return false;
    }
    for (const EffectFile& effect : kEffects)
        if (!CopyEffect(effectSources / effect.source, outDir / effect.target, error))
            return false;

    std::vector<std::uint8_t> cube;
    if (!EncodeDdsCube(PaintLobbyCube(kLobbyFaceSize), cube, error))
        return false;
    return WriteBytes(outDir / "Lobby/lobbycube.dds", cube, error);
}

} // namespace samplegen
