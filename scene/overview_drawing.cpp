// This file contains the overview's drawing. It uses the models the ring already holds, and the
// overview's own for the other objects in sight, which arrive while the window goes on drawing:
// the window never waits for a model file, and an object still on its way shows the placeholder box.
// A model's picture, once drawn, is kept in the desktop's thumbnail cache where it has none, and one
// the cache holds of the file as it is now is drawn in place of reading the model.
#include "scene/overview_drawing.h"

#include "scene/cached_picture.h"
#include "scene/chain_state.h"
#include "scene/frame_callbacks.h"
#include "scene/model_picture.h"
#include "scene/overview_layout.h"
#include "scene/overview_pictures.h"
#include "platform/graphics/thumbnail_cache.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/graphics/gl_device.h"
#include "platform/ui/text_helper.h"

#include <algorithm>

namespace
{

constexpr int kMarkWidth = 4;
static_assert(kOverviewPictureSide == platform::kThumbnailSide,
              "a picture on screen is kept as drawn, unscaled");
constexpr D3DCOLOR kMarkColour = 0x00FFD700u;

// The ring's entry of the object of content ref `ref`; -1 when it is not on the ring.
int RingEntryOf(int ref)
{
    const int entries = std::min({g_nMeshes, static_cast<int>(g_ChainMeshes.size()), kMaxChainObjects});
    for (int i = 0; i < entries; ++i)
        if (g_ChainRefs[i] == ref)
            return i;
    return -1;
}

// The model to draw for `picture`: the ring's once it arrived, else the overview's own; an empty
// mesh (the placeholder box) while neither is there.
const CShadedMesh& ModelOf(const OverviewPicture& picture)
{
    static const CShadedMesh kNoModel;
    const int entry = RingEntryOf(picture.ref);
    if (entry >= 0)
        return g_ChainPending[entry] ? kNoModel : g_ChainMeshes[static_cast<std::size_t>(entry)];
    const CShadedMesh* own = OverviewPictureModel(picture.ref);
    return own ? *own : kNoModel;
}

// The objects in sight whose models only the overview can bring.
std::vector<OverviewModelRequest> ModelsInSight(int width, int height)
{
    std::vector<OverviewModelRequest> wanted;
    for (int row = g_Overview.m_nFirstRow; row < static_cast<int>(g_Overview.m_Rows.size()); ++row)
    {
        const auto& pictures = g_Overview.m_Rows[static_cast<std::size_t>(row)];
        for (int column = g_Overview.m_nFirstColumn; column < static_cast<int>(pictures.size()); ++column)
        {
            int left = 0;
            int top = 0;
            g_Overview.PictureOrigin({row, column}, left, top);
            if (top >= height)
                return wanted;
            if (left >= width)
                break;
            const OverviewPicture& picture = pictures[static_cast<std::size_t>(column)];
            if (RingEntryOf(picture.ref) < 0)
                wanted.push_back({picture.ref, picture.path});
        }
    }
    return wanted;
}

D3DVIEWPORT9 Viewport(int left, int top, int width, int height)
{
    return D3DVIEWPORT9{static_cast<DWORD>(left),
                        static_cast<DWORD>(top),
                        static_cast<DWORD>(width),
                        static_cast<DWORD>(height),
                        0.0f,
                        1.0f};
}

// A picture drawn this frame of a model that arrived, where it stands in the back buffer.
struct DrawnPicture
{
    std::string path;
    int left;
    int top;
};

// Keeps the pictures of files that have none in the desktop's cache as they are now, each read back
// from the frame as drawn. The cache only spares work: a picture that cannot be kept is drawn again
// the next time, so a failure here is not told.
void KeepNewPictures(IDirect3DDevice9* device, const std::vector<DrawnPicture>& drawn, int width, int height)
{
    std::vector<const DrawnPicture*> toKeep;
    for (const DrawnPicture& picture : drawn)
        if (picture.left >= 0 && picture.top >= 0 && picture.left + platform::kThumbnailSide <= width &&
            picture.top + platform::kThumbnailSide <= height && TakePictureToKeep(picture.path) &&
            !platform::FreshThumbnailPath(picture.path))
            toKeep.push_back(&picture);
    std::vector<std::uint8_t> frame;
    if (toKeep.empty() || FAILED(platform::ReadBackBufferPixels(device, static_cast<UINT>(width),
                                                                static_cast<UINT>(height), frame)))
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(platform::kThumbnailSide) * 4;
    for (const DrawnPicture* picture : toKeep)
    {
        std::vector<std::uint8_t> rgba;
        rgba.reserve(rowBytes * platform::kThumbnailSide);
        for (int y = 0; y < platform::kThumbnailSide; ++y)
        {
            const auto row =
                frame.begin() + static_cast<std::ptrdiff_t>(
                                    (static_cast<std::size_t>(picture->top + y) * width + picture->left) * 4);
            rgba.insert(rgba.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
        }
        platform::Failure failure;
        platform::WriteThumbnail(picture->path, platform::kThumbnailSide, platform::kThumbnailSide, rgba,
                                 failure);
    }
}

} // namespace

void DrawOverview(IDirect3DDevice9* device)
{
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    if (!backBuffer)
        return;
    const int width = static_cast<int>(backBuffer->Width);
    const int height = static_cast<int>(backBuffer->Height);
    g_Overview.ScrollToMark(width, height);
    AdvanceOverviewPictures(device, ModelsInSight(width, height));
    const D3DVIEWPORT9 whole = Viewport(0, 0, width, height);
    device->SetViewport(&whole);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSceneClearColor, 1.0f, 0);

