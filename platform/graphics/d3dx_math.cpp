// This file contains the vector, matrix and quaternion functions of d3dx_math.h. Row vectors,
// left-handed rotations, the leftmost factor of a product acting first. Results are computed into
// locals before they are stored, so outputs may alias inputs. Nothing here allocates or fails.
#include "platform/graphics/d3dx_math.h"

#include <cmath>

// ===================================================================== operators

D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

// The factor arrives by value, so scaling a vector by one of its own components, as in v *= v.x,
// uses the starting value for x, y and z alike.
D3DXVECTOR3& D3DXVECTOR3::operator*=(FLOAT f)
{
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

// Divides each component directly and does not test f. A zero divisor therefore follows float
// rules: non-zero components become infinite and zero ones become NaN.
D3DXVECTOR3& D3DXVECTOR3::operator/=(FLOAT f)
{
    x /= f;
    y /= f;
    z /= f;
    return *this;
}

// The result rotates by this quaternion first and then by q, the same order as the matrix product.
D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    D3DXQUATERNION out;
    D3DXQuaternionMultiply(&out, this, &q);
    return out;
}

// Reads 16 consecutive floats, row by row, so values must point to at least that many. Index 6,
// for example, lands in m[6 / 4][6 % 4], which is m[1][2].
D3DXMATRIX::D3DXMATRIX(const FLOAT* values) : m{}
{
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = values[i];
}

D3DXMATRIX::D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                       FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44)
    : m{{f11, f12, f13, f14}, {f21, f22, f23, f24}, {f31, f32, f33, f34}, {f41, f42, f43, f44}}
{
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const
{
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &b);
    return out;
}

// The matrix is both the left factor and the destination. This works, even for a *= a, because
// D3DXMatrixMultiply finishes the product in a local before storing it.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b)
{
    D3DXMatrixMultiply(this, this, &b);
    return *this;
}

// Exact comparison with no tolerance. A NaN anywhere makes the matrices unequal, even when a
// matrix is compared with itself, while 0 and -0 count as equal.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != b.m[r][c])
                return false;
    return true;
}

// ===================================================================== vectors

FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* pV)
{
    return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z;
}

FLOAT D3DXVec3Length(const D3DXVECTOR3* pV)
{
    return std::sqrt(D3DXVec3LengthSq(pV));
}

FLOAT D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// The order of the inputs sets the sign: X cross Y gives +Z, and swapping them gives -Z. Parallel
// or zero inputs give the zero vector, which D3DXMatrixLookAtLH has to reckon with.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2)
{
    const D3DXVECTOR3 r(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                        pV1->x * pV2->y - pV1->y * pV2->x);
    *pOut = r;
    return pOut;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV)
{
    const FLOAT length = D3DXVec3Length(pV);
    // A zero length would turn the division into NaN, so the result is the zero vector instead.
    // Callers that need a unit vector must check for this case themselves.
    if (length == 0.0f)
        *pOut = D3DXVECTOR3(0, 0, 0);
    else
        *pOut = D3DXVECTOR3(pV->x / length, pV->y / length, pV->z / length);
    return pOut;
}

// Each output component is the dot product of the vector with one column of the matrix. The fourth
// row is weighted by v.w, so w decides how much of the translation applies.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM)
{
    const D3DXVECTOR4 v = *pV;
    const D3DXMATRIX& m = *pM;
    *pOut = D3DXVECTOR4(v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41,
                        v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
                        v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43,
                        v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44);
    return pOut;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // With w = 1 the point picks up the translation in the fourth row. The result keeps its w,
    // undivided, for callers that need homogeneous coordinates.
    const D3DXVECTOR4 v(pV->x, pV->y, pV->z, 1.0f);
    return D3DXVec4Transform(pOut, &v, pM);
}

// Transforms a point and projects it back to w = 1. For an affine matrix w is 1 and the division
// changes nothing; for a perspective matrix w is the view depth, so (4, 2, 8) with w = 2 becomes
// (2, 1, 4). The matrix must give the point a non-zero w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, pV, pM);
    *pOut = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    // With w = 0 the translation row drops out, so directions turn and scale but do not move. The
    // result is not renormalised. For surface normals under uneven scaling, the caller should pass
    // the inverse transpose.
    const D3DXVECTOR4 v(pV->x, pV->y, pV->z, 0.0f);
    D3DXVECTOR4 r;
    D3DXVec4Transform(&r, &v, pM);
    *pOut = D3DXVECTOR3(r.x, r.y, r.z);
    return pOut;
}

// ===================================================================== matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return pOut;
}

