// A Dear ImGui context for tests that need frames but no window or GL: the font atlas is built in
// memory, the display has a fixed size, and each frame is fed a mouse position and button state.
// Destroying the fixture destroys the context.
#pragma once

#include <imgui.h>

namespace testing_support
{

class ImGuiTestContext
{
public:
    explicit ImGuiTestContext(float width = 800.0f, float height = 600.0f)
    {
        previous_ = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ImGuiTestContext()
    {
        if (frameOpen_)
            ImGui::EndFrame();
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }
    ImGuiTestContext(const ImGuiTestContext&) = delete;
    ImGuiTestContext& operator=(const ImGuiTestContext&) = delete;

    // Starts a frame with the mouse at (x, y) and the left button held or not.
    void BeginFrame(float x = -1.0f, float y = -1.0f, bool leftDown = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = leftDown;
        ImGui::NewFrame();
        frameOpen_ = true;
    }
    void EndFrame()
    {
        ImGui::EndFrame();
        frameOpen_ = false;
    }

private:
    ImGuiContext* previous_ = nullptr;
    ImGuiContext* context_ = nullptr;
    bool frameOpen_ = false;
};

} // namespace testing_support
