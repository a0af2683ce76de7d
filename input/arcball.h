// This file contains `ArcBall`, the orientation of one object of the chain and the drag that turns
// it: a window point is lifted onto a virtual sphere, and dragging from one sphere point to another
// turns the object about the axis normal to both by twice the angle between them. Nothing here can
// fail; a drag that never began leaves the orientation as it was.
#pragma once

#include "platform/core/win_types.h"
#include "platform/graphics/d3dx_math.h"

struct ArcBallPoint
{
    INT x = 0;
    INT y = 0;
};

class ArcBall
{
public:
    // At rest: identity orientation, no drag, the window area of the main window's client area.
    ArcBall();

    // The window area the sphere fills (origin stays at (0, 0)) and the sphere's radius as a
    // fraction of half that area.
    void SetViewport(INT width, INT height, FLOAT radius);
    // Starts a drag at window point (x, y); mViewToWorld takes sphere points into the world's frame.
    void BeginDrag(INT x, INT y, const D3DXMATRIX& mViewToWorld);
    // Turns the orientation from the press point to (x, y); nothing unless a drag is running.
    void Drag(INT x, INT y, const D3DXMATRIX& mViewToWorld);
    // Ends the drag; the orientation reached is kept.
    void EndDrag();

    ArcBallPoint ptOrigin;
    INT iWidth = 0;
    INT iHeight = 0;
    FLOAT fSphereRadius = 0.9f;
    D3DXQUATERNION qGrab{0, 0, 0, 1};
    D3DXQUATERNION qOrient{0, 0, 0, 1};
    bool bDragging = false;
    D3DXVECTOR3 vGrab;
    D3DXVECTOR3 vDrag;
};

// The unit vector on the arcball's sphere under window point (x, y); points outside the sphere's
// disc land on its rim (z = 0). y grows downwards, as window coordinates do.
D3DXVECTOR3 LiftToSphere(const ArcBall& arcball, INT x, INT y);
// The unnormalised quaternion (from x to, from . to): for unit vectors, the rotation by twice the
// angle between them about their common normal.
D3DXQUATERNION RotationBetween(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
