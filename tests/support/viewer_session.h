// This file contains the harness of the viewer's end-to-end tests: one run of the whole program in
// the test's process, started as wWinMain starts it, driven frame by frame with a constant frame
// time, fed window messages as the window procedure receives them, with scripted file choosers and
// message boxes, and ended through the menu's Exit so the framework's loop closes the window.
// Ending the session returns every process-wide object to its state before the start. Each test
// process keeps the desktop's recent-files list in a data folder of its own.
#pragma once

#include "platform/core/win_types.h"
#include "platform/win32/file_chooser.h"
#include "platform/win32/message_box.h"
#include "platform/graphics/d3dx_math.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace apptest
{

// Answers chooser requests from a queue (an empty queue cancels) and records what was asked.
class ScriptedChooser : public platform::IFileChooser
{
public:
    std::optional<std::u16string> Choose(const platform::FileChooserRequest& request) override;
    bool ConfirmReplace(const std::u16string& path) override;

    std::deque<std::optional<std::u16string>> answers;
    std::vector<platform::FileChooserRequest> requests;
    bool allowReplace = true;
    std::vector<std::u16string> replaceQuestions;
};

using Pixel = std::array<std::uint8_t, 4>; // r, g, b, a

// The data folder of the test process (XDG_DATA_HOME), made for it, where the desktop's list of
// recent files is kept.
std::string TestDataHome();

// The frame time every session frame takes.
constexpr float kFrameSeconds = 0.05f;

class ViewerSession
{
public:
    ViewerSession();
    ~ViewerSession();
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    // Starts the program with `commandLine` (640 by 480 unless it says otherwise); the device
    // creation's result.
    HRESULT Start(const char16_t* commandLine = u"-width:640 -height:480");
    // Renders `count` frames of kFrameSeconds each; the last one's pixels are kept.
    void Frames(int count);
    // A key pressed and released, optionally with Ctrl held.
    void Key(UINT virtualKey, bool withCtrl = false);
    // A menu command as the menu bar sends it.
    void Command(int id);
    // A mouse message at client point (x, y).
    void Mouse(UINT message, int x, int y, WPARAM keys = 0);
    // Chooses Exit on the menu, lets the framework's loop close the window, and stops the program;
    // the exit code.
    int Exit();

    // The last frame's pixel at client point (x, y), before the dialogs and the menu are drawn.
    Pixel PixelAt(int x, int y) const;
    // Where a world point appears in the client area with the camera of the last frame.
    std::array<int, 2> Project(const D3DXVECTOR3& world) const;
    // The text of a static of the information panel.
    std::u16string StaticText(int id) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    HWND Window() const;

    ScriptedChooser chooser;
    std::vector<platform::MessageBoxRequest> boxes;

    // Called from the frame-render callback.
    void CaptureFrame();

private:
    bool running_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> frame_;
};

// True when the pixel shows `colour` (each component 0 or 1) lit: its lit channels clearly
// outweigh its dark ones.
bool ShowsColour(const Pixel& pixel, float r, float g, float b);
// True when the pixel is the scene's clear colour.
bool IsClearColour(const Pixel& pixel);

} // namespace apptest
