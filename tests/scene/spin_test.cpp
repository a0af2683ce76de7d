// Tests of the ring's spin and places: where each mesh stands, how a spin is played in half a
// second whatever the frame times, and that it ends exactly at the new front object's places.
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/frame_callbacks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr float kTwoPi = 6.2831855f;

// The place of mesh i on the ring: where its model's centre goes.
D3DXVECTOR3 Place(int i)
{
    const D3DXMATRIX world = RingWorldMatrix(i);
    return {world._41, world._42, world._43};
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Spin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A ring of five models without normalisers' offsets or turns of their own.
        g_nMeshes = g_nObjects = 5;
        g_nCurrent = 1;
        for (int i = 0; i < 5; ++i)
        {
            g_ChainRefs[i] = 100 + i;
            g_ObjectArcBalls.try_emplace(100 + i);
        }
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        g_ChainNormalizers.assign(5, identity);
        g_mSpin = identity;
        g_fSpinLeft = 0.0f;
        g_fSpinStep = 0.0f;
    }
    void TearDown() override
    {
        g_ChainNormalizers.clear();
        ForgetAllObjects();
        g_nMeshes = g_nObjects = 0;
        g_fRingRadius = 3.0f;
        g_nCurrent = 0;
        D3DXMatrixIdentity(&g_mSpin);
        g_fSpinLeft = 0.0f;
    }

    // What the turn to the right neighbour does before the first frame.
    void StartTurnToTheRight()
    {
        const float x = -kTwoPi / static_cast<float>(g_nMeshes);
        g_fSpinLeft = x;
        g_fSpinStep = x;
        D3DXMatrixRotationY(&g_mSpin, -x);
        g_nCurrent = (g_nCurrent + 1) % g_nMeshes;
    }
};

TEST_F(Spin, FrontMeshStandsNearestTheCameraAndNeighboursAtOneStepEitherSide)
{
    ExpectNear({0, 0, -3}, Place(1));
    const float a = kTwoPi / 5;
    // RotationY turns +z towards +x: the point (0, 0, -3) goes to (-3 sin a, 0, -3 cos a).
    ExpectNear({-3 * std::sin(a), 0, -3 * std::cos(a)}, Place(2));
    ExpectNear({3 * std::sin(a), 0, -3 * std::cos(a)}, Place(0));
}

TEST_F(Spin, TurnLeavesTheRingInPlaceAtFirstThenEndsAtTheNewPlacesInHalfASecond)
{
    D3DXVECTOR3 before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = Place(i);
    StartTurnToTheRight();
    for (int i = 0; i < 5; ++i)
        ExpectNear(before[i], Place(i));

    for (int frame = 0; frame < 4; ++frame)
        OnFrameAdvance(0.0, 0.1f, nullptr);
    EXPECT_NE(0.0f, g_fSpinLeft) << "the spin ended before half a second";
    OnFrameAdvance(0.0, 0.1f, nullptr);
    OnFrameAdvance(0.0, 0.1f, nullptr);
    EXPECT_EQ(0.0f, g_fSpinLeft);
    ExpectNear({0, 0, -3}, Place(2));
    ExpectNear(before[1], Place(2));
}

TEST_F(Spin, OneLongFrameCompletesTheSpinAtOnce)
{
    StartTurnToTheRight();
    OnFrameAdvance(0.0, 0.75f, nullptr);
    EXPECT_EQ(0.0f, g_fSpinLeft);
    ExpectNear({0, 0, -3}, Place(2));
}

TEST_F(Spin, IdleFramesChangeNothing)
{
    g_fSpinStep = 1.0f; // the last spin's angle stays, but no spin runs
    OnFrameAdvance(0.0, 0.25f, nullptr);
    EXPECT_EQ(0.0f, g_fSpinLeft);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&g_mSpin));
}

TEST_F(Spin, EachMeshTurnsByItsOwnArcball)
{
    EntryArcBall(2)->qOrient = D3DXQUATERNION(0, 1, 0, 0); // half a turn about y
    const D3DXMATRIX world = RingWorldMatrix(2);
    const D3DXMATRIX front = RingWorldMatrix(1);
    // The model's own x axis is reversed by its arcball; the front mesh keeps its own.
    D3DXVECTOR3 axis(1, 0, 0), turned, plain;
    D3DXVec3TransformNormal(&turned, &axis, &world);
    D3DXVec3TransformNormal(&plain, &axis, &front);
    const float a = kTwoPi / 5;
    ExpectNear({-std::cos(a), 0, std::sin(a)}, turned);
    ExpectNear({1, 0, 0}, plain);
}

TEST_F(Spin, AGrownRingKeepsItsFrontObjectInPlaceAndItsNeighboursApart)
{
    g_nMeshes = g_nObjects = 26;
    g_fRingRadius = 6.0f; // twice the radius for twice the 13 objects that fit at 3
    g_nCurrent = 0;
    ExpectNear({0, 0, -3}, Place(0));
    const D3DXVECTOR3 neighbour = Place(1);
    const D3DXVECTOR3 gap = neighbour - D3DXVECTOR3(0, 0, -3);
    EXPECT_NEAR(2.0f * 6.0f * std::sin(kTwoPi / 52.0f), D3DXVec3Length(&gap), 1e-3f);
    // At least the gap between neighbours of 13 objects on the ring of radius 3.
    EXPECT_GE(D3DXVec3Length(&gap), 2.0f * 3.0f * std::sin(kTwoPi / 26.0f));
}

} // namespace
