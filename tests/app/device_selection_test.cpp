// Tests of the device-selection callbacks: which combinations are acceptable, and that every
// device, also after a switch to full screen and back, presents immediately with hardware vertex
// processing, while the reference-device warning appears for the first device only.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "app/device_selection.h"

#include "tests/support/book_test_support.h"

#include "platform/framework/app_framework.h"

#include <gtest/gtest.h>

using namespace apptest;

namespace
{

class DeviceSelectionTest : public ::testing::Test
{
protected:
    // The sample media has to be in the program folder before a test starts its session, so it is
    // written here.
    void SetUp() override { WriteSampleMedia(documents.programFolder()); }

    // Declared before the viewer and so destroyed after it: the folders outlast the session that
    // uses them.
    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

// Reads the settings of the device in use at the moment of the call, so it has to be called again
// after each switch.
void ExpectHardwareAndImmediate()
{
    const DXUTDeviceSettings settings = DXUTGetDeviceSettings();
    EXPECT_EQ(D3DCREATE_HARDWARE_VERTEXPROCESSING, settings.d3d9.BehaviorFlags);
    EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, settings.d3d9.pp.PresentationInterval);
    EXPECT_TRUE(DXUTIsPresentIntervalImmediate());
}

} // namespace

TEST_F(DeviceSelectionTest, AcceptsBlendableBackBuffersOnPixelShaderOnePointOneOrLater)
{
    ASSERT_EQ(S_OK, viewer.Start());
    D3DCAPS9 caps{};
    ASSERT_EQ(D3D_OK, DXUTGetD3D9Object()->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    struct Case
    {
        D3DFORMAT backBuffer;
        DWORD pixelShader;
        bool windowed;
        bool accepted;
    };
    // Version 1.1 is the lowest accepted and 1.0 the nearest one refused. The last case keeps the
    // device's own shader version, so that only its format can be the reason for the refusal.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, caps.PixelShaderVersion, true, true},
        {D3DFMT_A8R8G8B8, D3DPS_VERSION(1, 1), false, true},
        {D3DFMT_X8R8G8B8, D3DPS_VERSION(1, 0), true, false},
        {D3DFMT_DXT1, caps.PixelShaderVersion, true, false}, // no blending after the pixel shader
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that a lowered shader version does not carry over to the
        // next.
        D3DCAPS9 asked = caps;
        asked.PixelShaderVersion = c.pixelShader;
        EXPECT_EQ(c.accepted, OnCheckDevice(&asked, D3DFMT_X8R8G8B8, c.backBuffer, c.windowed, nullptr))
            << c.backBuffer << " " << std::hex << c.pixelShader;
    }
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(DeviceSelectionTest, EveryDeviceIsHardwareProcessedAndImmediateAndTheReferenceWarningComesOnce)
{
    ASSERT_EQ(S_OK, viewer.Start(u"-width:640 -height:480 -forceref"));
    ExpectHardwareAndImmediate();
    // Counted before the first switch, so the warning is known to belong to the first device.
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING | MB_OK), viewer.boxes[0].type);

    ASSERT_EQ(S_OK, DXUTToggleFullScreen());
    EXPECT_FALSE(DXUTIsWindowed());
    ExpectHardwareAndImmediate();
    ASSERT_EQ(S_OK, DXUTToggleFullScreen());
    EXPECT_TRUE(DXUTIsWindowed());
    ExpectHardwareAndImmediate();
    // The session keeps all its boxes, so a count still at one covers both switches.
    EXPECT_EQ(1u, viewer.boxes.size()) << "later devices show no warning";

    EXPECT_EQ(10, viewer.Exit()) << "the reference device was in use";
}
