// This file contains the documents-folder lookup of the XDG user-directories convention.
// It reads the environment and at most one small configuration file; a missing or unreadable
// file falls through to the next source, so a folder is always returned.
#include "platform/core/documents_folder.h"
#include "platform/core/text_conversion.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace platform
{
namespace
{
std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = EnvironmentValue("HOME");
    if (home.empty())
    {
        // The reentrant form: media are looked up on worker threads as well.
        passwd record{};
        passwd* entry = nullptr;
        std::vector<char> strings(16384);
        if (getpwuid_r(getuid(), &record, strings.data(), strings.size(), &entry) == 0 && entry != nullptr &&
            entry->pw_dir != nullptr)
            home = entry->pw_dir;
    }
    return home.empty() ? std::string("/") : home;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of a user-dirs.dirs line: a double-quoted "$HOME/..." or absolute path, with
// backslash escapes. Returns an empty string for any other form, which the convention ignores.
std::string ParseUserDirValue(std::string_view value, const std::string& home)
{
    if (value.size() < 2 || value.front() != '"')
        return {};
    std::string text;
    bool closed = false;
    for (std::size_t i = 1; i < value.size(); ++i)
    {
        if (value[i] == '\\' && i + 1 < value.size())
            text.push_back(value[++i]);
        else if (value[i] == '"')
        {
            closed = true;
            break;
        }
        else
            text.push_back(value[i]);
    }
    if (!closed)
        return {};
    if (text == "$HOME")
        return home;
    if (text.rfind("$HOME/", 0) == 0)
        return home + text.substr(5);
    if (!text.empty() && text.front() == '/')
        return text;
    return {};
}

std::string DocumentsFromUserDirs(const std::string& home)
{
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/')
        config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(file, line))
    {
        std::string_view view(line);
        while (!view.empty() && (view.front() == ' ' || view.front() == '\t'))
            view.remove_prefix(1);
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
        if (view.substr(0, key.size()) != key)
            continue;
        // As when the file is sourced by a shell, the last assignment wins.
        if (std::string value = ParseUserDirValue(view.substr(key.size()), home); !value.empty())
            found = value;
    }
    return found;
}
} // namespace

std::string DocumentsFolderUtf8()
{
    std::string folder = EnvironmentValue("XDG_DOCUMENTS_DIR");
    if (folder.empty())
    {
        const std::string home = HomeFolder();
        folder = DocumentsFromUserDirs(home);
        if (folder.empty())
            folder = (home == "/" ? std::string() : home) + "/Documents";
    }
    return WithoutTrailingSlash(folder);
}
} // namespace platform

HRESULT SHGetFolderPathW(HWND, int csidl, void*, DWORD, LPWSTR path)
{
    if (path == nullptr || (csidl & ~CSIDL_FLAG_CREATE) != CSIDL_PERSONAL)
        return E_INVALIDARG;
    path[0] = 0;
    const std::string folder = platform::DocumentsFolderUtf8();
    if ((csidl & CSIDL_FLAG_CREATE) != 0)
    {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return E_FAIL;
    }
    if (!platform::Utf8ToWideTruncated(folder, path, MAX_PATH))
    {
        path[0] = 0;
        return E_FAIL;
    }
    return S_OK;
}
