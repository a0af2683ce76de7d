// Tests of the model-viewer camera: the set-view radius, wheel notches summed until the next frame
// move, each notch moving the eye a tenth of the radius, the clamp at the radius limits, the zoom
// mask, and Home returning to the set-view points.
#include "platform/framework/camera.h"

#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{

// The tests drive the camera as a program would: messages go in through HandleMessages, and
// FrameMove then applies what has gathered since the last frame. Because of that order, a radius
// or eye position is checked after a FrameMove and not straight after the message. The points
// below lie about 2.44 apart, while the program's set-up asks for a radius of 5, so the first
// frame has to move the eye back along the same line.
const D3DXVECTOR3 kEye(0.0f, 2.4f, -5.0f);
const D3DXVECTOR3 kLookAt(0.0f, 1.0f, -3.0f);

// Sends one wheel message. The delta travels in the high word of wParam, so -120 arrives as a
// 16-bit value that has to be read as signed; 120 is one notch.
LRESULT Wheel(CModelViewerCamera& camera, int delta)
{
    return camera.HandleMessages(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(100, 100));
}

FLOAT EyeDistance(const CModelViewerCamera& camera)
{
    D3DXVECTOR3 d = *camera.GetEyePt() - *camera.GetLookAtPt();
    return D3DXVec3Length(&d);
}

// The camera as the program sets it up: radius 5 within [1, FLT_MAX], zoom on the wheel only.
CModelViewerCamera ProgramCamera()
{
    CModelViewerCamera camera;
    camera.SetViewParams(&kEye, &kLookAt);
    camera.SetButtonMasks(0, MOUSE_WHEEL, 0);
    // Must come after SetViewParams, which sets the radius to the distance between the two points
    // and would replace the 5.
    camera.SetRadius(5.0f, 1.0f, FLT_MAX);
    camera.SetChangedSinceLastFrameMove(true);
    return camera;
}

TEST(ModelViewerCamera, SetViewMakesTheRadiusTheEyeToLookAtDistance)
{
    CModelViewerCamera camera;
    camera.SetViewParams(&kEye, &kLookAt);
    // The points differ by 1.4 in y and 2 in z, which gives the squares 1.96 and 4.
    EXPECT_FLOAT_EQ(std::sqrt(1.96f + 4.0f), camera.GetRadius());
    D3DXMATRIX expected;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&expected, &kEye, &kLookAt, &up);
    EXPECT_EQ(expected, *camera.GetViewMatrix());
}

TEST(ModelViewerCamera, FirstFrameMovePlacesTheEyeAtTheSetRadiusAlongTheViewDirection)
{
    CModelViewerCamera camera = ProgramCamera();
    camera.FrameMove(0.016f);
    EXPECT_FALSE(camera.GetChangedSinceLastFrameMove());
    EXPECT_NEAR(5.0f, EyeDistance(camera), 1e-5f);
    D3DXVECTOR3 toEye = *camera.GetEyePt() - kLookAt;
    D3DXVECTOR3 setView = kEye - kLookAt;
    D3DXVec3Normalize(&toEye, &toEye);
    D3DXVec3Normalize(&setView, &setView);
    // The dot product of two unit vectors is 1 when they point the same way, so the eye may have
    // moved along its line but not off it.
    EXPECT_NEAR(1.0f, D3DXVec3Dot(&toEye, &setView), 1e-6f);
    D3DXVECTOR3 lookAtInView;
    D3DXVec3TransformCoord(&lookAtInView, &kLookAt, camera.GetViewMatrix());
    // In left-handed view space the look-at point lies straight ahead, at a positive z equal to
    // the radius.
    EXPECT_NEAR(5.0f, lookAtInView.z, 1e-5f);
}

struct ZoomCase
{
    const char* name;
    // An empty inner list is a frame that passes without wheel input.
    std::vector<std::vector<int>> framesOfNotches; // wheel deltas per frame
    FLOAT radius;
};

class CameraZoomTest : public testing::TestWithParam<ZoomCase>
{
};

TEST_P(CameraZoomTest, WheelChangesTheRadiusByATenthPerNotchWithinTheLimits)
{
    CModelViewerCamera camera = ProgramCamera();
    // Settles the eye at radius 5 first, so that the notches start from a placed camera.
    camera.FrameMove(0.016f);
    for (const auto& frame : GetParam().framesOfNotches)
    {
        for (int delta : frame)
            EXPECT_EQ(FALSE, Wheel(camera, delta));
        camera.FrameMove(0.016f);
    }
    EXPECT_FLOAT_EQ(GetParam().radius, camera.GetRadius());
    EXPECT_NEAR(GetParam().radius, EyeDistance(camera), 1e-4f);
}

// A frame takes a tenth of the radius it began with for each notch. Two notches in two frames give
// 5, 4.5, 4.05, but in one frame 5 - 2 * 0.5 = 4. Nine notches would give 0.5 and are held at 1.
// The excess of a clamped frame is not carried over: after 2400, one notch out goes from 1 to 1.1.
INSTANTIATE_TEST_SUITE_P(
    Notches, CameraZoomTest,
    testing::Values(ZoomCase{"OneNotchIn", {{120}}, 4.5f}, ZoomCase{"OneNotchOut", {{-120}}, 5.5f},
                    ZoomCase{"TwoFramesCompound", {{120}, {120}}, 4.05f},
                    ZoomCase{"NotchesInOneFrameAreSummed", {{120, 120}}, 4.0f},
                    ZoomCase{"InAndOutCancel", {{120, -120}}, 5.0f}, ZoomCase{"ClampedAtOne", {{1080}}, 1.0f},
                    ZoomCase{"FarBeyondTheMinimumStaysAtOne", {{1200}, {1200}, {120}}, 1.0f},
                    ZoomCase{"OutAgainAfterTheClamp", {{2400}, {-120}}, 1.1f},
                    ZoomCase{"NoInputKeepsTheRadius", {{}, {}}, 5.0f}),
    [](const testing::TestParamInfo<ZoomCase>& caseInfo) { return caseInfo.param.name; });

