// This file contains the model and book pictures. A picture uses the window's camera start and
// the frame's drawing of one object, so it looks as the ring's front object does; the book is read
// on a read-only connection, so a picture never changes it. Drawing results are ignored as the
// frame ignores them: a cell that cannot be drawn stays the scene's colour.
#include "scene/model_picture.h"

#include "scene/chain_loading.h"
#include "scene/device_resources.h"
#include "scene/frame_callbacks.h"
#include "scene/media_lookup.h"

#include "book/book_store.h"

#include "platform/core/file_services.h"
#include "platform/core/program_data.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/resource_cache.h"

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <optional>

namespace
{

constexpr char kCubeMapFile[] = "Lobby/lobbycube.dds";

std::u16string PictureCubePath()
{
    const std::u16string own = ProgramDocumentFolder() + u"/" + platform::Utf8ToWide(kCubeMapFile);
    if (PathFileExistsW(own.c_str()))
        return own;
    const std::optional<std::filesystem::path> installed = platform::FindProgramData(kCubeMapFile);
    return installed ? platform::Utf8ToWide(installed->string()) : own;
}

// A book opened for reading only, released when the reader is done with it.
class CReadOnlyBook
{
public:
    CReadOnlyBook(const std::string& path, platform::Failure& failure)
        : m_pBook(BookOpenReadOnly(path.c_str(), &failure))
    {
    }
    ~CReadOnlyBook()
    {
        if (m_pBook)
            BookDiscard(m_pBook);
    }
    CReadOnlyBook(const CReadOnlyBook&) = delete;
    CReadOnlyBook& operator=(const CReadOnlyBook&) = delete;

    Book* m_pBook;
};

// The model path of the cell, or empty when its content row is missing or unreadable (the cell
// then shows the placeholder box).
std::string CellModelPath(Book* book, const BookNode* cell)
{
    BookContent content{};
    if (!cell || BookFindContent(book, cell->ref, &content) != 1)
        return std::string();
    return content.path;
}

} // namespace

void PlaceRingCamera(CModelViewerCamera& camera)
{
    const D3DXVECTOR3 eye(0.0f, 2.4f, -5.0f);
    const D3DXVECTOR3 lookAt(0.0f, 1.0f, -3.0f);
    camera.SetViewParams(&eye, &lookAt);
    camera.SetRadius(5.0f, 1.0f, FLT_MAX);
    camera.SetCurrentRadius(5.0f);
    camera.SetChangedSinceLastFrameMove(true);
}

HRESULT BeginScenePictures(IDirect3DDevice9* device)
{
    const HRESULT hr = DXUTGetGlobalResourceCache().OnCreateDevice(device);
    if (FAILED(hr))
        return hr;
    return CreateSceneDrawingObjects(device, PictureCubePath());
}

void EndScenePictures()
{
    ReleaseSceneDrawingObjects();
    DXUTGetGlobalResourceCache().OnDestroyDevice();
}

bool LoadPictureModel(IDirect3DDevice9* device, const std::string& path, CShadedMesh& mesh,
                      ModelProblem& problem)
{
    PreparedSceneMesh prepared = PrepareSceneMesh(path);
    if (SUCCEEDED(mesh.Load(device, platform::Utf8ToWide(path).c_str(), prepared)))
    {
        problem = {};
        return true;
    }
    mesh.Unload();
    problem = std::move(prepared.mesh.failure);
    // A device-side failure carries no reader's words; it is still a refusal to be told.
    if (!problem)
        problem = {platform::FailureKind::Damaged, platform::ModelFileFormat::X, "the model cannot be drawn"};
    return false;
}

void DrawModelPicture(IDirect3DDevice9* device, const CShadedMesh& mesh, const D3DVIEWPORT9& cell)
{
    device->SetViewport(&cell);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSceneClearColor, 1.0f, 0);
    CModelViewerCamera camera;
    PlaceRingCamera(camera);
    camera.SetProjParams(D3DX_PI / 4,
                         static_cast<float>(cell.Width) / static_cast<float>(std::max<DWORD>(cell.Height, 1)),
                         0.1f, 1000.0f);
    camera.FrameMove(0.0f);
    if (FAILED(device->BeginScene()))
        return;
    D3DXMATRIX normalizer;
    D3DXMatrixIdentity(&normalizer);
    if (mesh.pGeometry)
        normalizer = NormalizingMatrix(mesh.pGeometry);
    DrawSceneObject(device, mesh, FrontWorldMatrix(normalizer, nullptr), *camera.GetViewMatrix(),
                    *camera.GetProjMatrix());
    device->EndScene();
}

bool ReadBookPictureModels(const std::string& bookPath, int chains, int objects,
                           std::vector<std::vector<std::string>>& rows, platform::Failure& failure)
{
    rows.clear();
    CReadOnlyBook book(bookPath, failure);
    if (!book.m_pBook)
        return false;
    // The current cell is its chain's entry whenever the book has two chains or more; the chain
    // ring runs down from it.
    const BookNode* entry = book.m_pBook->current;
    for (int chain = 0; entry && chain < chains; ++chain)
    {
        std::vector<std::string>& row = rows.emplace_back();
        const BookNode* cell = entry;
        for (int object = 0; cell && object < objects; ++object)
        {
            row.push_back(CellModelPath(book.m_pBook, cell));
            cell = cell->right;
            if (cell == entry)
                break;
        }
        entry = entry->down;
        if (entry == book.m_pBook->current)
            break;
    }
    failure = {};
    return true;
}

bool ReadBookFrontModel(const std::string& bookPath, std::string& modelPath, platform::Failure& failure)
{
    CReadOnlyBook book(bookPath, failure);
    if (!book.m_pBook)
        return false;
    if (!book.m_pBook->current)
    {
        failure = {platform::FailureKind::WrongFormat, "the book holds no object"};
        return false;
    }
    modelPath = CellModelPath(book.m_pBook, book.m_pBook->current);
    failure = {};
    return true;
}

void DrawBookPicture(IDirect3DDevice9* device, const std::vector<std::vector<std::string>>& rows, int width,
                     int height)
{
    const D3DVIEWPORT9 whole{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    device->SetViewport(&whole);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSceneClearColor, 1.0f, 0);
    std::size_t columns = 1;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    const int rowCount = std::max(1, static_cast<int>(rows.size()));
    const int side = std::min(width / static_cast<int>(columns), height / rowCount);
    if (side < 1)
        return;
    const int left = (width - side * static_cast<int>(columns)) / 2;
    const int top = (height - side * rowCount) / 2;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
        {
            CShadedMesh mesh;
            ModelProblem problem;
            if (!rows[r][c].empty())
                LoadPictureModel(device, rows[r][c], mesh, problem);
            const D3DVIEWPORT9 cell{static_cast<DWORD>(left + side * static_cast<int>(c)),
                                    static_cast<DWORD>(top + side * static_cast<int>(r)),
                                    static_cast<DWORD>(side),
                                    static_cast<DWORD>(side),
                                    0.0f,
                                    1.0f};
            DrawModelPicture(device, mesh, cell);
        }
}
