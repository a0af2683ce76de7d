// This file contains the cameras declared in camera.h. The model-viewer camera keeps a fixed viewing
// direction (set by SetViewParams) and a radius; the wheel changes the radius by a tenth of itself
// per notch, within the limits. Nothing here fails: degenerate input keeps the previous direction.
#include "platform/framework/camera.h"

#include "platform/win32/win_messages.h"

#include <algorithm>
#include <cmath>

namespace
{

// A look-at matrix that stays finite when the viewing direction is vertical.
void LookAt(D3DXMATRIX& view, const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt)
{
    D3DXVECTOR3 direction = lookAt - eye;
    const FLOAT length = D3DXVec3Length(&direction);
    const D3DXVECTOR3 up = (length > 0.0f && std::fabs(direction.y / length) > 0.999f) ? D3DXVECTOR3(0, 0, 1)
                                                                                       : D3DXVECTOR3(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
}

} // namespace

CBaseCamera::CBaseCamera() : eye_(0, 0, 0), lookAt_(0, 0, 1), defaultEye_(0, 0, 0), defaultLookAt_(0, 0, 1)
{
    D3DXMatrixIdentity(&view_);
    LookAt(view_, eye_, lookAt_);
    SetProjParams(D3DX_PI / 4.0f, 1.0f, 1.0f, 1000.0f);
}

void CBaseCamera::SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt)
{
    if (eye)
        eye_ = defaultEye_ = *eye;
    if (lookAt)
        lookAt_ = defaultLookAt_ = *lookAt;
    LookAt(view_, eye_, lookAt_);
}

void CBaseCamera::SetProjParams(FLOAT fov, FLOAT aspect, FLOAT nearPlane, FLOAT farPlane)
{
    fov_ = fov;
    aspect_ = aspect;
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    D3DXMatrixPerspectiveFovLH(&proj_, fov, aspect, nearPlane, farPlane);
}

LRESULT CBaseCamera::HandleMessages(HWND, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_KEYDOWN:
        if (wParam == VK_HOME)
            homeHeld_ = homePressed_ = true;
        break;
    case WM_KEYUP:
        if (wParam == VK_HOME)
            homeHeld_ = false;
        break;
    case WM_KILLFOCUS: // the key-up would go to another window
        homeHeld_ = false;
        break;
    case WM_MOUSEWHEEL:
        wheelDelta_ += GET_WHEEL_DELTA_WPARAM(wParam);
        break;
    default:
        break;
    }
    return FALSE;
}

void CBaseCamera::Reset()
{
    eye_ = defaultEye_;
    lookAt_ = defaultLookAt_;
    LookAt(view_, eye_, lookAt_);
}

CModelViewerCamera::CModelViewerCamera()
{
    SetViewParams(&eye_, &lookAt_);
}

void CModelViewerCamera::SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt)
{
    CBaseCamera::SetViewParams(eye, lookAt);
    D3DXVECTOR3 direction = lookAt_ - eye_;
    const FLOAT distance = D3DXVec3Length(&direction);
    if (distance > 0.0f)
        forward_ = direction / distance;
    radius_ = distance;
}

LRESULT CModelViewerCamera::HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL && (zoomMask_ & MOUSE_WHEEL) == 0)
        return FALSE;
    return CBaseCamera::HandleMessages(window, message, wParam, lParam);
}

void CModelViewerCamera::FrameMove(FLOAT)
{
    // A tap that went down and up between two frames still counts.
    const bool home = homeHeld_ || homePressed_;
    homePressed_ = false;
    if (home)
        Reset();
    if (wheelDelta_ == 0 && !changed_ && !home)
        return;
    radius_ -= static_cast<FLOAT>(wheelDelta_) * radius_ * 0.1f / 120.0f;
    radius_ = std::min(std::max(radius_, minRadius_), maxRadius_);
    wheelDelta_ = 0;
    BuildView();
    changed_ = false;
}

void CModelViewerCamera::Reset()
{
    // The start view: the set-view direction at the default radius, which the program gives the
    // camera after setting its view.
    SetViewParams(&defaultEye_, &defaultLookAt_);
    radius_ = defaultRadius_;
    wheelDelta_ = 0;
}

void CModelViewerCamera::SetButtonMasks(int rotateModelButtonMask, int zoomButtonMask,
                                        int rotateCameraButtonMask)
{
    rotateModelMask_ = rotateModelButtonMask;
    zoomMask_ = zoomButtonMask;
    rotateCameraMask_ = rotateCameraButtonMask;
}

void CModelViewerCamera::SetRadius(FLOAT defaultRadius, FLOAT minRadius, FLOAT maxRadius)
{
    defaultRadius_ = radius_ = defaultRadius;
    minRadius_ = minRadius;
    maxRadius_ = maxRadius;
    changed_ = true;
}

void CModelViewerCamera::BuildView()
{
    eye_ = lookAt_ - forward_ * radius_;
    LookAt(view_, eye_, lookAt_);
}
