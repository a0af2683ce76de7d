// This file contains the command-line forms that ask for a picture instead of the window:
// `viveruzi --render FILE OUT.png [-width:W -height:H]` and the desktop thumbnailer's
// `viveruzi --thumbnail SIZE FILE OUT.png`. Reading the line never fails: a malformed request
// comes back with the words that say what is wrong.
#pragma once

#include "platform/core/win_types.h"

#include <string>

enum class PictureMode
{
    None,      // the line asks for the window
    Render,    // --render: a model, or a book's front object, at the asked size
    Thumbnail, // --thumbnail: a model, or a book's grid, in a square of the asked side
};

// The sides a picture may have, in pixels; a 16384 x 16384 frame buffer is the most a GL 3.3
// driver is asked to make.
constexpr int kMaxPictureSide = 16384;
constexpr int kDefaultRenderWidth = 800;
constexpr int kDefaultRenderHeight = 600;

struct PictureRequest
{
    PictureMode mode = PictureMode::None;
    std::string input;  // UTF-8 path of the model or book
    std::string output; // UTF-8 path of the PNG to write
    int width = kDefaultRenderWidth;
    int height = kDefaultRenderHeight;
    std::string error; // what is wrong with the line; empty for a request that can run
};

// The picture `commandLine` (the arguments only) asks for: mode None unless its first word is
// --render or --thumbnail. A request with a wrong number of files, a size out of 1 to
// kMaxPictureSide or a side that is no number has `error` set.
PictureRequest PictureRequestFromCommandLine(LPCWSTR commandLine);