TEST(ModelViewerCamera, StepsOfOneNotchStopAtTheMinimumRadius)
{
    CModelViewerCamera camera = ProgramCamera();
    FLOAT previous = 5.0f;
    // Forty frames are more than enough: 5 * 0.9^15 is about 1.03, so the sixteenth notch reaches
    // the limit and the others must stay there.
    for (int frame = 0; frame < 40; ++frame)
    {
        Wheel(camera, 120);
        camera.FrameMove(0.016f);
        // Worked out from the camera's last radius and not from 5, so rounding does not build up
        // over the frames.
        const FLOAT expected = std::max(1.0f, previous - 120.0f * previous * 0.1f / 120.0f);
        ASSERT_FLOAT_EQ(expected, camera.GetRadius()) << "frame " << frame;
        previous = camera.GetRadius();
    }
    EXPECT_EQ(1.0f, camera.GetRadius());
}

TEST(ModelViewerCamera, MaximumRadiusLimitsZoomingOut)
{
    CModelViewerCamera camera = ProgramCamera();
    // One notch out would give 5.5, which the new maximum cuts to 5.2.
    camera.SetRadius(5.0f, 1.0f, 5.2f);
    Wheel(camera, -120);
    camera.FrameMove(0.016f);
    EXPECT_FLOAT_EQ(5.2f, camera.GetRadius());
}

TEST(ModelViewerCamera, WheelIsIgnoredWithoutTheWheelInTheZoomMask)
{
    CModelViewerCamera camera = ProgramCamera();
    camera.SetButtonMasks(0, 0, 0);
    Wheel(camera, 120);
    camera.FrameMove(0.016f);
    EXPECT_FLOAT_EQ(5.0f, camera.GetRadius());
}

TEST(ModelViewerCamera, HoldingHomeReturnsToTheStartView)
{
    CModelViewerCamera camera = ProgramCamera();
    camera.FrameMove(0.016f);
    Wheel(camera, 240);
    camera.FrameMove(0.016f);
    ASSERT_FLOAT_EQ(4.0f, camera.GetRadius());

    D3DXVECTOR3 forward = kLookAt - kEye;
    D3DXVec3Normalize(&forward, &forward);
    // Not kEye: the start view uses the default radius of 5 along the same direction.
    const D3DXVECTOR3 startEye = kLookAt - forward * 5.0f;
    camera.HandleMessages(nullptr, WM_KEYDOWN, VK_HOME, 0);
    // A notch turned while Home is down is dropped: the radius below is 5, not 4.5.
    Wheel(camera, 120);
    camera.FrameMove(0.016f);
    EXPECT_FLOAT_EQ(5.0f, camera.GetRadius()) << "the default radius the program gives the start";
    EXPECT_EQ(kLookAt, *camera.GetLookAtPt());
    const D3DXVECTOR3 gap = *camera.GetEyePt() - startEye;
    EXPECT_NEAR(0.0f, D3DXVec3Length(&gap), 1e-5f);

    camera.HandleMessages(nullptr, WM_KEYUP, VK_HOME, 0);
    Wheel(camera, 120);
    camera.FrameMove(0.016f);
    // One notch from 5. Had the notch turned during Home been kept, the radius would be 4.
    EXPECT_NEAR(5.0f * 0.9f, camera.GetRadius(), 1e-5f);
}

TEST(ModelViewerCamera, ATapOnHomeBetweenTwoFramesReturnsExactlyToTheStartView)
{
    CModelViewerCamera camera = ProgramCamera();
    camera.FrameMove(0.016f);
    // A copy, because the matrix behind the pointer changes with later frames.
    const D3DXMATRIX start = *camera.GetViewMatrix();
    Wheel(camera, 360);
    camera.FrameMove(0.016f);
    ASSERT_NE(start, *camera.GetViewMatrix());
    // Both messages arrive before the frame, so the key is already up when FrameMove runs and the
    // press has to be remembered until then.
    camera.HandleMessages(nullptr, WM_KEYDOWN, VK_HOME, 0);
    camera.HandleMessages(nullptr, WM_KEYUP, VK_HOME, 0);
    camera.FrameMove(0.016f);
    EXPECT_EQ(start, *camera.GetViewMatrix());
    camera.FrameMove(0.016f);
    EXPECT_EQ(start, *camera.GetViewMatrix()) << "the tap is not replayed";
}

TEST(ModelViewerCamera, ProjectionIsTheLeftHandedPerspective)
{
    CModelViewerCamera camera;
    camera.SetProjParams(0.7853982f, 800.0f / 600.0f, 0.1f, 1000.0f);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, 0.7853982f, 800.0f / 600.0f, 0.1f, 1000.0f);
    EXPECT_EQ(expected, *camera.GetProjMatrix());
    EXPECT_FLOAT_EQ(0.1f, camera.GetNearClip());
    EXPECT_FLOAT_EQ(1000.0f, camera.GetFarClip());
}

} // namespace
