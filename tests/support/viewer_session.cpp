// This file contains the end-to-end harness. The frame-render callback is wrapped so that each
// frame's picture is read back right after the scene drew it; everything else runs as registered
// by the program. Messages are handed to the window procedure synchronously, as SendMessageW does.
#include "tests/support/viewer_session.h"

#include "app/app_globals.h"
#include "scene/view_panels.h"
#include "app/main_menu.h"
#include "app/viveruzi_main.h"
#include "input/undo_history.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/frame_callbacks.h"
#include "scene/picture_note.h"

#include "platform/framework/app_framework.h"
#include "platform/framework/command_line.h"
#include "platform/framework/framework_state.h"
#include "platform/win32/win_user.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace apptest
{

namespace
{

// Runs the viewer inside the test process with its choosers, message boxes and frame time under
// the test's control. Start puts DrawAndCapture in place of the program's draw callback; each
// frame then passes through OnFrameDraw and, by way of this pointer, into CaptureFrame, whose
// bytes PixelAt reads. A test therefore calls Start, then Frames, then looks at pixels. The
// pointer, the hooks and the panels are process-wide, so only one session may live at a time.
ViewerSession* g_session = nullptr;

// The program puts every book it opens or saves on the desktop's recent-files list, which lives in
// the user's data folder: a test process has one of its own, set before anything reads it.
struct PrivateDataFolder
{
    PrivateDataFolder()
    {
        // A writable array, because mkdtemp replaces the X's in place. If it fails, path stays
        // empty, the environment is left as it was and the destructor removes nothing.
        char pattern[] = "/tmp/viveruzi-data-XXXXXX";
        if (mkdtemp(pattern))
        {
            path = pattern;
            setenv("XDG_DATA_HOME", pattern, 1);
        }
    }
    ~PrivateDataFolder()
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;
    std::string path;
};

// Built during static initialisation, so the variable is set before the tests run, and the folder
// is removed at process exit.
const PrivateDataFolder g_dataFolder;

void CALLBACK DrawAndCapture(IDirect3DDevice9* device, double time, float elapsed, void* context)
{
    OnFrameDraw(device, time, elapsed, context);
    if (g_session)
        g_session->CaptureFrame();
}

} // namespace

std::string TestDataHome()
{
    return g_dataFolder.path;
}

std::optional<std::u16string> ScriptedChooser::Choose(const platform::FileChooserRequest& request)
{
    // Recorded before the queue is looked at, so a request cancelled for lack of an answer is
    // listed too. A queued nullopt cancels just its own request.
    requests.push_back(request);
    if (answers.empty())
        return std::nullopt;
    std::optional<std::u16string> answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedChooser::ConfirmReplace(const std::u16string& path)
{
    replaceQuestions.push_back(path);
    return allowReplace;
}

ViewerSession::ViewerSession()
{
    g_session = this;
    platform::SetFileChooser(&chooser);
    // The handler holds this session's address, so the destructor has to remove it. Answering IDOK
    // at once keeps a box from blocking the test.
    platform::SetMessageBoxPresenter(
        [this](const platform::MessageBoxRequest& request)
        {
            boxes.push_back(request);
            return IDOK;
        });
}

ViewerSession::~ViewerSession()
{
    // Still true when the test ended without Exit; after Exit it is false, so the viewer is not
    // stopped twice.
    if (running_)
        StopViewer();
    DXUTShutdown();
    platform::SetFileChooser(nullptr);
    platform::SetMessageBoxPresenter({});
    platform::SetProgramCommandLine(u"");
    SDL_SetModState(KMOD_NONE);

    // These globals outlive the session, so they are put back by hand; otherwise the next session
    // in the process would begin with this one's panels, objects and spin.
    g_TopPanel.RemoveAllControls();
    g_InfoPanel.RemoveAllControls();
    g_hInstance = nullptr;
    g_bFirstDevice = true;
    g_bHelpVisible = false;
    g_nObjects = 0;
    g_nCurrent = 0;
    g_fSpinLeft = 0.0f;
    g_fSpinStep = 0.0f;
    D3DXMatrixIdentity(&g_mSpin);
    ForgetAllObjects();
    ForgetUndoHistory();
    ForgetPictureNote();
    g_session = nullptr;
}

HRESULT ViewerSession::Start(const char16_t* commandLine)
{
    platform::SetProgramCommandLine(commandLine);
    // Set before StartViewer so that the destructor also stops a start that failed.
    running_ = true;
    const HRESULT hr = StartViewer(GetModuleHandleW(nullptr), commandLine);
    // Comes after StartViewer so that it replaces the callback the program registered, which
    // DrawAndCapture still calls.
    DXUTSetCallbackD3D9FrameRender(DrawAndCapture);
    // As the main loop will have them, for turns of the loop before it.
    platform::Framework().accelerators = MainAccelerators();
    platform::Framework().timer.Start(kFrameSeconds);
    // Without a back buffer the size stays 0 by 0, CaptureFrame keeps nothing and PixelAt fails
    // the test.
    if (const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc())
    {
        width_ = static_cast<int>(backBuffer->Width);
        height_ = static_cast<int>(backBuffer->Height);
    }
    return hr;
}

void ViewerSession::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        platform::RenderFrame();
}

void ViewerSession::Key(UINT virtualKey, bool withCtrl)
{
    // Key messages carry no Ctrl state, so it is set in SDL's modifier state around both messages
    // and cleared afterwards, or later keys would count as Ctrl combinations.
    if (withCtrl)
        SDL_SetModState(KMOD_LCTRL);
    SendMessageW(Window(), WM_KEYDOWN, virtualKey, 1);
    // Repeat count 1 with bits 30 and 31 set: the key was down before and is now being released.
    SendMessageW(Window(), WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    if (withCtrl)
        SDL_SetModState(KMOD_NONE);
}

void ViewerSession::Command(int id)
{
    SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void ViewerSession::Mouse(UINT message, int x, int y, WPARAM keys)
{
    SendMessageW(Window(), message, keys, MAKELPARAM(x, y));
}

int ViewerSession::Exit()
{
    // Sent before the loop is entered, since the loop returns only once the window is closing.
    Command(40034);
    DXUTMainLoop(MainAccelerators());
    running_ = false;
    return StopViewer();
}

HWND ViewerSession::Window() const
{
    return DXUTGetHWND();
}

void ViewerSession::CaptureFrame()
{
    if (width_ <= 0 || height_ <= 0)
        return;
    frame_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    // PixelAt counts on rows of exactly width_ * 4 bytes, without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, frame_.data());
}

Pixel ViewerSession::PixelAt(int x, int y) const
{
    Pixel pixel{};
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || frame_.empty())
    {
        ADD_FAILURE() << "no pixel at " << x << ", " << y;
        return pixel;
    }
    // The client area is the bottom of the drawable; GL counts rows from the bottom.
    const std::size_t row = static_cast<std::size_t>(height_ - 1 - y);
    // At 640 by 480, point (0, 0) is row 479 and offset 479 * 640 * 4 = 1226240, the start of the
    // last row read.
    const std::size_t offset = (row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    std::copy_n(frame_.begin() + static_cast<std::ptrdiff_t>(offset), 4, pixel.begin());
    return pixel;
}

std::array<int, 2> ViewerSession::Project(const D3DXVECTOR3& world) const
{
    const D3DXMATRIX viewProjection = *g_ViewCamera.GetViewMatrix() * *g_ViewCamera.GetProjMatrix();
    D3DXVECTOR3 device;
    D3DXVec3TransformCoord(&device, &world, &viewProjection);
    // The transform has divided by w, so the view spans -1 to 1 with y upwards, hence the flipped
    // y. At 640 by 480, device (0, 0) lands on (320, 240); x = 1 gives 640, one past the last
    // column.
    return {static_cast<int>((device.x + 1.0f) * 0.5f * static_cast<float>(width_)),
            static_cast<int>((1.0f - device.y) * 0.5f * static_cast<float>(height_))};
}

std::u16string ViewerSession::StaticText(int id) const
{
    const CDXUTStatic* control = g_InfoPanel.GetStatic(id);
    // A missing control and an empty text give the same result.
    return control ? std::u16string(control->GetText()) : std::u16string();
}

bool ShowsColour(const Pixel& pixel, float r, float g, float b)
{
    const float wanted[3] = {r, g, b};
    int brightestDark = 0;
    int dimmestLit = 255;
    for (int c = 0; c < 3; ++c)
    {
        // A component of exactly 0.5 counts as dark.
        if (wanted[c] > 0.5f)
            dimmestLit = std::min<int>(dimmestLit, pixel[static_cast<std::size_t>(c)]);
        else
            brightestDark = std::max<int>(brightestDark, pixel[static_cast<std::size_t>(c)]);
    }
    // For red, (140, 60, 10) passes as 140 >= 120, while (140, 80, 0) fails against 160. With no
    // dark channel wanted, only the floor of 60 decides.
    return dimmestLit >= 60 && dimmestLit >= 2 * brightestDark;
}

bool IsClearColour(const Pixel& pixel)
{
    return std::abs(pixel[0] - 66) <= 2 && std::abs(pixel[1] - 75) <= 2 && std::abs(pixel[2] - 121) <= 2;
}

} // namespace apptest
