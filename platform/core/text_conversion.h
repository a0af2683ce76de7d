// This file contains the conversions between UTF-8 and UTF-16 text under their Windows names, and
// the safe copy, length and join helpers for fixed UTF-16 and UTF-8 fields. A result that does not
// fit is reported (0, or STRSAFE_E_INSUFFICIENT_BUFFER with a truncated, terminated text) and is
// never written past the end of its buffer. The system code page (CP_ACP) is UTF-8 here.
#pragma once

#include "platform/core/win_types.h"

#include <cstddef>
#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);
constexpr HRESULT STRSAFE_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057u);
constexpr std::size_t STRSAFE_MAX_CCH = 2147483647;

// UTF-8 (CP_UTF8 or CP_ACP) to UTF-16. cbMultiByte -1 converts up to and including the NUL.
// Returns the units written, or the units needed when cchWideChar is 0; returns 0 when the output
// does not fit (nothing meaningful is left in the buffer), on a bad argument or code page, and on
// malformed input with MB_ERR_INVALID_CHARS (without it, malformed bytes become U+FFFD).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar);

// UTF-16 to UTF-8 (CP_UTF8 or CP_ACP). cchWideChar -1 converts up to and including the NUL.
// Returns the bytes written, or needed when cbMultiByte is 0; 0 when the output does not fit, on a
// bad argument (defaultChar and usedDefaultChar must be null for UTF-8), and on a lone surrogate
// with WC_ERR_INVALID_CHARS (without it, a lone surrogate becomes U+FFFD).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, BOOL* usedDefaultChar);

// Copies src into dest of cchDest units. S_OK; STRSAFE_E_INSUFFICIENT_BUFFER with the text cut
// (never inside a surrogate pair) and terminated; STRSAFE_E_INVALID_PARAMETER for a zero size.
HRESULT StringCchCopyW(LPWSTR dest, std::size_t cchDest, LPCWSTR src);

// Appends src to the terminated text in dest; results as StringCchCopyW. A dest without a
// terminator within cchDest units gives STRSAFE_E_INVALID_PARAMETER and is left as it was.
HRESULT StringCchCatW(LPWSTR dest, std::size_t cchDest, LPCWSTR src);

// Length in units of a text that must end within cchMax units. S_OK, or
// STRSAFE_E_INVALID_PARAMETER (and *pcchLength 0) for a null or unterminated text.
HRESULT StringCchLengthW(LPCWSTR text, std::size_t cchMax, std::size_t* pcchLength);

// Formats into dest of cchDest units. Understands %s (an LPCWSTR argument), %d (int), %u
// (unsigned) and %%. Results as StringCchCopyW; an unknown directive gives
// STRSAFE_E_INVALID_PARAMETER with dest emptied.
HRESULT StringCchPrintfW(LPWSTR dest, std::size_t cchDest, LPCWSTR format, ...);

namespace platform
{
// Whole-text conversions; malformed sequences and lone surrogates become U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

// Length of the longest prefix of text that holds at most maxBytes bytes and does not end inside a
// UTF-8 sequence.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);

// Copies text into a field of destSize bytes, cut at a character boundary, always terminated when
// destSize > 0. Returns the bytes copied, without the NUL.
std::size_t CopyUtf8Truncated(char* dest, std::size_t destSize, std::string_view text);

// Converts text into a field of destUnits UTF-16 units, cut at a character boundary, always
// terminated when destUnits > 0. Returns true when the whole text fitted.
bool Utf8ToWideTruncated(std::string_view text, WCHAR* dest, std::size_t destUnits);
} // namespace platform
