// This file contains the Locate command. The book-wide look for other missing models reads every
// content row once and looks at each cell's path (a stat), so it costs a few calls per object
// whatever the window shows. A failed write is told with the store's words and the change put back;
// the first object's relocation is written before the question, so a "No" keeps it, and both
// changes make one record of the history.
#include "input/relocate_commands.h"

#include "input/book_messages.h"
#include "input/file_choosers.h"
#include "input/file_commands.h"
#include "input/moved_model_files.h"
#include "input/undo_history.h"
#include "scene/chain_loading.h"
#include "scene/model_problem.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/win_user.h"

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The question's caption, and the command's name in the Undo and Redo items.
constexpr char16_t kLocateCommandName[] = u"Locate Model File";

bool HasBook()
{
    return g_pCarousel && g_pCarousel->m_pBook;
}

// The other objects of the book whose files are missing and are found where `move` put them.
struct FoundModels
{
    std::vector<int> refs;
    std::vector<std::string> paths;
};

struct FoundModelsSearch
{
    const FolderMove* move = nullptr;
    const std::set<int>* cells = nullptr;
    int locatedRef = -1;
    FoundModels found;
};

void VisitContentRow(const BookContent& content, void* context)
{
    auto& search = *static_cast<FoundModelsSearch*>(context);
    // Rows without a cell are no object of the book, and the located one is done.
    if (content.ref == search.locatedRef || !search.cells->contains(content.ref) ||
        !IsMissingModelFile(content.path))
        return;
    if (const std::optional<std::string> moved = MovedModelPath(*search.move, content.path))
    {
        search.found.refs.push_back(content.ref);
        search.found.paths.push_back(*moved);
    }
}

FoundModels FindMovedModels(const FolderMove& move, int locatedRef)
{
    std::set<int> cells;
    for (const BookNode* cell : BookSaveOrder(g_pCarousel->m_pBook))
        cells.insert(cell->ref);
    FoundModelsSearch search;
    search.move = &move;
    search.cells = &cells;
    search.locatedRef = locatedRef;
    // A book whose rows cannot be read offers what was read before the failure.
    BookForEachContent(g_pCarousel->m_pBook, VisitContentRow, &search);
    return std::move(search.found);
}

// The deepest folder that holds every one of `paths`: what the user will recognise as the place
// the models were found.
std::filesystem::path FolderHoldingAll(const std::vector<std::string>& paths)
{
    std::filesystem::path common = std::filesystem::path(paths.front()).parent_path();
    for (const std::string& path : paths)
    {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        std::filesystem::path shared;
        for (auto a = common.begin(), b = folder.begin(); a != common.end() && b != folder.end() && *a == *b;
             ++a, ++b)
            shared /= *a;
        common = shared;
    }
    return common;
}

bool UserWantsMovedModelsLocated(std::size_t count, const std::filesystem::path& folder)
{
    const std::u16string where = u" found in " + platform::Utf8ToWide(folder.string());
    const std::u16string text = count == 1
                                    ? u"1 other missing model was" + where + u". Locate it there too?"
                                    : platform::Utf8ToWide(std::to_string(count)) +
                                          u" other missing models were" + where + u". Locate them there too?";
    return MessageBoxW(DXUTGetHWND(), text.c_str(), kLocateCommandName, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void LocateFrontModel()
{
    const int ref = g_pCarousel->GetRef();
    const std::string oldPath = g_pCarousel->GetPath();
    WCHAR file[kChooserPathUnits];
    if (!ChooseMissingModelFile(oldPath, file) || !HasBook())
        return;
    // The chooser's paths come from the desktop as UTF-8: they convert back whole.
    const std::string newPath = platform::WideToUtf8(file);
    if (newPath == oldPath || !RelocateModelFiles({ref}, {newPath}))
        return;

    const std::optional<FolderMove> move = FolderMoveOf(oldPath, newPath);
    if (!move)
        return;
    FoundModels found = FindMovedModels(*move, ref);
    if (found.refs.empty() || !UserWantsMovedModelsLocated(found.refs.size(), FolderHoldingAll(found.paths)))
        return;
    RelocateModelFiles(found.refs, found.paths);
}

} // namespace

bool CanLocateFrontModel()
{
    return HasBook() && FrontModelFileIsMissing();
}

std::optional<std::vector<std::string>> RelocateModelFiles(const std::vector<int>& refs,
                                                           const std::vector<std::string>& paths)
{
    if (!HasBook() || RefuseChangeOfReadOnlyBook())
        return std::nullopt;
    const std::string book = g_pCarousel->m_strPath;
    if (!g_pCarousel->BeginChange())
    {
        TellBookChangeNotWritten(book, g_pCarousel->m_failure.reason);
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> oldPaths = g_pCarousel->RelocateContent(refs, paths);
    if (!oldPaths)
    {
        g_pCarousel->CancelChange();
        TellBookChangeNotWritten(book, g_pCarousel->m_failure.reason);
        return std::nullopt;
    }
    // The book is back as its file holds it, and the ring still shows it so.
    if (!g_pCarousel->EndChange())
    {
        TellBookChangeNotWritten(book, g_pCarousel->m_failure.reason);
        return std::nullopt;
    }
    g_pCarousel->ReadContent();
    ReloadChainObjects(refs);
    UndoRecord record;
    record.name = kLocateCommandName;
    record.steps.push_back(RelocatedFiles{refs, *oldPaths, paths});
    record.frontBefore = record.frontAfter = g_pCarousel->GetRef();
    record.slotBefore = record.slotAfter = BookGetSlot(g_pCarousel->m_pBook);
    RecordCommand(std::move(record));
    return oldPaths;
}

void LocateModelCommand()
{
    if (!CanLocateFrontModel() || RefuseChangeOfReadOnlyBook())
        return;
    // The front object and the others found with it are one command for Undo.
    BeginUndoGroup(kLocateCommandName);
    LocateFrontModel();
    EndUndoGroup();
}
