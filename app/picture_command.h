// This file contains the run of a picture asked for on the command line (picture_command_line.h):
// the input read, drawn on a device without a window and written as PNG, and the status it ends
// with, its reason on standard error. It opens no window, starts no desktop service and writes
// nothing but the output file; a failure leaves no output file.
#pragma once

#include "platform/core/win_types.h"

#include <optional>

// The statuses of a picture run; the window's own statuses are 0 to 12.
constexpr int kPictureWritten = 0;
constexpr int kPictureWrongCommandLine = 20; // a wrong number of files, or a size out of range
constexpr int kPictureInputMissing = 21;     // the model or book is not there or cannot be read
constexpr int kPictureInputRefused = 22;     // no model or book the program reads, or refused by the loader
constexpr int kPictureNoGraphics = 23; // no OpenGL 3.3 context, or the scene's effect or cube is missing
constexpr int kPictureNotWritten = 24; // the PNG file cannot be written

// Runs the picture `commandLine` asks for and returns its status; none when the line asks for the
// window instead.
std::optional<int> RunPictureCommand(LPCWSTR commandLine);
