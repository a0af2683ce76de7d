// This file contains the open and save file choosers under their Windows names (GetOpenFileNameW,
// GetSaveFileNameW with OPENFILENAMEW) and the chooser interface behind them: the desktop's native
// dialog (GTK 3) by default, or one that a test installs with scripted answers. The checks of the
// request's flags (file or folder must exist, replace an existing file only when the user agrees)
// are made here for every chooser, and a refused answer asks again. A cancelled or failed choice
// returns FALSE and leaves the caller's buffer as it was.
#pragma once

#include "platform/core/win_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

// CommDlgExtendedError answers.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

using LPOFNHOOKPROC = std::uintptr_t (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW
{
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCWSTR lpstrFilter = nullptr; // pairs of description and ';'-separated patterns, closed by an empty text
    LPWSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;     // 1-based; 0 takes the first pair
    LPWSTR lpstrFile = nullptr; // in: initial name (also the folder; a pattern names no file); out: the path
    DWORD nMaxFile = 0;         // units of lpstrFile, terminator included
    LPWSTR lpstrFileTitle = nullptr; // out: the chosen file's name, when given
    DWORD nMaxFileTitle = 0;
    LPCWSTR lpstrInitialDir = nullptr; // used when lpstrFile names no folder
    LPCWSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;          // out: where the file name starts in lpstrFile
    WORD nFileExtension = 0;       // out: where the extension starts (after the dot), 0 without one
    LPCWSTR lpstrDefExt = nullptr; // added (with a dot) to a name typed without an extension
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr; // never called: the native dialog is not a window of ours
    LPCWSTR lpTemplateName = nullptr;
    void* pvReserved = nullptr;
    DWORD dwReserved = 0;
    DWORD FlagsEx = 0;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
static_assert(sizeof(void*) != 8 || sizeof(OPENFILENAMEW) == 152, "the request has the platform's layout");

// Shows the open chooser; TRUE with the chosen path in lpstrFile, FALSE when the user cancels or
// the request is unusable (see CommDlgExtendedError; 0 after a cancel).
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
// Shows the save chooser; as GetOpenFileNameW.
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// Why the last chooser call returned FALSE: 0 (cancelled), CDERR_* or FNERR_*.
DWORD CommDlgExtendedError();

namespace platform
{

struct FileFilter
{
    std::u16string description;
    std::vector<std::u16string> patterns; // e.g. u"*.trvx"
};

// What a chooser is asked to show.
struct FileChooserRequest
{
    bool save = false;
    std::u16string title; // "Open" or "Save As" when the request names none
    std::vector<FileFilter> filters;
    std::size_t initialFilter = 0;
    std::u16string folder;   // the folder to start in, '/' separated
    std::u16string fileName; // the name to start with; empty when the request gave a pattern
    DWORD flags = 0;
    std::u16string problem; // why the previous answer was refused, when asked again
};

class IFileChooser
{
public:
    virtual ~IFileChooser() = default;
    // Shows the chooser and returns the chosen full path, or nothing when the user cancels.
    virtual std::optional<std::u16string> Choose(const FileChooserRequest& request) = 0;
    // Asks whether the existing file at `path` may be replaced.
    virtual bool ConfirmReplace(const std::u16string& path) = 0;
};

// Makes `chooser` answer every later request (the caller keeps it alive); null brings back the
// desktop's native chooser.
void SetFileChooser(IFileChooser* chooser);
// The desktop's native chooser (GTK 3). Without a display it cancels every request.
IFileChooser& NativeFileChooser();

} // namespace platform