    struct Name
    {
        int left;
        int top;
        std::u16string text;
    };
    std::vector<Name> names;
    std::vector<DrawnPicture> drawn;
    for (int row = g_Overview.m_nFirstRow; row < static_cast<int>(g_Overview.m_Rows.size()); ++row)
    {
        const auto& pictures = g_Overview.m_Rows[static_cast<std::size_t>(row)];
        for (int column = g_Overview.m_nFirstColumn; column < static_cast<int>(pictures.size()); ++column)
        {
            int left = 0;
            int top = 0;
            g_Overview.PictureOrigin({row, column}, left, top);
            if (left >= width || top >= height)
                break;
            const bool marked = g_Overview.m_Mark.row == row && g_Overview.m_Mark.column == column;
            if (marked)
            {
                // The frame is the mark's colour cleared round the picture, which then clears its own part.
                const D3DVIEWPORT9 frame =
                    Viewport(std::max(0, left - kMarkWidth), std::max(0, top - kMarkWidth),
                             kOverviewPictureSide + 2 * kMarkWidth, kOverviewPictureSide + 2 * kMarkWidth);
                device->SetViewport(&frame);
                device->Clear(0, nullptr, D3DCLEAR_TARGET, kMarkColour, 1.0f, 0);
            }
            const OverviewPicture& picture = pictures[static_cast<std::size_t>(column)];
            const CShadedMesh& model = ModelOf(picture);
            const D3DVIEWPORT9 cell = Viewport(left, top, kOverviewPictureSide, kOverviewPictureSide);
            IDirect3DTexture9* cached =
                RingEntryOf(picture.ref) < 0 ? OverviewCachedPicture(picture.ref) : nullptr;
            if (!cached || FAILED(DrawCachedPicture(device, cached, cell)))
                DrawModelPicture(device, model, cell);
            if (model.pGeometry)
                drawn.push_back({picture.path, left, top});
            names.push_back({left, top + kOverviewPictureSide + 2, platform::Utf8ToWide(picture.name)});
        }
        int left = 0;
        int top = 0;
        g_Overview.PictureOrigin({row + 1, 0}, left, top);
        if (top >= height)
            break;
    }

    KeepNewPictures(device, drawn, width, height);
    device->SetViewport(&whole);
    if (FAILED(device->BeginScene()))
        return;
    CDXUTTextHelper text(g_pOverlayFont, g_pOverlaySprite, kOverviewNameHeight);
    text.SetOutlineColor(D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.85f));
    text.Begin();
    text.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    for (const Name& name : names)
    {
        text.SetInsertionPos(name.left, name.top);
        text.DrawTextLine(name.text.c_str());
    }
    text.End();
    device->EndScene();
}
