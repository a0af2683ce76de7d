// Tests of the arcball: lifting window points onto the sphere, the rotation between sphere points,
// and drags that turn an object and compose.
#include "input/arcball.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

ArcBall Arcball800x600()
{
    ArcBall arcball;
    arcball.SetViewport(800, 600, 0.9f);
    return arcball;
}

void ExpectVector(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// Quaternions q and -q are the same rotation.
void ExpectSameRotation(const D3DXQUATERNION& expected, const D3DXQUATERNION& actual)
{
    const float sign = D3DXQuaternionDot(&expected, &actual) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, sign * actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, sign * actual.z, 1e-4f);
    EXPECT_NEAR(expected.w, sign * actual.w, 1e-4f);
}

TEST(ArcBall, NewArcballIsAtRest)
{
    const ArcBall arcball;
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), arcball.qOrient);
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), arcball.qGrab);
    EXPECT_FALSE(arcball.bDragging);
    EXPECT_FLOAT_EQ(0.9f, arcball.fSphereRadius);
    EXPECT_EQ(0, arcball.ptOrigin.x);
    EXPECT_EQ(0, arcball.ptOrigin.y);
}

TEST(ArcBall, PointsLiftOntoTheSphereOrItsRim)
{
    const ArcBall arcball = Arcball800x600();
    const struct
    {
        int x, y;
        D3DXVECTOR3 expected;
    } cases[] = {
        {400, 300, {0, 0, 1}},                           // the centre faces the viewer
        {760, 300, {-1, 0, 0}},                          // 360 pixels right is the rim, x mirrored
        {400, 570, {0, 1, 0}},                           // y grows downwards with the window
        {1200, 300, {-1, 0, 0}},                         // beyond the rim: pulled onto it
        {40, 300 - 270, {0.70710678f, -0.70710678f, 0}}, // far corner: on the rim in its direction
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "point " << c.x << "," << c.y);
        const D3DXVECTOR3 v = LiftToSphere(arcball, c.x, c.y);
        ExpectVector(c.expected, v);
        EXPECT_NEAR(1.0f, D3DXVec3Length(&v), 1e-5f);
    }
}

TEST(ArcBall, WindowWithoutAreaLiftsEveryPointToTheCentre)
{
    ArcBall arcball;
    arcball.SetViewport(0, 0, 0.9f);
    ExpectVector({0, 0, 1}, LiftToSphere(arcball, 123, -45));
}

TEST(ArcBall, RotationBetweenIsCrossAndDot)
{
    const D3DXQUATERNION q = RotationBetween({1, 2, 3}, {4, 5, 6});
    EXPECT_FLOAT_EQ(2 * 6 - 3 * 5, q.x);
    EXPECT_FLOAT_EQ(3 * 4 - 1 * 6, q.y);
    EXPECT_FLOAT_EQ(1 * 5 - 2 * 4, q.z);
    EXPECT_FLOAT_EQ(1 * 4 + 2 * 5 + 3 * 6, q.w);
}

TEST(ArcBall, ClickWithoutMovementLeavesTheOrientation)
{
    ArcBall arcball = Arcball800x600();
    arcball.qOrient = D3DXQUATERNION(0, 0.6f, 0, 0.8f);
    arcball.BeginDrag(500, 200, Identity());
    arcball.Drag(500, 200, Identity());
    arcball.EndDrag();
    ExpectSameRotation(D3DXQUATERNION(0, 0.6f, 0, 0.8f), arcball.qOrient);
    EXPECT_FALSE(arcball.bDragging);
}

TEST(ArcBall, DragFromCentreToRimTurnsHalfWayRoundTheViewsYAxis)
{
    ArcBall arcball = Arcball800x600();
    arcball.BeginDrag(400, 300, Identity());
    arcball.Drag(760, 300, Identity());
    // 180 degrees about y: (0, +-1, 0, 0).
    ExpectSameRotation(D3DXQUATERNION(0, -1, 0, 0), arcball.qOrient);
    // Back to the press point restores the orientation of the press.
    arcball.Drag(400, 300, Identity());
    ExpectSameRotation(D3DXQUATERNION(0, 0, 0, 1), arcball.qOrient);
}

TEST(ArcBall, MovesWithoutADragChangeNothing)
{
    ArcBall arcball = Arcball800x600();
    arcball.Drag(700, 100, Identity());
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), arcball.qOrient);
    arcball.BeginDrag(400, 300, Identity());
    arcball.EndDrag();
    arcball.Drag(700, 100, Identity());
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), arcball.qOrient);
}

TEST(ArcBall, SuccessiveDragsCompose)
{
    ArcBall arcball = Arcball800x600();
    arcball.BeginDrag(400, 300, Identity());
    arcball.Drag(400 + 127, 300, Identity());
    arcball.EndDrag();
    const D3DXQUATERNION first = arcball.qOrient;
    arcball.BeginDrag(400, 300, Identity());
    arcball.Drag(400, 300 + 95, Identity());
    arcball.EndDrag();
    const D3DXQUATERNION second =
        RotationBetween(LiftToSphere(arcball, 400, 300), LiftToSphere(arcball, 400, 395));
    D3DXQUATERNION expected;
    D3DXQuaternionMultiply(&expected, &first, &second);
    ExpectSameRotation(expected, arcball.qOrient);
}

TEST(ArcBall, CirclingOutsideTheDiscTurnsAboutTheViewingDirectionByTwiceTheAngle)
{
    ArcBall arcball = Arcball800x600();
    // Both points lie beyond the rim: a quarter turn round the centre, from the right to below.
    arcball.BeginDrag(400 + 500, 300, Identity());
    arcball.Drag(400, 300 + 400, Identity());
    // The sphere points (-1, 0, 0) and (0, 1, 0): about z by twice 90 degrees.
    ExpectSameRotation(D3DXQUATERNION(0, 0, -1, 0), arcball.qOrient);
    // Moving outward along the same direction adds nothing.
    arcball.Drag(400, 300 + 900, Identity());
    ExpectSameRotation(D3DXQUATERNION(0, 0, -1, 0), arcball.qOrient);
}

TEST(ArcBall, SpherePointsAreTakenIntoTheWorldsFrame)
{
    ArcBall arcball = Arcball800x600();
    D3DXMATRIX viewToWorld;
    D3DXMatrixRotationY(&viewToWorld, D3DX_PI / 2);
    arcball.BeginDrag(400, 300, viewToWorld);
    D3DXVECTOR3 expected;
    const D3DXVECTOR3 centre(0, 0, 1);
    D3DXVec3TransformCoord(&expected, &centre, &viewToWorld);
    ExpectVector(expected, arcball.vGrab);
}

} // namespace