// Uses the exact comparison of operator==, so a product that differs from the identity by rounding
// alone gives FALSE.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* pM)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return *pM == identity ? TRUE : FALSE;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    // The product is built aside because every row of the result needs all of pM2. Writing
    // straight to pOut would spoil later rows when pOut is one of the factors.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] +
                        pM1->m[i][2] * pM2->m[2][j] + pM1->m[i][3] * pM2->m[3][j];
    *pOut = r;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    // An in-place transpose would overwrite m[0][1] before it is read for m[1][0], hence the
    // separate matrix. For a pure rotation the transpose is also the inverse, and far cheaper than
    // D3DXMatrixInverse.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = pM->m[j][i];
    *pOut = r;
    return pOut;
}

namespace
{

// Cofactor expansion of the 4x4 matrix; the adjugate is written to adj (transposed cofactors).
FLOAT Adjugate(const D3DXMATRIX& a, D3DXMATRIX* adj)
{
    // Views the matrix as 16 floats in row order, so m[4 * row + column] is an element: m[6] is
    // row 1, column 2, counting from zero. inv uses the same layout.
    const FLOAT* m = &a.m[0][0];
    FLOAT inv[16];
    // Each entry is a signed 3x3 determinant, formed by leaving out one row and one column. For a
    // diagonal matrix (2, 3, 4, 1), inv[0] is m[5] * m[10] * m[15] = 12.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    if (adj)
        *adj = D3DXMATRIX(inv);
    // The determinant is the first row of the matrix times the first column of the adjugate, which
    // is why inv[0], inv[4], inv[8] and inv[12] appear. The diagonal (2, 3, 4, 1) gives 2 * 12 =
    // 24.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

} // namespace

FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* pM)
{
    return Adjugate(*pM, nullptr);
}

// Divides the adjugate by the determinant. On failure it returns null and leaves pOut as it was,
// so callers must check the result before using the output.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM)
{
    D3DXMATRIX adj;
    const FLOAT det = Adjugate(*pM, &adj);
    // Stored before the singularity test, so the caller gets the determinant even when the
    // inversion fails.
    if (pDeterminant)
        *pDeterminant = det;
    // Rejects exact zero and overflowed or NaN determinants. There is no tolerance, so a nearly
    // singular matrix still goes through and yields very large elements.
    if (det == 0.0f || !std::isfinite(det))
        return nullptr;
    // Continuing the diagonal example, 12 * (1 / 24) gives 0.5, the reciprocal of the first
    // element 2.
    const FLOAT scale = 1.0f / det;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            adj.m[i][j] *= scale;
    *pOut = adj;
    return pOut;
}

// The offset sits in the fourth row, where D3DXVec3Transform reaches it through w = 1.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z)
{
    *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz)
{
    *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return pOut;
}

// Angles are in radians. A quarter turn takes +Y to +Z here, +Z to +X in D3DXMatrixRotationY and
// +X to +Y in D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT angle)
{
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT angle)
{
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT angle)
{
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT angle)
{
    D3DXVECTOR3 a;
    // The formula below holds for a unit axis, so any non-zero length is accepted and normalised
    // here. With axis (0, 0, 1) the matrix reduces to that of D3DXMatrixRotationZ.
    D3DXVec3Normalize(&a, pV);
    const FLOAT c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    *pOut = D3DXMATRIX(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y, 0, //
                       t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x, 0, //
                       t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c, 0, //
                       0, 0, 0, 1);
    return pOut;
}

// Applies roll about Z, then pitch about X, then yaw about Y. The product order matters, since
// these rotations do not commute.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    D3DXMATRIX z, x, y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    *pOut = z * x * y;
    return pOut;
}

// Expects a unit quaternion and does not normalise it. Every term is a product of two components,
// so q and -q give the same matrix.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ)
{
    const FLOAT x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    *pOut = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0, //
                       2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0, //
                       2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0, //
                       0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    // The view direction becomes +Z. With eye (0, 0, -5), target at the origin and up +Y, the axes
    // come out as X, Y and Z, and the last row holds z = 5: the target lies five units ahead.
    D3DXVECTOR3 zaxis = *pAt - *pEye;
    D3DXVec3Normalize(&zaxis, &zaxis);
    D3DXVECTOR3 xaxis;
    // The up vector need not be perpendicular to the view direction, but must not be parallel to
    // it: the cross product would be zero and the matrix would lose its X and Y axes.
    D3DXVec3Cross(&xaxis, pUp, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    D3DXVECTOR3 yaxis;
    // Needs no normalising, because zaxis and xaxis are already perpendicular unit vectors.
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    *pOut = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0, //
                       xaxis.y, yaxis.y, zaxis.y, 0, //
                       xaxis.z, yaxis.z, zaxis.z, 0, //
                       -D3DXVec3Dot(&xaxis, pEye), -D3DXVec3Dot(&yaxis, pEye), -D3DXVec3Dot(&zaxis, pEye), 1);
    return pOut;
}

