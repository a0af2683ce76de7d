// This file contains the main window's client area (the back buffer) and where it stands inside the
// window, for code that draws with Dear ImGui in back-buffer coordinates (dialogs, menus, text) and
// for the framework's window sizing. The framework tells it which window is the main one and the
// back buffer's size while a device exists; the rest is read from the window when asked. The menu
// bar stands above the client area and is not part of it. Nothing here fails: without a main window
// the area is empty and starts at the origin.
#pragma once

#include "platform/core/win_types.h"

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

// Makes `window` the main window the queries describe (null: none). The framework sets it once the
// window and its ImGui context exist, and clears it before either goes; the caller keeps the memory.
void SetClientWindow(HWND window);
// The main window's back buffer is `width` by `height` pixels while a device draws into it; the
// framework sets it at every creation and reset of the device.
void SetClientBackBuffer(int width, int height);
// No device draws into the main window: the client area is what the window shows below the menu bar.
void ClearClientBackBuffer();

// The current placement; an empty area at the origin while there is no main window.
ClientArea GetClientArea();
// Pixels between the main window's top edge and the client area: the attached menu bar's height,
// 0 without a main window or an attached menu.
int MenuBarPixels();
// Real pixels per unit of SDL's window coordinates on the main window; 1 without one.
float PixelsPerPoint();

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
