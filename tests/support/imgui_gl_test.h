// A test fixture that draws with Dear ImGui on a headless GL context: a device over a 240 by 96
// frame buffer, an ImGui context on the OpenGL 3 backend, frames rendered over black, and a check
// for lit pixels in a rectangle. Everything is torn down after each test.
#pragma once

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

namespace testing_support
{

class ImGuiGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl_.Open());
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(static_cast<float>(gl_.Width()), static_cast<float>(gl_.Height()));
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        backend_ = true;
    }
    void TearDown() override
    {
        if (backend_)
            ImGui_ImplOpenGL3_Shutdown();
        if (ImGui::GetCurrentContext())
            ImGui::DestroyContext();
        gl_.Close();
    }

    void BeginFrame()
    {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
    }
    // Renders the frame over a black target.
    void RenderFrame()
    {
        ImGui::Render();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    // Whether any pixel in the rectangle is lit (brighter than the black background), or yellow.
    bool AnyLit(int x0, int y0, int x1, int y1, bool yellowOnly = false) const
    {
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                const test::Pixel p = gl_.ReadPixel(x, y);
                if (yellowOnly ? (p.r > 128 && p.g > 128 && p.b < 64) : (p.r + p.g + p.b > 96))
                    return true;
            }
        }
        return false;
    }

    test::GLTestContext gl_{240, 96};
    bool backend_ = false;
};

} // namespace testing_support
