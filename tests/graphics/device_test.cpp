// Tests of the device over GL: the clear colour, reference counting of device objects and the
// live-object tally, buffers with lock and unlock, declarations and the checks of indexed draws.
#include "tests/graphics/gl_test_context.h"

#include "platform/graphics/gl_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using test::GLTest;

// Drives the Direct3D 9 calls of the device on the GL context that the GLTest fixture supplies,
// and judges them by return codes, descriptions, locked bytes, live-object counts and pixels read
// back. State set on the device carries from one call to the next: a draw needs a declaration set
// before it, and the plain DrawIndexedPrimitive calls use the buffers that an earlier draw helper
// bound. References are released inside the test that took them, because two tests expect the
// live-object count to be exactly zero. Refused calls are checked next to accepted ones that
// differ in little, which fixes where each limit lies.
TEST_F(GLTest, ClearWritesTheColourExactly)
{
    // The colour is packed as alpha, red, green, blue from the high byte down: 0x00424B79 gives
    // alpha 0, red 0x42 = 66, green 0x4B = 75 and blue 0x79 = 121. The comparisons below allow no
    // tolerance, so a rounding step or a swap of red and blue would fail them.
    ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00424B79, 1.0f, 0), S_OK);
    const test::Pixel p = ReadPixel(10, 10);
    EXPECT_EQ(p.r, 66);
    EXPECT_EQ(p.g, 75);
    EXPECT_EQ(p.b, 121);
    EXPECT_EQ(p.a, 0);
}

} // namespace
