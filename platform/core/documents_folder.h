// This file contains the lookup of the user's documents folder: the Windows-named call that
// fills a UTF-16 path of MAX_PATH units, and the UTF-8 form the book code composes paths from.
// The folder is XDG_DOCUMENTS_DIR from the environment, else the XDG_DOCUMENTS_DIR line of
// user-dirs.dirs under the XDG configuration folder, else ~/Documents. Nothing is created unless
// CSIDL_FLAG_CREATE is asked for; a failure leaves an empty path.
#pragma once

#include "platform/core/win_types.h"

#include <string>

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Fills path (MAX_PATH units) with the folder named by csidl; only CSIDL_PERSONAL is known.
// S_OK; E_INVALIDARG for another folder or a null path; E_FAIL (path emptied) when the folder
// does not fit in MAX_PATH units or CSIDL_FLAG_CREATE could not create it.
HRESULT SHGetFolderPathW(HWND owner, int csidl, void* token, DWORD flags, LPWSTR path);

namespace platform
{
// The documents folder as UTF-8, without a trailing '/'; never empty.
std::string DocumentsFolderUtf8();
} // namespace platform
