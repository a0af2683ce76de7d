// This file contains the file services the program calls by their Windows names: copying a file,
// asking whether something exists at a path, finding the file-name part of a path and splitting a
// path into drive, folder, name and extension. Both '\' and '/' separate path elements; the file
// system calls read '\' as '/'. A failed copy leaves the target as it was; a failed split leaves
// every output buffer empty.
#pragma once

#include "platform/core/win_types.h"

using errno_t = int;

// Copies `existing` to `newName`; with `failIfExists` an existing target is kept and FALSE returned.
// Writes a temporary file beside the target and renames it over, so a failure leaves the target as
// it was. Returns FALSE for a missing source, a folder as source or any I/O error.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists);
// As CopyFileW with UTF-8 paths.
BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists);

// TRUE when a file or a folder exists at `path`; FALSE for none, an empty path or a null pointer.
BOOL PathFileExistsW(LPCWSTR path);
// As PathFileExistsW with a UTF-8 path.
BOOL PathFileExistsA(LPCSTR path);

// The text after the last '\', '/' or drive colon of `path` (the whole path when it has none, an
// empty text when it ends with a separator); null for a null path. Points into `path`.
LPCWSTR PathFindFileNameW(LPCWSTR path);
LPWSTR PathFindFileNameW(LPWSTR path);
// As PathFindFileNameW for UTF-8 text.
LPCSTR PathFindFileNameA(LPCSTR path);
LPSTR PathFindFileNameA(LPSTR path);

// Splits `path` into drive ("C:" when the path starts with a letter and ':'), folder (up to and
// including the last separator), file name and extension (the last element's text from its last
// dot on, the dot included). Each part goes to its buffer of the given size in units, terminator
// included; a null buffer with size 0 skips that part. Returns 0; EINVAL for a null path or a null
// buffer with a non-zero size, ERANGE when a part does not fit. On failure every given buffer is
// left holding an empty text.
errno_t _wsplitpath_s(LPCWSTR path, LPWSTR drive, SIZE_T driveSize, LPWSTR dir, SIZE_T dirSize, LPWSTR fname,
                      SIZE_T fnameSize, LPWSTR ext, SIZE_T extSize);
// As _wsplitpath_s for UTF-8 text; sizes in bytes.
errno_t _splitpath_s(LPCSTR path, LPSTR drive, SIZE_T driveSize, LPSTR dir, SIZE_T dirSize, LPSTR fname,
                     SIZE_T fnameSize, LPSTR ext, SIZE_T extSize);
