// This file contains the file and content command handlers. Chosen paths are converted to UTF-8
// before they reach the book, which stores nothing else. Each edit command is one change of the
// book that reaches its file whole (content rows and grid together); a command that cannot
// complete (no book, the object limit, a write that fails) leaves the book and the ring as they
// were, and a failed write, open or save tells the user why. A command in the file is recorded in
// the undo history.
#include "input/file_commands.h"

#include "input/book_messages.h"
#include "input/file_choosers.h"
#include "input/recent_book_list.h"
#include "input/undo_history.h"
#include "input/unsaved_changes.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/book_records.h"
#include "book/carousel.h"

#include "platform/core/file_services.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/win_user.h"

#include <string>
#include <utility>

namespace
{

// The chosen path as UTF-8; false for a path that does not convert (it then reaches no book).
bool ChosenPathToUtf8(const WCHAR* file, std::string& path)
{
    char utf8[1024];
    if (WideCharToMultiByte(CP_UTF8, 0, file, -1, nullptr, 0, nullptr, nullptr) <= 0)
        return false;
    if (WideCharToMultiByte(CP_UTF8, 0, file, -1, utf8, static_cast<int>(sizeof utf8), nullptr, nullptr) <= 0)
        return false;
    path = utf8;
    return true;
}

bool HasBook()
{
    return g_pCarousel && g_pCarousel->m_pBook;
}

// A read-only book is open for viewing: changes could never be saved in it.
bool HasWritableBook()
{
    return HasBook() && !g_pCarousel->m_bReadOnly;
}

// An edit command begins and ends its change of the book, which reaches the file whole or not at
// all; the user is told when it cannot be written. A change that was not written is undone in the
// book, and the ring is shown as the book is again.
bool BeginBookChange()
{
    if (g_pCarousel->BeginChange())
        return true;
    TellBookChangeNotWritten(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
    return false;
}

bool EndBookChange()
{
    if (g_pCarousel->EndChange())
        return true;
    TellBookChangeNotWritten(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
    ReloadChain();
    return false;
}

// The names Undo and Redo give the commands, as the menu names them.
std::u16string AddCommandName(int id)
{
    switch (id)
    {
    case IDM_ADD_PREVIOUS_CHAIN:
        return u"Add to Previous Chain";
    case IDM_ADD_NEXT_CHAIN:
        return u"Add to Next Chain";
    case IDM_ADD_PREVIOUS_OBJECT:
        return u"Add to Previous Object";
    default:
        return u"Add to Next Object";
    }
}

std::u16string ExchangeCommandName(int id)
{
    switch (id)
    {
    case IDM_EXCHANGE_PREVIOUS_CHAIN:
        return u"Exch Previous Chain";
    case IDM_EXCHANGE_NEXT_CHAIN:
        return u"Exch Next Chain";
    case IDM_EXCHANGE_PREVIOUS_OBJECT:
        return u"Exch Previous Object";
    default:
        return u"Exch Next Object";
    }
}

// The record of a command whose change is in the file: its one step, and the front cell and slot
// before it and now.
UndoRecord RecordOf(std::u16string name, int frontBefore, int slotBefore, UndoStep step)
{
    UndoRecord record;
    record.name = std::move(name);
    record.steps.push_back(std::move(step));
    record.frontBefore = frontBefore;
    record.slotBefore = slotBefore;
    record.frontAfter = g_pCarousel->GetRef();
    record.slotAfter = BookGetSlot(g_pCarousel->m_pBook);
    return record;
}

} // namespace

bool RefuseChangeOfReadOnlyBook()
{
    if (!HasBook() || !g_pCarousel->m_bReadOnly)
        return false;
    TellBookChangeRefused(g_pCarousel->m_strPath, g_pCarousel->IsOpenElsewhere());
    return true;
}

bool OpenBookCommand()
{
    WCHAR file[kChooserPathUnits];
    FormatInitialChooserName(ChooserKind::OpenBook, file);
    if (!ChooseBookFileToOpen(file) || !g_pCarousel)
        return false;
    std::string path;
    if (!ChosenPathToUtf8(file, path))
        return false;
    return OpenBookFile(path);
}

bool OpenBookFile(const std::string& path)
{
    // The unsaved book the user changed would go without a trace: the user decides first.
    if (!g_pCarousel || !SettleUnsavedChanges())
        return false;
    const std::string openPath = g_pCarousel->m_strPath;
    const Book* openBook = g_pCarousel->m_pBook;
    if (!g_pCarousel->Open(path))
    {
        // The open book stays open: either the file was no book, or the open one could not be
        // written back before it was released.
        // A file that does not open has no place among the Recent Books, whoever put it on the
        // desktop's list.
        if (g_pCarousel->m_report.kind != BookFileKind::Book)
        {
            TellBookNotOpened(path, g_pCarousel->m_report);
            ForgetRecentBook(path, g_pCarousel->m_report.kind);
        }
        else
        {
            TellBookNotSaved(openPath, g_pCarousel->m_failure.reason);
        }
        return false;
    }
    if (g_pCarousel->m_bReadOnly)
        TellBookReadOnly(path, g_pCarousel->IsOpenElsewhere());
    RememberRecentBook(path);
    // The history belongs to the book it changed; an Open of this very book keeps it open, and its
    // history with it.
    if (g_pCarousel->m_pBook != openBook)
        ForgetUndoHistory();
    ForgetAllObjects();
    ReloadChain();
    return true;
}

void SaveBookCommand()
{
    if (!HasBook())
        return;
    // A book without a file gets one as Save As gives it.
    if (g_pCarousel->IsUnsaved())
    {
        SaveBookAsChosenFile();
        return;
    }
    if (!g_pCarousel->Save())
        TellBookNotSaved(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
    else
        RememberRecentBook(g_pCarousel->m_strPath);
}

bool SaveBookAsCommand()
{
    return SaveBookAsChosenFile() != SaveAsOutcome::Cancelled;
}

SaveAsOutcome SaveBookAsChosenFile()
{
    if (!g_pCarousel)
        return SaveAsOutcome::Cancelled;
    WCHAR file[kChooserPathUnits];
    FormatInitialChooserName(ChooserKind::SaveBook, file);
    if (!ChooseBookFileToSave(file))
        return SaveAsOutcome::Cancelled;
    std::string path;
    if (!ChosenPathToUtf8(file, path) || !HasBook())
        return SaveAsOutcome::Failed;
    const std::string oldPath = g_pCarousel->m_strPath;
    const std::string oldName = g_pCarousel->ShownName();
    if (g_pCarousel->SaveAs(path))
    {
        RememberRecentBook(g_pCarousel->m_strPath);
        return SaveAsOutcome::Saved;
    }
    // Only when the old file is gone as well does the book stay on a copy it could not write.
    if (g_pCarousel->m_strPath == oldPath)
        TellBookNotSavedAs(oldName, path, g_pCarousel->m_failure.reason);
    else
        TellBookNotSaved(path, g_pCarousel->m_failure.reason);
    return SaveAsOutcome::Failed;
}

void AddModelCommand(int id)
{
    // Refused before the chooser: a model chosen for nothing would be the user's time lost.
    if (id < IDM_ADD_PREVIOUS_CHAIN || id > IDM_ADD_NEXT_OBJECT || RefuseChangeOfReadOnlyBook())
        return;
    // A model chosen for a full book could only be dropped: the user learns the limit first.
    if (HasWritableBook() && g_pCarousel->GetCount() >= kMaxBookObjects)
    {
        TellBookFull(g_pCarousel->ShownName(), kMaxBookObjects);
        return;
    }
    WCHAR file[kChooserPathUnits];
    FormatInitialChooserName(ChooserKind::OpenModel, file);
    if (!ChooseModelFile(file))
        return;
    std::string path;
    if (!ChosenPathToUtf8(file, path))
        return;
    if (AddModelFile(id, path))
        ReloadChain();
    else if (HasBook() && g_pCarousel->m_failure)
        TellBookChangeNotWritten(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
}

bool CanAddObjects()
{
    return HasWritableBook() && g_pCarousel->GetCount() < kMaxBookObjects;
}

bool AddModelFile(int id, const std::string& path)
{
    if (id < IDM_ADD_PREVIOUS_CHAIN || id > IDM_ADD_NEXT_OBJECT || !CanAddObjects())
        return false;
    // The content row and the new cell reach the file together or not at all.
    g_pCarousel->m_failure = {};
    if (!g_pCarousel->BeginChange())
        return false;
    // A cell whose content row is missing would show nothing and could never be filled in.
    if (!g_pCarousel->AddContent(path))
    {
        g_pCarousel->CancelChange();
        return false;
    }

    Book* book = g_pCarousel->m_pBook;
    const int slotBefore = BookGetSlot(book);
    const int frontBefore = g_pCarousel->GetRef();
    const int ref = book->nref;
    switch (id)
    {
    case IDM_ADD_PREVIOUS_CHAIN:
        g_pCarousel->InsertDown(ref);
        BookSetSlot(book, 0);
        break;
    case IDM_ADD_NEXT_CHAIN:
        g_pCarousel->InsertUp(ref);
        BookSetSlot(book, 0);
        break;
    case IDM_ADD_PREVIOUS_OBJECT:
        g_pCarousel->InsertRight(ref);
        break;
    case IDM_ADD_NEXT_OBJECT:
        g_pCarousel->InsertLeft(ref);
        break;
    default:
        break;
    }
    const BookCellPlace place = g_pCarousel->CurrentPlace();
    g_pCarousel->SetPath(path);
    g_pCarousel->SetName(PathFindFileNameA(path.c_str()));
    g_pCarousel->AdvanceRef();

    if (id == IDM_ADD_PREVIOUS_OBJECT)
    {
        g_pCarousel->MoveLeft();
        g_nCurrent = g_nCurrent - 1 < 0 ? g_pCarousel->GetChainCount() - 1 : g_nCurrent - 1;
        BookSetSlot(book, g_nCurrent);
    }
    else if (id == IDM_ADD_NEXT_OBJECT)
    {
        g_pCarousel->MoveRight();
        g_nCurrent = g_nCurrent + 1 >= g_pCarousel->GetChainCount() ? 0 : g_nCurrent + 1;
        BookSetSlot(book, g_nCurrent);
    }
    // A change that was not written is undone in the book; the ring is shown as the book is again.
    if (!g_pCarousel->EndChange())
    {
        BookSetSlot(book, slotBefore);
        ReloadChain();
        return false;
    }
    AddedCell added{};
    // The first object of an empty book could only be taken out by leaving a book of none.
    if (frontBefore < 0 || !g_pCarousel->FindContent(ref, added.content))
    {
        ForgetUndoHistory();
        return true;
    }
    added.place = place;
    RecordCommand(RecordOf(AddCommandName(id), frontBefore, slotBefore, std::move(added)));
    return true;
}

void DeleteObjectCommand()
{
    if (RefuseChangeOfReadOnlyBook() || !HasWritableBook() || g_pCarousel->GetCount() <= 1)
        return;
    const int ref = g_pCarousel->GetRef();
    // What an undo puts back: the row, the place and the orientation the deletion takes away.
    DeletedCell deleted{};
    const bool recorded = g_pCarousel->FindContent(ref, deleted.content);
    deleted.place = g_pCarousel->CurrentPlace();
    if (const auto found = g_ObjectArcBalls.find(ref); found != g_ObjectArcBalls.end())
        deleted.orientation = found->second;
    const int slotBefore = BookGetSlot(g_pCarousel->m_pBook);
    if (!BeginBookChange())
        return;
    g_pCarousel->DeleteCurrent();
    if (!EndBookChange())
        return;
    ForgetObject(ref);
    // The book does not read the new current cell's content; the reload takes names from it.
    g_pCarousel->ReadContent();
    ReloadChain();
    if (!recorded)
    {
        ForgetUndoHistory();
        return;
    }
    RecordCommand(RecordOf(u"Delete Object", ref, slotBefore, std::move(deleted)));
}

void ExchangeCommand(int id)
{
    // Without a book there is nothing to exchange, and the ring keeps what it shows.
    if (id < IDM_EXCHANGE_PREVIOUS_CHAIN || id > IDM_EXCHANGE_NEXT_OBJECT || RefuseChangeOfReadOnlyBook() ||
        !HasWritableBook())
        return;
    const int frontBefore = g_pCarousel->GetRef();
    const int slotBefore = BookGetSlot(g_pCarousel->m_pBook);
    if (!BeginBookChange())
        return;
    switch (id)
    {
    case IDM_EXCHANGE_PREVIOUS_CHAIN:
        g_pCarousel->ExchangeDown();
        break;
    case IDM_EXCHANGE_NEXT_CHAIN:
        g_pCarousel->ExchangeUp();
        break;
    case IDM_EXCHANGE_PREVIOUS_OBJECT:
        g_pCarousel->ExchangeRight();
        break;
    case IDM_EXCHANGE_NEXT_OBJECT:
        g_pCarousel->ExchangeLeft();
        break;
    }
    if (!EndBookChange())
        return;
    // The cell that moved into the front place is current; its content is read for the reload.
    g_pCarousel->ReadContent();
    ReloadChain();
    // An exchange in a chain (or a book) of one changed nothing there is to take back.
    const int frontAfter = g_pCarousel->GetRef();
    if (frontAfter == frontBefore)
        return;
    RecordCommand(RecordOf(ExchangeCommandName(id), frontBefore, slotBefore,
                           ExchangedCells{id, frontBefore, frontAfter}));
}
