// This file contains the pointer handler. Sphere points of a drag are taken into the world's frame
// by the inverse of the camera's view rotation, so a drag turns the object as the viewer sees it.
// The capture is taken at every press and released at every release, so a drag goes on outside the
// window; losing the capture to another window ends it, and so does a turn or a chain change.
#include "input/pointer_input.h"

#include "scene/view_panels.h"
#include "input/arcball.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"
#include "platform/graphics/d3dx_math.h"

namespace
{

// The inverse of the camera's view rotation (its translation row left out).
D3DXMATRIX ViewToWorld()
{
    D3DXMATRIX rotation = *g_ViewCamera.GetViewMatrix();
    rotation._41 = 0.0f;
    rotation._42 = 0.0f;
    rotation._43 = 0.0f;
    D3DXMATRIX inverse;
    // A rotation is never singular; should the camera ever hold a degenerate view, drags act unturned.
    if (!D3DXMatrixInverse(&inverse, nullptr, &rotation))
        D3DXMatrixIdentity(&inverse);
    return inverse;
}

} // namespace

LRESULT OnPointerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_ViewCamera.HandleMessages(window, message, wParam, lParam);
    const D3DXMATRIX viewToWorld = ViewToWorld();

    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);

    // A drag belongs to the arcball it began on until its button is released, whatever comes to
    // the front meanwhile; a move without a drag of ours turns nothing.
    switch (message)
    {
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) && g_pDragArcBall)
            g_pDragArcBall->Drag(x, y, viewToWorld);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetCapture(window);
        EndObjectDrag();
        if (ArcBall* arcball = EntryArcBall(g_nCurrent))
        {
            arcball->BeginDrag(x, y, viewToWorld);
            g_pDragArcBall = arcball;
        }
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        EndObjectDrag();
        break;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window)
        {
            ReleaseCapture();
            EndObjectDrag();
        }
        break;
    default:
        break;
    }
    return 0;
}
