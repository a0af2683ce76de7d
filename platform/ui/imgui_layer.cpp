// This file contains the main window's Dear ImGui layer over the SDL2 and OpenGL 3 backends. Its
// state is the context, the menu font's growing atlas, and whether the backends run and a frame is
// open; DestroyImGui returns it to nothing, so a later window starts clean.
#include "platform/ui/imgui_layer.h"

#include "platform/ui/d3dx_font.h"
#include "platform/ui/glyph_atlas.h"
#include "platform/win32/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h> // for: closing the open menus from outside a frame, whether one is under way
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform
{
namespace
{

// The context's font atlas is the layer's, so that the menu font can be rasterised before the
// context exists, on the thread of PrepareMenuFontAhead; that thread is the last member, so that it
// has ended before the atlas goes.
struct ImGuiLayer
{
    ImGuiContext* context = nullptr;
    std::unique_ptr<ImFontAtlas> fonts;     // the context's atlas; made before the context
    std::unique_ptr<GlyphAtlas> menuGlyphs; // over fonts; null with the built-in font
    SDL_Window* window = nullptr;           // the backends' window, woken when letters are due
    bool sdlBackend = false;
    bool glBackend = false;
    bool frameOpen = false;
    std::mutex aheadLock;
    std::jthread menuFontAhead;
};

ImGuiLayer& Layer()
{
    static ImGuiLayer layer;
    return layer;
}

// Latin-1 up front: the menus' own texts; the letters of names in other scripts are added as the
// menus show them.
const ImWchar kMenuLetters[] = {0x0020, 0x00FF, 0};

// The menu bar and its menus read in the desktop's sans-serif face, as a native menu does; where
// fontconfig finds none, Dear ImGui's built-in font stays. Makes the layer's atlas, without a
// context: Dear ImGui's allocator then counts into none, so this may run on another thread.
void MakeMenuFont(ImGuiLayer& layer)
{
    layer.fonts = std::make_unique<ImFontAtlas>();
    constexpr float kMenuFontPixels = 15.0f;
    const D3DXFONT_DESCW desc =
        MakeFontDesc(static_cast<INT>(kMenuFontPixels), 0, 400, 1, FALSE, 0, 0, 0, 0, u"Sans");
    const FontFace face = MatchFontFace(desc);
    if (face.file.empty())
        return;
    layer.menuGlyphs = std::make_unique<GlyphAtlas>(layer.fonts.get(), FontRequestOf(desc), face,
                                                    kMenuFontPixels, kMenuLetters);
    // Built now, so that the menu bar's height is known before the first frame sizes the window.
    if (FAILED(layer.menuGlyphs->Build()))
        layer.menuGlyphs.reset();
}

void FinishMenuFontAhead(ImGuiLayer& layer)
{
    const std::lock_guard<std::mutex> held(layer.aheadLock);
    if (layer.menuFontAhead.joinable())
        layer.menuFontAhead.join();
}

// Asks for another frame once the frame drawn has lacked letters: the loop may otherwise rest
// before the grown fonts are drawn.
void WakeForLetters(const ImGuiLayer& layer)
{
    if (!layer.window ||
        !(FontAtlasesWantLetters() || (layer.menuGlyphs && layer.menuGlyphs->WantsLetters())))
        return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    event.window.windowID = SDL_GetWindowID(layer.window);
    SDL_PushEvent(&event);
}

} // namespace

void PrepareMenuFontAhead()
{
    ImGuiLayer& layer = Layer();
    FinishMenuFontAhead(layer);
    const std::lock_guard<std::mutex> held(layer.aheadLock);
    if (layer.context || layer.fonts || ImGui::GetCurrentContext())
        return;
    try
    {
        layer.menuFontAhead = std::jthread([&layer] { MakeMenuFont(layer); });
    }
    catch (const std::system_error&)
    {
        // Without a thread the menu font is made with the context, as before.
    }
}

bool CreateImGuiContext()
{
    ImGuiLayer& layer = Layer();
    if (layer.context)
        return true;
    // Dear ImGui's allocator counts into the current context without a lock: no other thread
    // may rasterise once the context exists.
    FinishFontFacesAhead();
    FinishMenuFontAhead(layer);
    if (!layer.fonts)
        MakeMenuFont(layer);
    IMGUI_CHECKVERSION();
    layer.context = ImGui::CreateContext(layer.fonts.get());
    if (!layer.context)
        return false;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the UI is kept between runs
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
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
    if (layer.sdlBackend)
        layer.window = window;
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
    GrowImGuiFonts();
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
    NoteImGuiLetters(TakeMissingMenuLetters());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    WakeForLetters(layer);
}

void NoteImGuiLetters(std::string_view utf8)
{
    ImGuiLayer& layer = Layer();
    if (layer.context && layer.menuGlyphs && !utf8.empty())
        layer.menuGlyphs->Want(utf8);
}

bool GrowImGuiFonts()
{
    ImGuiLayer& layer = Layer();
    // The draw lists of a frame under way point at the atlases' present glyphs.
    const ImGuiContext* current = ImGui::GetCurrentContext();
    if (layer.frameOpen || (current && current->WithinFrameScope))
        return false;
    bool grown = GrowFontAtlases();
    if (layer.context && layer.menuGlyphs && layer.menuGlyphs->WantsLetters())
    {
        const unsigned before = layer.menuGlyphs->Generation();
        if (FAILED(layer.menuGlyphs->Grow()))
        {
            // Dear ImGui's built-in font stands in, as when no desktop face was found.
            layer.menuGlyphs.reset();
            ImGui::GetIO().Fonts->Clear();
        }
        grown = grown || !layer.menuGlyphs || layer.menuGlyphs->Generation() != before;
        // The backend's texture is of the old atlas.
        ImGuiIO& io = ImGui::GetIO();
        if (io.BackendRendererUserData)
        {
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
        // The context's current font was one of the rebuilt atlas's; measuring before the next frame
        // takes the new one.
        if (!io.Fonts->Fonts.empty())
            ImGui::SetCurrentFont(io.Fonts->Fonts[0]);
    }
    return grown;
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
    layer.window = nullptr;
    FinishMenuFontAhead(layer);
    if (layer.context)
        ImGui::DestroyContext(layer.context);
    layer.context = nullptr;
    // The context does not own the atlas it was given; the glyphs point into it.
    layer.menuGlyphs.reset();
    layer.fonts.reset();
}

} // namespace platform
