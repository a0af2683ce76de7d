// This file contains the whole-file reading of graphics_file.h. The file is opened once, through
// the regular-file check, and read in one pass; a failure closes it and leaves the output empty.
#include "platform/graphics/graphics_file.h"

#include "platform/core/regular_file.h"
#include "platform/core/text_conversion.h"
#include "platform/graphics/d3d9.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace platform
{
namespace
{

// Passes hr through unchanged, so a failing path can set the reason and return in one statement; a
// null reason drops the text.
HRESULT Refuse(HRESULT hr, std::string text, std::string* reason)
{
    if (reason)
        *reason = std::move(text);
    return hr;
}

} // namespace

std::string GraphicsFilePath(LPCWSTR path)
{
    // A string view must not be built from a null pointer, so a null path becomes an empty one.
    std::string utf8 = WideToUtf8(path ? std::u16string_view(path) : std::u16string_view());
    // Replacing single bytes is enough after the conversion, because UTF-8 never uses the
    // backslash byte inside a multi-byte character.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
}

HRESULT ReadGraphicsFile(LPCWSTR path, std::vector<std::uint8_t>* bytes, std::size_t maxBytes,
                         std::string* reason)
{
    if (!path || !bytes)
        return Refuse(E_POINTER, "no file named", reason);
    bytes->clear();
    const std::string name = GraphicsFilePath(path);
    RegularFile file;
    std::string why;
    if (!OpenRegularFile(name, file, why))
        return Refuse(D3DERR_NOTFOUND, why, reason);
    // Checked before the resize, so an oversized file costs no allocation; a file of exactly
    // maxBytes passes.
    if (file.Size() > maxBytes)
        return Refuse(E_OUTOFMEMORY,
                      "'" + name + "' holds " + std::to_string(file.Size()) + " bytes, more than the " +
                          std::to_string(maxBytes) + " read for one image or effect",
                      reason);
    try
    {
        bytes->resize(static_cast<std::size_t>(file.Size()));
    }
    catch (const std::bad_alloc&)
    {
        return Refuse(E_OUTOFMEMORY, "out of memory reading '" + name + "'", reason);
    }
    std::size_t done = 0;
    // One read may return less than asked: for 10 bytes, a read of 6 leaves done at 6 and the next
    // asks for 4. An empty file skips the loop and succeeds.
    while (done < bytes->size())
    {
        const ssize_t got = ::read(file.Descriptor(), bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the end came before the size measured at opening; errno is meaningful only
        // for a negative result.
        if (got <= 0)
        {
            const std::string error = got < 0 ? std::strerror(errno) : "the file became shorter";
            bytes->clear();
            return Refuse(D3DERR_NOTFOUND, "cannot read '" + name + "': " + error, reason);
        }
        done += static_cast<std::size_t>(got);
    }
    return S_OK;
}

} // namespace platform
