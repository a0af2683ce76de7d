// This file contains files dropped on a window, as the platform hands them over: a window that
// accepts files (DragAcceptFiles) receives WM_DROPFILES with an HDROP in wParam, from which the
// receiver reads the paths (DragQueryFileW) and which it then frees (DragFinish). A handle that was
// freed or never made is recognised and answers nothing.
#pragma once

#include "platform/core/win_types.h"

#include <string>
#include <vector>

using HDROP = struct PlatformDrop*;

// Whether `window` receives WM_DROPFILES for files dropped on it (it does not until asked).
void DragAcceptFiles(HWND window, BOOL accept);
// With `index` 0xFFFFFFFF: the number of files. Otherwise copies file `index`'s full path into
// `file` (`size` units, terminator included), cut to fit, and returns its length without the
// terminator; with a null `file`, only the length. 0 for an index out of range or a bad handle.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
// Frees the drop; a freed or unknown handle is left alone.
void DragFinish(HDROP drop);

namespace platform
{

// A drop holding `files` (full paths), for the message that carries it.
HDROP MakeDrop(std::vector<std::u16string> files);
// Whether `window` accepts dropped files.
bool AcceptsDroppedFiles(HWND window);

} // namespace platform
