// This file contains the Windows-style user calls the program makes on its main window: posting
// and sending messages, the default processing, destroying the window, mouse capture, message
// boxes, system metrics, the module's handle and path, and icon resources. Each call answers as
// the platform does on failure (FALSE, 0 or a null handle) and leaves nothing half-done.
// Key state (GetKeyState) is in key_codes.h, menus (LoadMenuW) in menu_bar.h.
#pragma once

#include "platform/core/win_types.h"
#include "platform/win32/key_codes.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win_messages.h"

// ---- Messages --------------------------------------------------------------------------------------
// Queues a message for the window; the main loop hands it to the window procedure. A null window
// queues a thread message, which the loop drops (apart from WM_QUIT). FALSE for a window that does
// not exist or was destroyed.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Hands the message to the window procedure at once and returns its result; 0 for a window that
// does not exist or was destroyed.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with `exitCode` in its wParam: the main loop returns when it reaches it.
void PostQuitMessage(int exitCode);
// The default processing: WM_CLOSE destroys the window, WM_DROPFILES frees its drop; every other
// message is answered with 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_DESTROY to the window, hides it and makes it unreachable for messages; the framework
// keeps its drawing surface until it shuts down. FALSE for a window that does not exist.
BOOL DestroyWindow(HWND window);
// TRUE while the window exists and has not been destroyed.
BOOL IsWindow(HWND window);
// Sets the window's title, which the desktop shows on its frame and task bar. FALSE for a window
// that does not exist or was destroyed, or a null text.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Copies the window's title into `text` (`size` units, terminator included), cut to fit; the
// units copied, 0 for a window that does not exist.
int GetWindowTextW(HWND window, LPWSTR text, int size);

// ---- Mouse capture -------------------------------------------------------------------------------
// Gives the mouse capture to the window (mouse messages then reach it outside its client area) and
// returns the window that held it before. The window losing the capture, the same window included,
// receives WM_CAPTURECHANGED with the new holder in lParam. A destroyed window cannot take it.
HWND SetCapture(HWND window);
// Ends the capture; the holder, if any, receives WM_CAPTURECHANGED with lParam 0. Always TRUE.
BOOL ReleaseCapture();
// The window holding the capture, or none.
HWND GetCapture();

// ---- Message boxes -------------------------------------------------------------------------------
// Shows a modal message box (caption, text, the MB_ICON* icon, the MB_OK ... MB_CANCELTRYCONTINUE
// buttons, MB_DEFBUTTON*) and waits until it is closed. Returns the ID* of the button chosen (Escape
// or the close box answer Cancel, or the only button), or 0 when no box can be shown, in which case
// caption and text are written to the standard error stream. A capture held is released first. A
// null or empty caption shows as "Error".
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// ---- System --------------------------------------------------------------------------------------
// SM_CXSCREEN, SM_CYSCREEN: the primary display's size in pixels; SM_CMONITORS: the number of
// displays; SM_REMOTESESSION: nonzero when the display is reached over a remote (ssh-forwarded)
// connection; SM_CXICON, SM_CYICON: 32. 0 for other indices and
// when no display can be reached.
int GetSystemMetrics(int index);
// The handle of the program's own module for a null name (the only module this platform knows);
// null for any other name.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// Copies the full path of the running executable into `fileName` (`size` units, terminator
// included) and returns its length without the terminator. A path that does not fit is cut and
// terminated, and `size` is returned. 0 when the path cannot be read or `size` is 0.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// The icon resource `name` (MAKEINTRESOURCEW(1) is the program's own icon) of the program's module;
// null for a resource that does not exist. Icons live as long as the process.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
