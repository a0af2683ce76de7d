// This file contains the arcball: lifting window points onto the virtual sphere, the rotation
// between two sphere points and the begin, drag and end of a drag. All arithmetic is in single
// precision; nothing here can fail.
#include "input/arcball.h"

#include "platform/win32/client_area.h"

#include <cmath>

ArcBall::ArcBall()
{
    // Chain loading sets the real window area at every device reset; until then the main window's
    // client area is the best guess.
    const platform::ClientArea area = platform::GetClientArea();
    iWidth = area.width;
    iHeight = area.height;
}

void ArcBall::SetViewport(INT width, INT height, FLOAT radius)
{
    iWidth = width;
    iHeight = height;
    fSphereRadius = radius;
}

// Sphere points are taken into the world's frame as points (w = 1), the fourth component dropped.
static D3DXVECTOR3 ToWorld(const D3DXVECTOR3& v, const D3DXMATRIX& mViewToWorld)
{
    D3DXVECTOR4 t;
    D3DXVec3Transform(&t, &v, &mViewToWorld);
    return {t.x, t.y, t.z};
}

void ArcBall::BeginDrag(INT x, INT y, const D3DXMATRIX& mViewToWorld)
{
    qGrab = qOrient;
    bDragging = true;
    vGrab = ToWorld(LiftToSphere(*this, x, y), mViewToWorld);
}

void ArcBall::Drag(INT x, INT y, const D3DXMATRIX& mViewToWorld)
{
    if (!bDragging)
        return;
    vDrag = ToWorld(LiftToSphere(*this, x, y), mViewToWorld);
    const D3DXQUATERNION q = RotationBetween(vGrab, vDrag);
    D3DXQuaternionMultiply(&qOrient, &qGrab, &q);
}

void ArcBall::EndDrag()
{
    bDragging = false;
}

D3DXVECTOR3 LiftToSphere(const ArcBall& arcball, INT x, INT y)
{
    // A window without area (minimised) has no sphere: every point is its centre, so no drag turns.
    if (arcball.iWidth <= 0 || arcball.iHeight <= 0)
        return {0.0f, 0.0f, 1.0f};
    const FLOAT px = static_cast<FLOAT>(x);
    const FLOAT py = static_cast<FLOAT>(y);
    const FLOAT hw = static_cast<FLOAT>(arcball.iWidth / 2);
    const FLOAT hh = static_cast<FLOAT>(arcball.iHeight / 2);
    const FLOAT ox = static_cast<FLOAT>(arcball.ptOrigin.x);
    const FLOAT oy = static_cast<FLOAT>(arcball.ptOrigin.y);
    FLOAT sx = -((px - ox - hw) / (static_cast<FLOAT>(arcball.iWidth) * arcball.fSphereRadius * 0.5f));
    FLOAT sy = (py - oy - hh) / (static_cast<FLOAT>(arcball.iHeight) * arcball.fSphereRadius * 0.5f);
    FLOAT sz = 0.0f;
    const FLOAT m = sx * sx + sy * sy;
    if (m > 1.0f)
    {
        const FLOAT s = 1.0f / std::sqrt(m);
        sx *= s;
        sy *= s;
    }
    else
    {
        sz = std::sqrt(1.0f - m);
    }
    return {sx, sy, sz};
}

D3DXQUATERNION RotationBetween(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    return {from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z, from.x * to.y - from.y * to.x,
            from.x * to.x + from.y * to.y + from.z * to.z};
}
