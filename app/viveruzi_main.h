// This file contains the program's run in its three stages: starting (callbacks, the framework,
// preparation, the window with its menu and icon, the device), the framework's message loop, and
// stopping (the loads stopped, the book closed, which writes it back, and the carousel deleted).
// wWinMain runs the three in order, the chain shown after a short wait for its models; tests drive
// the stages one by one. A failed device is reported by the framework,
// whose loop then returns at once; stopping runs in every case.
#pragma once

#include "platform/core/win_types.h"

// Registers the callbacks, starts the framework, prepares the application with the book named on
// `commandLine` (the default book when it names none) and creates the window and the device.
// Returns the framework start's failure (no book is opened then: no display, status 2) or the
// device creation's result (already reported when it failed).
HRESULT StartViewer(HINSTANCE instance, LPCWSTR commandLine = nullptr);
// The program's own exit status: the book could not be written back at the end (the user was told
// in a message box). The framework's codes are 0 to 11.
constexpr int kExitBookNotWritten = 12;

// Stops the chain loads still running, closes and deletes the carousel, if any, waits for the
// loads' readers to notice, and returns the exit status: the framework's exit code, or
// kExitBookNotWritten when the book could not be written and the framework had no failure.
int StopViewer();
