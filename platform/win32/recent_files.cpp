// This file contains the recent-files list over GtkRecentManager. The manager writes its file a
// moment after a change, from GLib's main loop, which this program does not run between dialogs;
// its "changed" signal is emitted at once instead, which writes the list before AddRecentFile
// returns. The manager reads the desktop's settings (whether the list is kept, how long files
// stay on it) through GTK, which needs a display: without one the list is not used at all. Times in the list
// are whole seconds, so files used within one second are ordered by when this process added them.
#include "platform/win32/recent_files.h"

#include "platform/win32/gtk_session.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace platform
{
namespace
{

struct RecentState
{
    std::map<std::string, unsigned long long> addedHere; // uri -> order of this process's additions
    unsigned long long additions = 0;
};

RecentState& State()
{
    static RecentState state;
    return state;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsOfKind(GtkRecentInfo* info, const RecentFileKind& kind)
{
    const char* mime = gtk_recent_info_get_mime_type(info);
    if (mime && kind.mimeType == mime)
        return true;
    const std::string uri = Lower(gtk_recent_info_get_uri(info));
    const std::string extension = Lower(kind.extension);
    return !extension.empty() && uri.size() > extension.size() &&
           uri.compare(uri.size() - extension.size(), extension.size(), extension) == 0;
}

struct Entry
{
    std::string path;
    long long modified = 0;
    unsigned long long addedHere = 0; // 0: not added by this process
    std::size_t position = 0;         // in the manager's list
};

} // namespace

bool AddRecentFile(const std::string& path, const RecentFileKind& kind)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || path.empty())
        return false;
    if (!StartGtk())
        return false;
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    gchar* uri = manager ? g_filename_to_uri(absolute.c_str(), nullptr, nullptr) : nullptr;
    if (!uri)
        return false;
    const std::string name = absolute.filename().string();
    GtkRecentData data{};
    data.display_name = const_cast<gchar*>(name.c_str());
    data.mime_type = const_cast<gchar*>(kind.mimeType.c_str());
    data.app_name = const_cast<gchar*>(kind.application.c_str());
    data.app_exec = const_cast<gchar*>(kind.command.c_str());
    const bool added = gtk_recent_manager_add_full(manager, uri, &data) == TRUE;
    if (added)
    {
        State().addedHere[uri] = ++State().additions;
        g_signal_emit_by_name(manager, "changed");
    }
    g_free(uri);
    return added;
}

bool RemoveRecentFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || path.empty() || !StartGtk())
        return false;
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    gchar* uri = manager ? g_filename_to_uri(absolute.c_str(), nullptr, nullptr) : nullptr;
    if (!uri)
        return false;
    const bool removed = gtk_recent_manager_remove_item(manager, uri, nullptr) == TRUE;
    if (removed)
    {
        State().addedHere.erase(uri);
        g_signal_emit_by_name(manager, "changed");
    }
    g_free(uri);
    return removed;
}

std::vector<std::string> RecentFiles(const RecentFileKind& kind, std::size_t count)
{
    if (!StartGtk())
        return {};
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    if (!manager)
        return {};
    std::vector<Entry> entries;
    GList* items = gtk_recent_manager_get_items(manager);
    std::size_t position = 0;
    for (GList* item = items; item; item = item->next, ++position)
    {
        auto* info = static_cast<GtkRecentInfo*>(item->data);
        if (!gtk_recent_info_is_local(info) || !IsOfKind(info, kind))
            continue;
        gchar* file = g_filename_from_uri(gtk_recent_info_get_uri(info), nullptr, nullptr);
        if (!file)
            continue;
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error))
        {
            const auto found = State().addedHere.find(gtk_recent_info_get_uri(info));
            entries.push_back({file, static_cast<long long>(gtk_recent_info_get_modified(info)),
                               found == State().addedHere.end() ? 0 : found->second, position});
        }
        g_free(file);
    }
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b)
              {
                  if (a.modified != b.modified)
                      return a.modified > b.modified;
                  if (a.addedHere != b.addedHere)
                      return a.addedHere > b.addedHere;
                  return a.position > b.position;
              });
    std::vector<std::string> files;
    for (std::size_t i = 0; i < entries.size() && i < count; ++i)
        files.push_back(entries[i].path);
    return files;
}

} // namespace platform
