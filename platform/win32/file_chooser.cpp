// This file contains GetOpenFileNameW and GetSaveFileNameW: the request is read from OPENFILENAMEW,
// handed to the installed chooser, and its answer checked against the flags; a refused answer is
// asked for again (up to a limit, so a chooser that never gives a usable answer ends as a cancel).
// The caller's buffers are written only when an answer is accepted.
#include "platform/win32/file_chooser.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/modal_redraw.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform
{
namespace
{

constexpr int kMaxAttempts = 64;

struct ChooserState
{
    IFileChooser* installed = nullptr;
    DWORD lastError = 0;
};

ChooserState& State()
{
    static ChooserState state;
    return state;
}

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

std::u16string Slashes(std::u16string path)
{
    for (char16_t& c : path)
    {
        if (c == u'\\')
            c = u'/';
    }
    return path;
}

std::filesystem::path NativePath(const std::u16string& path)
{
    return std::filesystem::path(WideToUtf8(Slashes(path)));
}

// Filter pairs: description, then patterns separated by ';', closed by an empty text.
std::vector<FileFilter> ReadFilters(LPCWSTR filter)
{
    std::vector<FileFilter> filters;
    for (const WCHAR* p = filter; p && *p;)
    {
        FileFilter entry;
        entry.description = p;
        p += entry.description.size() + 1;
        if (!*p)
            break;
        std::u16string patterns = p;
        p += patterns.size() + 1;
        std::size_t start = 0;
        while (start <= patterns.size())
        {
            const std::size_t end = std::min(patterns.find(u';', start), patterns.size());
            if (end > start)
                entry.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

FileChooserRequest ReadRequest(const OPENFILENAMEW& ofn, bool save)
{
    FileChooserRequest request;
    request.save = save;
    request.title = ofn.lpstrTitle ? std::u16string(ofn.lpstrTitle) : (save ? u"Save As" : u"Open");
    request.filters = ReadFilters(ofn.lpstrFilter);
    if (ofn.nFilterIndex > 0 && ofn.nFilterIndex <= request.filters.size())
        request.initialFilter = ofn.nFilterIndex - 1;
    request.flags = ofn.Flags;

    std::u16string initial;
    for (DWORD i = 0; i < ofn.nMaxFile && ofn.lpstrFile[i]; ++i)
        initial.push_back(ofn.lpstrFile[i]);
    std::size_t split = initial.size();
    while (split > 0 && !IsSeparator(initial[split - 1]))
        --split;
    std::u16string folder = initial.substr(0, split);
    std::u16string name = initial.substr(split);
    if (name.find_first_of(u"*?") != std::u16string::npos)
        name.clear();
    if (folder.empty() && ofn.lpstrInitialDir)
        folder = ofn.lpstrInitialDir;
    if (folder.empty())
    {
        std::error_code error;
        folder = Utf8ToWide(std::filesystem::current_path(error).string());
    }
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    request.folder = Slashes(folder);
    request.fileName = name;
    return request;
}

// The position just after the last separator of a path.
std::size_t NameOffset(const std::u16string& path)
{
    std::size_t offset = path.size();
    while (offset > 0 && !IsSeparator(path[offset - 1]))
        --offset;
    return offset;
}

// Why an answer cannot be accepted, or empty when it can.
std::u16string Problem(const FileChooserRequest& request, const std::u16string& path)
{
    if (path.empty() || NameOffset(path) == path.size())
        return u"Please give a file name.";
    std::error_code error;
    const std::filesystem::path native = NativePath(path);
    if (std::filesystem::is_directory(native, error))
        return u"Please choose a file, not a folder.";
    if (!request.save && (request.flags & OFN_FILEMUSTEXIST) &&
        !std::filesystem::is_regular_file(native, error))
        return u"The file does not exist: " + path;
    if (request.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))
    {
        const std::filesystem::path folder = native.parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, error))
            return u"The folder does not exist: " + path.substr(0, NameOffset(path));
    }
    return {};
}

BOOL Run(LPOPENFILENAMEW ofn, bool save)
{
    const ModalDialogScope modal;
    ChooserState& state = State();
    state.lastError = 0;
    if (!ofn)
    {
        state.lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
    {
        state.lastError = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    IFileChooser& chooser = state.installed ? *state.installed : NativeFileChooser();
    FileChooserRequest request = ReadRequest(*ofn, save);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt)
    {
        std::optional<std::u16string> answer = chooser.Choose(request);
        if (!answer)
            return FALSE;
        std::u16string path = *answer;
        const std::size_t nameAt = NameOffset(path);
        if (ofn->lpstrDefExt && *ofn->lpstrDefExt && nameAt < path.size() &&
            path.find(u'.', nameAt) == std::u16string::npos)
            path += u"." + std::u16string(ofn->lpstrDefExt);
        request.problem = Problem(request, path);
        if (!request.problem.empty())
            continue;
        std::error_code error;
        if (save && (request.flags & OFN_OVERWRITEPROMPT) &&
            std::filesystem::exists(NativePath(path), error) && !chooser.ConfirmReplace(path))
        {
            request.problem.clear();
            continue;
        }
        if (path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF)
        {
            // As the platform does, the first unit tells the size that would have been needed.
            if (ofn->nMaxFile >= 1)
                ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
            state.lastError = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        std::copy(path.begin(), path.end(), ofn->lpstrFile);
        ofn->lpstrFile[path.size()] = 0;
        const std::size_t offset = NameOffset(path);
        const std::size_t dot = path.rfind(u'.');
        ofn->nFileOffset = static_cast<WORD>(offset);
        ofn->nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot >= offset ? dot + 1 : 0);
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
        {
            const std::size_t length = std::min<std::size_t>(path.size() - offset, ofn->nMaxFileTitle - 1);
            std::copy_n(path.begin() + static_cast<std::ptrdiff_t>(offset), length, ofn->lpstrFileTitle);
            ofn->lpstrFileTitle[length] = 0;
        }
        return TRUE;
    }
    return FALSE;
}

} // namespace

void SetFileChooser(IFileChooser* chooser)
{
    State().installed = chooser;
}

} // namespace platform

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return platform::Run(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return platform::Run(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return platform::State().lastError;
}
