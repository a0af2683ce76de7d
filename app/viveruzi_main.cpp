// This file contains the program's entry function and its start and stop stages. COM is not
// initialised: nothing on this platform needs it. The framework releases the last device after
// wWinMain has returned, when the carousel no longer exists.
#include "app/viveruzi_main.h"

#include "app/after_first_picture.h"
#include "app/app_globals.h"
#include "app/app_startup.h"
#include "app/book_at_exit.h"
#include "app/command_line_book.h"
#include "app/device_selection.h"
#include "app/main_menu.h"
#include "app/picture_command.h"
#include "app/window_routing.h"
#include "app/window_title.h"
#include "input/key_input.h"
#include "input/recent_book_list.h"
#include "input/undo_history.h"
#include "scene/chain_loading.h"
#include "scene/device_resources.h"
#include "scene/frame_callbacks.h"

#include "book/carousel.h"

#include "platform/framework/app_framework.h"
#include "platform/win32/dropped_files.h"
#include "platform/framework/framework_errors.h"
#include "platform/win32/win_user.h"

#include <chrono>
#include <optional>
#include <string>

namespace
{

constexpr std::chrono::milliseconds kFirstPictureWait{250};

// The scene's frame callback, then the menu, which follows the object in front (a turn, a reload
// or a model's arrival may change it). The second frame begins after the first picture was
// presented: the work held for it is done then.
void OnViewerFrameAdvance(double fTime, float fElapsedTime, void* pUserContext)
{
    CountFrameForHeldWork();
    OnFrameAdvance(fTime, fElapsedTime, pUserContext);
    UpdateMainMenuItems();
}

void RegisterCallbacks()
{
    DXUTSetCallbackD3D9DeviceAcceptable(OnCheckDevice);
    DXUTSetCallbackD3D9DeviceCreated(OnDeviceCreated);
    DXUTSetCallbackD3D9DeviceReset(OnDeviceReset);
    DXUTSetCallbackD3D9FrameRender(OnFrameDraw);
    DXUTSetCallbackD3D9DeviceLost(OnDeviceLost);
    DXUTSetCallbackD3D9DeviceDestroyed(OnDeviceDestroyed);
    DXUTSetCallbackMsgProc(OnWindowMessage);
    DXUTSetCallbackKeyboard(OnKeyInput);
    DXUTSetCallbackFrameMove(OnViewerFrameAdvance);
    DXUTSetCallbackDeviceChanging(OnAdjustDeviceSettings);
    SetRecentBooksChangedHandler(RegisterMainMenu);
    SetUndoHistoryChangedHandler(RegisterMainMenu);
}

} // namespace

HRESULT StartViewer(HINSTANCE instance, LPCWSTR commandLine)
{
    g_hInstance = instance;
    RegisterCallbacks();
    DXUTSetCursorSettings(true, true);
    // The framework starts before the book is opened: without a display the program ends with the
    // framework's status and leaves the documents folder as it found it.
    if (const HRESULT hr = DXUTInit(true, true, nullptr, false); FAILED(hr))
        return hr;
    // The fonts are rasterised while the book opens and the window and the device are made; not
    // before the framework's start, which changes the environment that fontconfig reads.
    PrepareDeviceResourcesAhead();
    // The menu's recent books are read once the first picture is up; it is made again then.
    HoldWorkForFirstPicture();
    DeferPastFirstPicture(RegisterMainMenu);
    PrepareApplication(FilesFromCommandLine(commandLine));

    DXUTSetHotkeyHandling(true, true, true);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

    RegisterMainMenu();
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAINMENU));
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
    DXUTCreateWindow(BookWindowTitle().c_str(), instance, icon, menu, 0, 0);
    // Models, folders and books can be dropped on the window.
    DragAcceptFiles(DXUTGetHWND(), TRUE);
    return DXUTCreateDevice(true, screenWidth, screenHeight);
}

int StopViewer()
{
    // A run that ended at its first frame still puts its book on the recent list.
    DoWorkPastFirstPicture();
    // The loads still running are not wanted: their readers stop while the book is written.
    CancelChainLoads();
    bool bookWritten = true;
    if (g_pCarousel)
    {
        bookWritten = WriteBookAtExit();
        delete g_pCarousel;
        g_pCarousel = nullptr;
    }
    WaitForChainLoads();
    const int frameworkCode = DXUTGetExitCode();
    // A framework failure says more about the run; otherwise the lost write decides the status.
    const bool frameworkFailed =
        frameworkCode != 0 &&
        frameworkCode != static_cast<int>(platform::FrameworkExit::UsingReferenceDevice);
    return bookWritten || frameworkFailed ? frameworkCode : kExitBookNotWritten;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPWSTR commandLine,
                    int /*showCommand*/)
{
    if (const std::optional<int> pictureStatus = RunPictureCommand(commandLine))
        return *pictureStatus;
    // The window shows a chain as soon as its models have had this long; the rest arrive while it
    // answers. A small book's models are all there by then.
    SetChainLoadWait(kFirstPictureWait);
    // A failed device creation has been reported already; the loop then returns at once.
    StartViewer(instance, commandLine);
    DXUTMainLoop(MainAccelerators());
    return StopViewer();
}
