// Tests of the vector, matrix and quaternion functions against values worked out by hand: the
// row-vector and left-handed conventions, the product orders, the inverse of singular matrices,
// and the arcball case of a drag from the centre of an 800 by 600 window to the rim.
#include "platform/graphics/d3dx_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kTolerance = 1e-5f;

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

struct TransformCase
{
    const char* name;
    D3DXMATRIX matrix;
    D3DXVECTOR3 in;
    D3DXVECTOR3 out;
};

D3DXMATRIX RotY(float a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationY(&m, a);
}
D3DXMATRIX RotX(float a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationX(&m, a);
}
D3DXMATRIX RotZ(float a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationZ(&m, a);
}
D3DXMATRIX Move(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}
D3DXMATRIX Scale(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixScaling(&m, x, y, z);
}

TEST(Math, TransformsFollowRowVectorsAndLeftHandedRotations)
{
    const float half = D3DX_PI / 2;
    const TransformCase cases[] = {
        {"translation adds", Move(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {"scaling multiplies", Scale(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
        // Left-handed: a quarter turn about y takes +z to +x, about x takes +y to +z, about z takes +x to +y.
        {"rotation about y", RotY(half), {0, 0, 1}, {1, 0, 0}},
        {"rotation about x", RotX(half), {0, 1, 0}, {0, 0, 1}},
        {"rotation about z", RotZ(half), {1, 0, 0}, {0, 1, 0}},
        // The leftmost factor acts first: scale, then move.
        {"product order", Scale(2, 2, 2) * Move(1, 0, 0), {1, 0, 0}, {3, 0, 0}},
        {"product order reversed", Move(1, 0, 0) * Scale(2, 2, 2), {1, 0, 0}, {4, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(Apply(c.matrix, c.in), c.out);
    }
}

TEST(Math, MultiplyMatchesTheOperatorAndMayAliasItsOutput)
{
    D3DXMATRIX a = RotY(0.3f) * Move(1, 2, 3), b = Scale(2, 1, 0.5f);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &a, &b);
    EXPECT_EQ(product, a * b);
    D3DXMatrixMultiply(&a, &a, &b);
    EXPECT_EQ(a, product);
}

TEST(Math, Vec3TransformKeepsTheFourthComponent)
{
    D3DXMATRIX m(1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 3);
    const D3DXVECTOR3 v(1, 2, 3);
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &v, &m);
    EXPECT_FLOAT_EQ(out.x, 6);
    EXPECT_FLOAT_EQ(out.y, 8);
    EXPECT_FLOAT_EQ(out.z, 10);
    EXPECT_FLOAT_EQ(out.w, 5); // 1 * 2 + 3, not divided away
    D3DXVECTOR3 normal;
    D3DXVec3TransformNormal(&normal, &v, &m);
    ExpectNear(normal, {1, 2, 3});
}

TEST(Math, InverseUndoesAMatrixAndRefusesASingularOne)
{
    const D3DXMATRIX m = RotY(0.7f) * Scale(2, 3, 4) * Move(1, -2, 5);
    D3DXMATRIX inverse;
    float determinant = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
    EXPECT_NEAR(determinant, 24.0f, 1e-4f);
    ExpectNear(Apply(m * inverse, {3, 4, 5}), {3, 4, 5});

    D3DXMATRIX untouched = Move(9, 9, 9);
    const D3DXMATRIX flat = Scale(1, 0, 1);
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &flat), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_EQ(untouched, Move(9, 9, 9));
}

TEST(Math, PerspectiveMapsNearToZeroAndFarToOne)
{
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 4, 4.0f / 3.0f, 0.1f, 1000.0f);
    EXPECT_NEAR(Apply(p, {0, 0, 0.1f}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(Apply(p, {0, 0, 1000.0f}).z, 1.0f, 1e-5f);
    // The top of the field of view at distance 1 lands on y = 1.
    EXPECT_NEAR(Apply(p, {0, std::tan(D3DX_PI / 8), 1.0f}).y, 1.0f, 1e-5f);
    EXPECT_NEAR(Apply(p, {std::tan(D3DX_PI / 8) * 4.0f / 3.0f, 0, 1.0f}).x, 1.0f, 1e-5f);
}

TEST(Math, LookAtPutsTheTargetStraightAhead)
{
    const D3DXVECTOR3 eye(0, 2.4f, -5), at(0, 1, -3), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectNear(Apply(view, eye), {0, 0, 0});
    const D3DXVECTOR3 seen = Apply(view, at);
    EXPECT_NEAR(seen.x, 0, kTolerance);
    EXPECT_NEAR(seen.y, 0, kTolerance);
    EXPECT_NEAR(seen.z, std::sqrt(1.4f * 1.4f + 4.0f), kTolerance);
    // +x of the world stays to the right for a camera looking along +z.
    const D3DXVECTOR3 eye2(0, 0, 0), at2(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye2, &at2, &up);
    ExpectNear(Apply(view, {1, 0, 0}), {1, 0, 0});
}

TEST(Math, QuaternionRotationMatchesTheMatrixRotation)
{
    const D3DXVECTOR3 axis(0, 1, 0);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &axis, 0.9f);
    D3DXMATRIX fromQuaternion;
    D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
    const D3DXMATRIX expected = RotY(0.9f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(fromQuaternion.m[r][c], expected.m[r][c], kTolerance);
}

TEST(Math, QuaternionMultiplyAppliesTheFirstRotationFirst)
{
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXQUATERNION qx, qy, product;
    D3DXQuaternionRotationAxis(&qx, &x, D3DX_PI / 2);
    D3DXQuaternionRotationAxis(&qy, &y, D3DX_PI / 2);
    D3DXQuaternionMultiply(&product, &qx, &qy);
    D3DXMATRIX fromProduct;
    D3DXMatrixRotationQuaternion(&fromProduct, &product);
    // The same as the matrix product RotX * RotY: x first, then y.
    ExpectNear(Apply(fromProduct, {0, 1, 0}), Apply(RotX(D3DX_PI / 2) * RotY(D3DX_PI / 2), {0, 1, 0}));
    ExpectNear(Apply(fromProduct, {0, 1, 0}), {1, 0, 0});
    // The written-out product of the arcball: x = q.w*d.x + q.x*d.w + q.y*d.z - q.z*d.y with d the first.
    const D3DXQUATERNION d(0.1f, 0.2f, 0.3f, 0.9f), q(0.4f, -0.5f, 0.6f, 0.7f);
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, &d, &q);
    EXPECT_FLOAT_EQ(r.x, q.w * d.x + q.x * d.w + q.y * d.z - q.z * d.y);
    EXPECT_FLOAT_EQ(r.y, q.w * d.y - q.x * d.z + q.y * d.w + q.z * d.x);
    EXPECT_FLOAT_EQ(r.z, q.w * d.z + q.x * d.y - q.y * d.x + q.z * d.w);
    EXPECT_FLOAT_EQ(r.w, q.w * d.w - q.x * d.x - q.y * d.y - q.z * d.z);
}

// A drag from the centre of an 800 by 600 window to 360 pixels right of it, with a sphere of 0.9:
// the points lift to (0, 0, 1) and (-1, 0, 0); the rotation between them is 180 degrees about y.
TEST(Math, ArcballDragFromCentreToRimTurnsHalfAroundY)
{
    const D3DXVECTOR3 from(0, 0, 1), to(-1, 0, 0);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &from, &to);
    const D3DXQUATERNION drag(axis.x, axis.y, axis.z, D3DXVec3Dot(&from, &to));
    D3DXQUATERNION start, orient;
    D3DXQuaternionIdentity(&start);
    D3DXQuaternionMultiply(&orient, &start, &drag);
    EXPECT_NEAR(orient.x, 0, kTolerance);
    EXPECT_NEAR(std::fabs(orient.y), 1, kTolerance);
    EXPECT_NEAR(orient.z, 0, kTolerance);
    EXPECT_NEAR(orient.w, 0, kTolerance);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &orient);
    ExpectNear(Apply(m, {0, 0, 1}), {0, 0, -1});
    ExpectNear(Apply(m, {1, 0, 0}), {-1, 0, 0});
    ExpectNear(Apply(m, {0, 1, 0}), {0, 1, 0});
}

TEST(Math, NormalisingZeroGivesZero)
{
    const D3DXVECTOR3 zero(0, 0, 0);
    D3DXVECTOR3 out(5, 5, 5);
    D3DXVec3Normalize(&out, &zero);
    ExpectNear(out, {0, 0, 0});
    const D3DXVECTOR3 v(3, 0, 4);
    D3DXVec3Normalize(&out, &v);
    ExpectNear(out, {0.6f, 0, 0.8f});
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5.0f);
}

} // namespace
