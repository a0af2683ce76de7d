// This file contains the main window's Dear ImGui layer over the SDL2 and OpenGL 3 backends. Its
// state is the context and whether the backends run and a frame is open; DestroyImGui returns it
// to nothing, so a later window starts clean.
#include "platform/ui/imgui_layer.h"

#include "platform/ui/d3dx_font.h"

#include <imgui.h>
#include <imgui_internal.h> // for: closing the open menus from outside a frame
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

namespace platform
{
namespace
{

struct ImGuiLayer
{
    ImGuiContext* context = nullptr;
    bool sdlBackend = false;
    bool glBackend = false;
    bool frameOpen = false;
};

ImGuiLayer& Layer()
{
    static ImGuiLayer layer;
    return layer;
}

// The menu bar and its menus read in the desktop's sans-serif face, as a native menu does; where
// fontconfig finds none, Dear ImGui's built-in font stays.
void UseDesktopMenuFont(ImGuiIO& io)
{
    constexpr float kMenuFontPixels = 15.0f;
    const D3DXFONT_DESCW desc =
        MakeFontDesc(static_cast<INT>(kMenuFontPixels), 0, 400, 1, FALSE, 0, 0, 0, 0, u"Sans");
    const FontFace face = MatchFontFace(desc);
    if (face.file.empty())
        return;
    ImFontConfig config;
    config.FontNo = face.index;
    // Built now, so that the menu bar's height is known before the first frame sizes the window.
    if (io.Fonts->AddFontFromFileTTF(face.file.c_str(), kMenuFontPixels, &config) && !io.Fonts->Build())
        io.Fonts->Clear();
}

} // namespace

bool CreateImGuiContext()
{
    ImGuiLayer& layer = Layer();
    if (layer.context)
        return true;
    IMGUI_CHECKVERSION();
    layer.context = ImGui::CreateContext();
    if (!layer.context)
        return false;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the UI is kept between runs
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    UseDesktopMenuFont(io);
    return true;
}

bool HasImGuiContext()
{
    return Layer().context != nullptr;
}

bool StartImGuiBackends(SDL_Window* window, SDL_GLContext context)
{
    ImGuiLayer& layer = Layer();
    if (!layer.context)
        return false;
    if (!layer.sdlBackend)
        layer.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(window, context);
    if (layer.sdlBackend && !layer.glBackend)
        layer.glBackend = ImGui_ImplOpenGL3_Init("#version 330 core");
    return layer.sdlBackend && layer.glBackend;
}

void ImGuiProcessEvent(const SDL_Event& event)
{
    if (Layer().sdlBackend)
        ImGui_ImplSDL2_ProcessEvent(&event);
}

bool BeginImGuiFrame()
{
    ImGuiLayer& layer = Layer();
    if (!layer.sdlBackend || !layer.glBackend || layer.frameOpen)
        return false;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    layer.frameOpen = true;
    return true;
}

void EndImGuiFrame()
{
    ImGuiLayer& layer = Layer();
    if (!layer.frameOpen)
        return;
    layer.frameOpen = false;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiMenuIsOpen()
{
    if (!Layer().context)
        return false;
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void CloseImGuiMenus()
{
    if (Layer().context && !Layer().frameOpen && ImGuiMenuIsOpen())
        ImGui::ClosePopupToLevel(0, true);
}

void DestroyImGui()
{
    ImGuiLayer& layer = Layer();
    if (layer.frameOpen)
    {
        ImGui::EndFrame();
        layer.frameOpen = false;
    }
    if (layer.glBackend)
        ImGui_ImplOpenGL3_Shutdown();
    if (layer.sdlBackend)
        ImGui_ImplSDL2_Shutdown();
    layer.glBackend = false;
    layer.sdlBackend = false;
    if (layer.context)
        ImGui::DestroyContext(layer.context);
    layer.context = nullptr;
}

} // namespace platform
