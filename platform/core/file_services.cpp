// This file contains the file copy, the existence check and the path splitting declared in
// file_services.h. Paths arrive as UTF-16 or UTF-8 text with '\' or '/' separators and are handed
// to std::filesystem as UTF-8 with '/'. A copy that fails half way removes its temporary file and
// leaves the target untouched.
#include "platform/core/file_services.h"

#include <utf8.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace platform
{
namespace
{

// Takes a code unit of either text form, widened by FindFileName. A byte above 0x7F, even one that
// turns negative as a char, never equals either separator.
bool IsSeparator(char32_t c)
{
    return c == U'\\' || c == U'/';
}

// UTF-8 text as the file system reads it: '\' becomes '/'. Returns false for text that is not UTF-8.
bool NativePath(std::string_view utf8Path, std::filesystem::path& native)
{
    if (!utf8::is_valid(utf8Path.begin(), utf8Path.end()))
        return false;
    std::string text(utf8Path);
    // Swapping single bytes cannot damage a longer character: in valid UTF-8, which the check
    // above ensures, each byte of a multi-byte sequence is 0x80 or higher, so a '\' byte is a real
    // backslash.
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
    }
    native = std::filesystem::path(text);
    return true;
}

// UTF-16 text as UTF-8; false for text with unpaired surrogates.
bool Utf8FromWide(LPCWSTR text, std::string& out)
{
    // The view measures the text up to its terminator, so the caller must rule out null first, as
    // CopyFileW and PathFileExistsW do.
    std::u16string_view view(text);
    // utf16to8 reports an unpaired surrogate by throwing; catching it here keeps exceptions away
    // from the BOOL functions. On false, `out` may hold the part converted so far.
    try
    {
        out.clear();
        utf8::utf16to8(view.begin(), view.end(), std::back_inserter(out));
        return true;
    }
    catch (const utf8::exception&)
    {
        return false;
    }
}

// The error_code overload does not throw on a file-system error; a path that cannot be examined
// counts as not there.
bool Exists(LPCSTR path)
{
    std::filesystem::path native;
    if (!path || !*path || !NativePath(path, native))
        return false;
    std::error_code error;
    return std::filesystem::exists(native, error);
}

bool Copy(LPCSTR existing, LPCSTR newName, bool failIfExists)
{
    std::filesystem::path source;
    std::filesystem::path target;
    if (!existing || !newName || !*existing || !*newName || !NativePath(existing, source) ||
        !NativePath(newName, target))
        return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        return false;
    if (failIfExists && std::filesystem::exists(target, error))
        return false;
    // A folder as target is refused before anything is written, even when replacing is allowed.
    if (std::filesystem::is_directory(target, error))
        return false;
    // The copy is written under a name of its own and renamed over the target, so a reader never
    // sees a half-written file and a failure keeps whatever the target held.
    std::filesystem::path partial = target;
    // The name extends the target's own, so both lie in the same folder and the rename stays
    // within one file system. The process id keeps two programs copying to the same target from
    // sharing a temporary file.
    partial += ".partial-" + std::to_string(::getpid());
    if (!std::filesystem::copy_file(source, partial, std::filesystem::copy_options::overwrite_existing,
                                    error))
    {
        std::filesystem::remove(partial, error);
        return false;
    }
    std::filesystem::rename(partial, target, error);
    if (error)
    {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    return true;
}

// Each match moves `name` on, so the last separator wins. A colon counts only as the second unit:
// "C:a.x" gives "a.x", while "b/c:d" gives "c:d".
template <typename Char> Char* FindFileName(Char* path)
{
    if (!path)
        return nullptr;
    Char* name = path;
    for (Char* p = path; *p; ++p)
    {
        if (IsSeparator(static_cast<char32_t>(*p)) || (*p == ':' && p == path + 1))
            name = p + 1;
    }
    return name;
}

// Copies the range [begin, end) and adds the terminator, which needs a unit of its own: ".trvx"
// has 5 units and fits only from size 6 on. A null buffer means the part is not wanted and counts
// as success.
template <typename Char> bool CopyPart(const Char* begin, const Char* end, Char* buffer, SIZE_T size)
{
    if (!buffer)
        return true;
    SIZE_T length = static_cast<SIZE_T>(end - begin);
    if (length + 1 > size)
        return false;
    std::char_traits<Char>::copy(buffer, begin, length);
    buffer[length] = Char(0);
    return true;
}

// Cuts the path at driveEnd, nameBegin and extBegin, so the four parts joined give the path again.
// "C:\books\a.b.trvx" becomes "C:", "\books\", "a.b" and ".trvx".
template <typename Char>
errno_t SplitPath(const Char* path, Char* drive, SIZE_T driveSize, Char* dir, SIZE_T dirSize, Char* fname,
                  SIZE_T fnameSize, Char* ext, SIZE_T extSize)
{
    auto clearAll = [&]
    {
        for (auto [buffer, size] : {std::pair{drive, driveSize}, std::pair{dir, dirSize},
                                    std::pair{fname, fnameSize}, std::pair{ext, extSize}})
        {
            if (buffer && size > 0)
                buffer[0] = Char(0);
        }
    };
    if (!path || (!drive && driveSize) || (!dir && dirSize) || (!fname && fnameSize) || (!ext && extSize))
    {
        clearAll();
        return EINVAL;
    }
    const Char* end = path + std::char_traits<Char>::length(path);
    const Char* p = path;
    const Char* driveEnd = p;
    if (end - p >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
        driveEnd = p + 2;
    const Char* nameBegin = FindFileName(path);
    if (nameBegin < driveEnd)
        nameBegin = driveEnd;
    const Char* extBegin = end;
    // Searches backwards for the last dot and stops at the name's start, so a dot in a folder name
    // is not taken: "a.b/c" has no extension. A name such as ".trvx" is all extension, with an
    // empty file name.
    for (const Char* q = end; q > nameBegin; --q)
    {
        if (q[-1] == '.')
        {
            extBegin = q - 1;
            break;
        }
    }
    // The parts are copied in turn, so when a later one does not fit, the earlier buffers are
    // already filled; clearAll empties them again.
    if (!CopyPart(path, driveEnd, drive, driveSize) || !CopyPart(driveEnd, nameBegin, dir, dirSize) ||
        !CopyPart(nameBegin, extBegin, fname, fnameSize) || !CopyPart(extBegin, end, ext, extSize))
    {
        clearAll();
        return ERANGE;
    }
    return 0;
}

} // namespace
} // namespace platform

BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists)
{
    return platform::Copy(existing, newName, failIfExists != FALSE) ? TRUE : FALSE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists)
{
    std::string source;
    std::string target;
    // Null is tested before the conversion reads the text. An empty text converts to an empty one,
    // which Copy then refuses.
    if (!existing || !newName || !platform::Utf8FromWide(existing, source) ||
        !platform::Utf8FromWide(newName, target))
        return FALSE;
    return CopyFileA(source.c_str(), target.c_str(), failIfExists);
}

