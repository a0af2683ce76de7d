// This file contains the query that places the client area (the back buffer) inside the main
// window, for code that draws with Dear ImGui in back-buffer coordinates (dialogs, menus).
// The menu bar stands above the client area and is not part of it. Nothing here fails: without a
// window the area is empty and starts at the origin.
#pragma once

namespace platform
{

// Placement of the back buffer in the window, all in real pixels except pixelsPerPoint.
struct ClientArea
{
    int top = 0;                // pixels between the window's top edge and the client area (the menu bar)
    int width = 0;              // back-buffer width
    int height = 0;             // back-buffer height
    float pixelsPerPoint = 1.f; // Dear ImGui's display framebuffer scale (pixels per ImGui unit)
};

// The current placement; an empty area at the origin while no window exists.
ClientArea GetClientArea();

// A back-buffer point in Dear ImGui display coordinates (what ImGui's draw lists take).
struct ImGuiPoint
{
    float x = 0.f;
    float y = 0.f;
};
inline ImGuiPoint ClientToImGui(const ClientArea& area, float x, float y)
{
    return {x / area.pixelsPerPoint, (y + static_cast<float>(area.top)) / area.pixelsPerPoint};
}

} // namespace platform
