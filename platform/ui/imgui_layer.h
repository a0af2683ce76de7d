// This file contains the Dear ImGui layer: the one ImGui context of the main window, its SDL2 and
// OpenGL 3 backends, the frame that is open while the frame callbacks run, and the menu-bar state
// that decides whether the mouse belongs to the menu. The context exists from window creation; the
// backends from the first GL context. A backend that fails to start leaves the layer without
// drawing (frames then draw no menu and no dialogs) and is reported by its result.
#pragma once

#include <SDL.h>

#include <string_view>

namespace platform
{

// Starts rasterising the menu font on a thread of its own, so that CreateImGuiContext finds it
// ready; nothing when a Dear ImGui context or a prepared font exists, or no thread can be started
// (the context then makes the font itself).
void PrepareMenuFontAhead();
// Makes the ImGui context (no settings file) if there is none, with the menu font (waiting for its
// preparation and that of PrepareFontFacesAhead); false when it cannot be made.
bool CreateImGuiContext();
// Starts the SDL2 and OpenGL 3 backends on the window and its current GL context; false on failure.
bool StartImGuiBackends(SDL_Window* window, SDL_GLContext context);
// Hands an SDL event to the backend (mouse position, buttons, keys for the menus).
void ImGuiProcessEvent(const SDL_Event& event);
// Opens the frame; false (and no frame) while the backends are not running.
bool BeginImGuiFrame();
// Closes the open frame and draws it over the whole window; nothing without an open frame. When
// the frame's text lacked letters, an expose event asks for the frame that shows them.
void EndImGuiFrame();
// Notes the letters of UTF-8 text drawn with the ImGui font that it lacks, for the next growth.
void NoteImGuiLetters(std::string_view utf8);
// Adds the letters noted since the last growth to the ImGui font and the fonts of d3dx_font.h
// (BeginImGuiFrame does, before the frame). Outside a frame only; a menu font that fails to grow
// gives way to Dear ImGui's built-in font. True when any font changed.
bool GrowImGuiFonts();
// A menu of the bar is open: the mouse and its clicks belong to it.
bool ImGuiMenuIsOpen();
// Closes every open menu, as Escape does on the platform.
void CloseImGuiMenus();
// The ImGui context exists (menu heights can be measured).
bool HasImGuiContext();
// Stops the backends (with the GL context still current) and destroys the context.
void DestroyImGui();

} // namespace platform
