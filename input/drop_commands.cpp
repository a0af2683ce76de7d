// This file contains the dropped-file command. Models added one after another as "next object"
// each land right after the object in front, so they are added in reverse name order to stand in
// name order after it. The ring is reloaded once, after everything was added.
#include "input/drop_commands.h"

#include "input/command_ids.h"
#include "input/file_commands.h"
#include "input/undo_history.h"
#include "scene/chain_loading.h"

#include "book/book_file_name.h"
#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/loading/model_file.h"
#include "platform/win32/win_user.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

namespace fs = std::filesystem;

constexpr char16_t kProgramTitle[] = u"Tavrin 3D Viveruzi";
// Names listed in the message per reason; the rest are counted.
constexpr std::size_t kNamesShown = 8;

std::string FileName(const std::string& path)
{
    const fs::path name = fs::path(path).filename();
    return name.empty() ? fs::path(path).parent_path().filename().string() : name.string();
}

bool ByName(const std::string& a, const std::string& b)
{
    const std::string nameA = FileName(a);
    const std::string nameB = FileName(b);
    return nameA != nameB ? nameA < nameB : a < b;
}

// The model files directly inside `folder`, in name order; folders inside it are not entered, and
// a folder that cannot be read gives none.
std::vector<std::string> ModelFilesIn(const std::string& folder)
{
    std::vector<std::string> models;
    platform::Failure failure;
    platform::ModelFilesInFolder(folder, models, failure);
    return models;
}

// What could not be added, by reason, for the one message at the end.
struct LeftOut
{
    std::vector<std::string> overLimit;
    std::vector<std::string> notModels;
    std::vector<std::string> emptyFolders;
    std::vector<std::string> notWritten;
    std::string notWrittenReason; // the store's words for the latest of them
    std::vector<std::string> besideBook;
    bool noBook = false;
};

void NoteNotWritten(const std::string& model, LeftOut& leftOut)
{
    leftOut.notWritten.push_back(model);
    if (g_pCarousel->m_failure)
        leftOut.notWrittenReason = g_pCarousel->m_failure.reason;
}

// Adds `models` after the object in front, in their order, as far as the book has room.
bool AddAfterFront(const std::vector<std::string>& models, LeftOut& leftOut)
{
    const std::size_t room = static_cast<std::size_t>(std::max(kMaxBookObjects - g_pCarousel->GetCount(), 0));
    const std::size_t taken = std::min(room, models.size());
    leftOut.overLimit.insert(leftOut.overLimit.end(), models.begin() + static_cast<std::ptrdiff_t>(taken),
                             models.end());
    bool added = false;
    for (std::size_t i = taken; i-- > 0;)
    {
        if (AddModelFile(IDM_ADD_NEXT_OBJECT, models[i]))
            added = true;
        else
            NoteNotWritten(models[i], leftOut);
    }
    return added;
}

// A new chain after the current chain holding `models` in their order, as far as the book has room.
bool AddChain(const std::vector<std::string>& models, LeftOut& leftOut)
{
    if (!CanAddObjects())
    {
        leftOut.overLimit.insert(leftOut.overLimit.end(), models.begin(), models.end());
        return false;
    }
    if (!AddModelFile(IDM_ADD_NEXT_CHAIN, models.front()))
    {
        NoteNotWritten(models.front(), leftOut);
        return false;
    }
    AddAfterFront(std::vector<std::string>(models.begin() + 1, models.end()), leftOut);
    return true;
}

void AppendNames(std::u16string& text, const std::vector<std::string>& paths, const char16_t* reason)
{
    if (paths.empty())
        return;
    std::u16string names;
    for (std::size_t i = 0; i < paths.size() && i < kNamesShown; ++i)
        names += (i ? u", " : u"") + platform::Utf8ToWide(FileName(paths[i]));
    if (paths.size() > kNamesShown)
        names += u" and " + platform::Utf8ToWide(std::to_string(paths.size() - kNamesShown)) + u" more";
    text += u"\n" + names + u": " + reason;
}

void TellLeftOut(const LeftOut& leftOut)
{
    std::u16string text;
    if (leftOut.noBook)
        text += u"\nNo book that can be changed is open.";
    AppendNames(text, leftOut.besideBook, u"a book was dropped with them and opened instead");
    AppendNames(text, leftOut.notModels, u"not model files");
    AppendNames(text, leftOut.emptyFolders, u"folders without model files");
    AppendNames(text, leftOut.overLimit, u"the book holds at most 100 objects");
    const std::u16string why = leftOut.notWrittenReason.empty()
                                   ? std::u16string()
                                   : u" (" + platform::Utf8ToWide(leftOut.notWrittenReason) + u")";
    AppendNames(text, leftOut.notWritten, (u"could not be written into the book" + why).c_str());
    if (text.empty())
        return;
    MessageBoxW(DXUTGetHWND(), (u"Not everything dropped was added." + text).c_str(), kProgramTitle,
                MB_OK | MB_ICONWARNING);
}

} // namespace

void DropFilesCommand(HDROP drop)
{
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        std::u16string file(DragQueryFileW(drop, i, nullptr, 0), u'\0');
        DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size() + 1));
        paths.push_back(platform::WideToUtf8(file));
    }
    DragFinish(drop);
    DropPaths(paths);
}

void DropPaths(const std::vector<std::string>& paths)
{
    if (!g_pCarousel || paths.empty())
        return;
    LeftOut leftOut;
    std::vector<std::string> books;
    std::vector<std::string> models;
    std::vector<std::string> folders;
    for (const std::string& path : paths)
    {
        std::error_code error;
        if (fs::is_directory(path, error))
            folders.push_back(path);
        else if (IsBookFileName(path))
            books.push_back(path);
        else if (platform::IsModelFileName(path))
            models.push_back(path);
        else
            leftOut.notModels.push_back(path);
    }
    // A book replaces the open one, so nothing dropped with it is added to either.
    if (!books.empty())
    {
        std::sort(books.begin(), books.end(), ByName);
        leftOut.besideBook.insert(leftOut.besideBook.end(), books.begin() + 1, books.end());
        leftOut.besideBook.insert(leftOut.besideBook.end(), models.begin(), models.end());
        leftOut.besideBook.insert(leftOut.besideBook.end(), folders.begin(), folders.end());
        OpenBookFile(books.front());
        TellLeftOut(leftOut);
        return;
    }
    // A book open for viewing takes nothing; that is said once for the whole drop.
    if ((!models.empty() || !folders.empty()) && RefuseChangeOfReadOnlyBook())
        return;
    std::sort(models.begin(), models.end(), ByName);
    std::sort(folders.begin(), folders.end(), ByName);
    // A full book takes none and says so by name; without a book that can be changed, none is named.
    const bool full = g_pCarousel->m_pBook && g_pCarousel->GetCount() >= kMaxBookObjects;
    if ((!models.empty() || !folders.empty()) && !CanAddObjects() && !full)
    {
        leftOut.noBook = true;
        TellLeftOut(leftOut);
        return;
    }
    // One drop is one command to take back, however many models and folders it brought.
    BeginUndoGroup(u"Drop");
    bool added = !models.empty() && AddAfterFront(models, leftOut);
    for (const std::string& folder : folders)
    {
        const std::vector<std::string> folderModels = ModelFilesIn(folder);
        if (folderModels.empty())
            leftOut.emptyFolders.push_back(folder);
        else
            added = AddChain(folderModels, leftOut) || added;
    }
    EndUndoGroup();
    if (added)
        ReloadChain();
    TellLeftOut(leftOut);
}
