// This file contains dropped files. The registry owns every drop until DragFinish, so a message
// that reaches no one leaves nothing unreachable, and a second DragFinish does nothing.
#include "platform/win32/dropped_files.h"

#include "platform/win32/window_registry.h"

#include <algorithm>
#include <memory>

struct PlatformDrop
{
    std::vector<std::u16string> files;
};

namespace platform
{
namespace
{

std::vector<std::unique_ptr<PlatformDrop>>& Drops()
{
    static std::vector<std::unique_ptr<PlatformDrop>> drops;
    return drops;
}

auto FindDrop(HDROP drop)
{
    auto& drops = Drops();
    return std::find_if(drops.begin(), drops.end(),
                        [drop](const auto& entry) { return entry.get() == drop; });
}

} // namespace

HDROP MakeDrop(std::vector<std::u16string> files)
{
    auto drop = std::make_unique<PlatformDrop>();
    drop->files = std::move(files);
    HDROP handle = drop.get();
    Drops().push_back(std::move(drop));
    return handle;
}

bool AcceptsDroppedFiles(HWND window)
{
    return IsLiveWindow(window) && window->acceptsFiles;
}

} // namespace platform

void DragAcceptFiles(HWND window, BOOL accept)
{
    if (platform::IsLiveWindow(window))
        window->acceptsFiles = accept != FALSE;
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size)
{
    if (!drop || platform::FindDrop(drop) == platform::Drops().end())
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::u16string& path = drop->files[index];
    if (!file)
        return static_cast<UINT>(path.size());
    if (size == 0)
        return 0;
    const std::size_t length = std::min<std::size_t>(path.size(), size - 1);
    std::copy_n(path.begin(), length, file);
    file[length] = 0;
    return static_cast<UINT>(length);
}

void DragFinish(HDROP drop)
{
    const auto found = platform::FindDrop(drop);
    if (found != platform::Drops().end())
        platform::Drops().erase(found);
}