// Copies view z into w and maps depth to 0 at zn and 1 at zf after the division by w. With zn = 1
// and zf = 101, the terms are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1. zn
// and zf must differ.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf)
{
    // fovy is the full vertical angle in radians. A right angle gives a yScale of 1, and an aspect
    // (width over height) of 2 then gives an xScale of 0.5.
    const FLOAT yScale = 1.0f / std::tan(fovy / 2.0f);
    const FLOAT xScale = yScale / aspect;
    *pOut =
        D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
    return pOut;
}

// Depth is linear and w stays 1. With zn = 1 and zf = 5, z maps to 0.25 * z - 0.25, again running
// from 0 to 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return pOut;
}

// Maps l to -1 and r to 1, and likewise b and t. Passing b = 600 and t = 0 makes y grow downwards:
// y = 0 lands at 1 and y = 600 at -1. Opposite edges must differ.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf)
{
    *pOut = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, //
                       (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return pOut;
}

// ===================================================================== quaternions

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut)
{
    *pOut = D3DXQUATERNION(0, 0, 0, 1);
    return pOut;
}

BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* pQ)
{
    return (pQ->x == 0 && pQ->y == 0 && pQ->z == 0 && pQ->w == 1) ? TRUE : FALSE;
}

FLOAT D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2)
{
    return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

FLOAT D3DXQuaternionLength(const D3DXQUATERNION* pQ)
{
    return std::sqrt(D3DXQuaternionDot(pQ, pQ));
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const FLOAT length = D3DXQuaternionLength(pQ);
    // A zero quaternion stays zero rather than becoming the identity, so the result has unit
    // length just for non-zero input.
    if (length == 0.0f)
        *pOut = D3DXQUATERNION(0, 0, 0, 0);
    else
        *pOut = D3DXQUATERNION(pQ->x / length, pQ->y / length, pQ->z / length, pQ->w / length);
    return pOut;
}

// For a unit quaternion this is the inverse rotation. Other lengths would also need division by
// the squared length.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
    return pOut;
}

// Computes the Hamilton product pQ2 * pQ1, so pQ1 acts first. Converting the result with
// D3DXQuaternionRotationMatrix's counterpart D3DXMatrixRotationQuaternion matches multiplying the
// matrix of pQ1 by that of pQ2.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2)
{
    const D3DXQUATERNION d = *pQ1, q = *pQ2;
    *pOut = D3DXQUATERNION(q.w * d.x + q.x * d.w + q.y * d.z - q.z * d.y, //
                           q.w * d.y - q.x * d.z + q.y * d.w + q.z * d.x, //
                           q.w * d.z + q.x * d.y - q.y * d.x + q.z * d.w, //
                           q.w * d.w - q.x * d.x - q.y * d.y - q.z * d.z);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT angle)
{
    D3DXVECTOR3 a;
    D3DXVec3Normalize(&a, pV);
    // Half the angle goes in because the components enter the rotation in pairs. A quarter turn
    // about Z gives about (0, 0, 0.707, 0.707), which D3DXMatrixRotationQuaternion turns into the
    // matrix of D3DXMatrixRotationZ.
    const FLOAT s = std::sin(angle / 2.0f);
    *pOut = D3DXQUATERNION(a.x * s, a.y * s, a.z * s, std::cos(angle / 2.0f));
    return pOut;
}

// Expects a pure rotation in the upper 3x3 part; scaling would distort the result. Each branch
// finds one component from the diagonal and derives the others by dividing by s, four times that
// component.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM)
{
    const D3DXMATRIX& m = *pM;
    const FLOAT trace = m._11 + m._22 + m._33;
    D3DXQUATERNION q;
    // For a rotation the trace is 4 * w * w - 1, so a positive one means w is large enough to
    // divide by. The identity has trace 3, giving s = 4 and w = 1.
    if (trace > 0.0f)
    {
        const FLOAT s = std::sqrt(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
    }
    else if (m._11 > m._22 && m._11 > m._33)
    {
        const FLOAT s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
    }
    else if (m._22 > m._33)
    {
        const FLOAT s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;
        q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
    }
    else
    {
        const FLOAT s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;
        q = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
    }
    *pOut = q;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    // Going through the matrix keeps the order of roll, pitch and yaw in one place. The sign may
    // differ from a half-angle formula: a yaw of 270 degrees gives y = -0.707 and w = 0.707 rather
    // than the negated pair, which is the same rotation.
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
    return D3DXQuaternionRotationMatrix(pOut, &m);
}
