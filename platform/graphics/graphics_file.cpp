// This file contains the whole-file reading of graphics_file.h. The file is opened once and read in
// one pass; a failure closes it and leaves the output empty.
#include "platform/graphics/graphics_file.h"

#include "platform/core/text_conversion.h"
#include "platform/graphics/d3d9.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace platform
{

std::string GraphicsFilePath(LPCWSTR path)
{
    std::string utf8 = WideToUtf8(path ? std::u16string_view(path) : std::u16string_view());
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return utf8;
}

HRESULT ReadGraphicsFile(LPCWSTR path, std::vector<std::uint8_t>* bytes, std::size_t maxBytes)
{
    if (!path || !bytes)
        return E_POINTER;
    bytes->clear();
    const std::string name = GraphicsFilePath(path);
    struct stat info
    {
    };
    if (name.empty() || stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return D3DERR_NOTFOUND;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return E_OUTOFMEMORY;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file)
        return D3DERR_NOTFOUND;
    try
    {
        bytes->resize(static_cast<std::size_t>(info.st_size));
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    if (!bytes->empty() && std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
    {
        bytes->clear();
        return D3DERR_NOTFOUND;
    }
    return S_OK;
}

} // namespace platform