BOOL PathFileExistsA(LPCSTR path)
{
    return platform::Exists(path) ? TRUE : FALSE;
}

BOOL PathFileExistsW(LPCWSTR path)
{
    std::string text;
    if (!path || !platform::Utf8FromWide(path, text))
        return FALSE;
    return PathFileExistsA(text.c_str());
}

LPCWSTR PathFindFileNameW(LPCWSTR path)
{
    return platform::FindFileName(path);
}
LPWSTR PathFindFileNameW(LPWSTR path)
{
    return platform::FindFileName(path);
}
LPCSTR PathFindFileNameA(LPCSTR path)
{
    return platform::FindFileName(path);
}
LPSTR PathFindFileNameA(LPSTR path)
{
    return platform::FindFileName(path);
}

errno_t _wsplitpath_s(LPCWSTR path, LPWSTR drive, SIZE_T driveSize, LPWSTR dir, SIZE_T dirSize, LPWSTR fname,
                      SIZE_T fnameSize, LPWSTR ext, SIZE_T extSize)
{
    return platform::SplitPath(path, drive, driveSize, dir, dirSize, fname, fnameSize, ext, extSize);
}

errno_t _splitpath_s(LPCSTR path, LPSTR drive, SIZE_T driveSize, LPSTR dir, SIZE_T dirSize, LPSTR fname,
                     SIZE_T fnameSize, LPSTR ext, SIZE_T extSize)
{
    return platform::SplitPath(path, drive, driveSize, dir, dirSize, fname, fnameSize, ext, extSize);
}
