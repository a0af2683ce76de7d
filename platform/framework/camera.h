// This file contains the framework's cameras: CBaseCamera keeps the view and projection matrices
// and the set-view points, and CModelViewerCamera looks at a point from a distance that the mouse
// wheel changes. Wheel turns are summed by HandleMessages and applied at the next FrameMove;
// holding Home returns to the set-view eye and look-at. Nothing here fails or allocates.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3dx_math.h"

#include <cfloat>

// Mouse buttons and the wheel, as bits of the camera's button masks.
constexpr int MOUSE_LEFT_BUTTON = 0x01;
constexpr int MOUSE_MIDDLE_BUTTON = 0x02;
constexpr int MOUSE_RIGHT_BUTTON = 0x04;
constexpr int MOUSE_WHEEL = 0x08;

class CBaseCamera
{
public:
    CBaseCamera();
    virtual ~CBaseCamera() = default;

    // Looks from `eye` toward `lookAt` (either null keeps its point) and builds the view matrix at once.
    virtual void SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt);
    // Builds the left-handed perspective projection.
    virtual void SetProjParams(FLOAT fov, FLOAT aspect, FLOAT nearPlane, FLOAT farPlane);
    // Reads the window messages the camera reacts to; always returns FALSE (never consumes).
    virtual LRESULT HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Applies what the messages asked for since the last call and rebuilds the view if needed.
    virtual void FrameMove(FLOAT elapsedTime) = 0;
    // Returns to the eye and look-at of the last SetViewParams.
    virtual void Reset();

    const D3DXMATRIX* GetViewMatrix() const { return &view_; }
    const D3DXMATRIX* GetProjMatrix() const { return &proj_; }
    const D3DXVECTOR3* GetEyePt() const { return &eye_; }
    const D3DXVECTOR3* GetLookAtPt() const { return &lookAt_; }
    FLOAT GetNearClip() const { return nearPlane_; }
    FLOAT GetFarClip() const { return farPlane_; }

    // Whether the view is rebuilt at the next FrameMove even without input; FrameMove clears it.
    void SetChangedSinceLastFrameMove(bool changed) { changed_ = changed; }
    bool GetChangedSinceLastFrameMove() const { return changed_; }

protected:
    D3DXMATRIX view_;
    D3DXMATRIX proj_;
    D3DXVECTOR3 eye_;
    D3DXVECTOR3 lookAt_;
    D3DXVECTOR3 defaultEye_;
    D3DXVECTOR3 defaultLookAt_;
    FLOAT fov_ = 0.0f;
    FLOAT aspect_ = 1.0f;
    FLOAT nearPlane_ = 0.0f;
    FLOAT farPlane_ = 1.0f;
    int wheelDelta_ = 0;       // summed wheel movement since the last FrameMove
    bool homeHeld_ = false;    // Home is down: every FrameMove returns to the set-view points
    bool homePressed_ = false; // Home went down since the last FrameMove, however short the tap
    bool changed_ = true;
};

class CModelViewerCamera : public CBaseCamera
{
public:
    CModelViewerCamera();

    // Sets the look-at direction and the radius (the eye-to-look-at distance) from the points.
    void SetViewParams(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt) override;
    // Wheel turns count only when the zoom mask holds MOUSE_WHEEL.
    LRESULT HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // radius -= wheel sum x radius x 0.1 / 120, clamped to the limits; eye = look-at - forward x radius.
    void FrameMove(FLOAT elapsedTime) override;
    // Returns to the set-view points; the radius becomes their distance.
    void Reset() override;

    // The buttons that turn the model, the zoom control and the buttons that turn the view
    // (MOUSE_* bits). The program gives no button to turning, so only the wheel bit of the zoom
    // mask acts: this camera does not turn on mouse drags.
    void SetButtonMasks(int rotateModelButtonMask = MOUSE_LEFT_BUTTON, int zoomButtonMask = MOUSE_WHEEL,
                        int rotateCameraButtonMask = MOUSE_RIGHT_BUTTON);
    // Sets the default radius and the limits; the current radius becomes the default and the view
    // is rebuilt at the next FrameMove.
    void SetRadius(FLOAT defaultRadius = 5.0f, FLOAT minRadius = 1.0f, FLOAT maxRadius = FLT_MAX);
    // Sets the current radius alone (kept within the limits at the next FrameMove).
    void SetCurrentRadius(FLOAT radius) { radius_ = radius; }

    FLOAT GetRadius() const { return radius_; }
    FLOAT GetDefaultRadius() const { return defaultRadius_; }
    FLOAT GetMinRadius() const { return minRadius_; }
    FLOAT GetMaxRadius() const { return maxRadius_; }
    int GetRotateModelButtonMask() const { return rotateModelMask_; }
    int GetZoomButtonMask() const { return zoomMask_; }
    int GetRotateCameraButtonMask() const { return rotateCameraMask_; }

private:
    void BuildView();

    D3DXVECTOR3 forward_{0.0f, 0.0f, 1.0f}; // unit direction from the eye toward the look-at point
    FLOAT radius_ = 5.0f;
    FLOAT defaultRadius_ = 5.0f;
    FLOAT minRadius_ = 1.0f;
    FLOAT maxRadius_ = FLT_MAX;
    int rotateModelMask_ = MOUSE_LEFT_BUTTON;
    int zoomMask_ = MOUSE_WHEEL;
    int rotateCameraMask_ = MOUSE_RIGHT_BUTTON;
};
