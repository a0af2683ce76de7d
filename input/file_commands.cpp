// This file contains the file and content command handlers. Chosen paths are converted to UTF-8
// before they reach the book, which stores nothing else. A command that cannot complete (no book,
// the object limit, a content row that cannot be written) leaves the book and the ring as they
// were; a failed open or save keeps the open book and tells the user why.
#include "input/file_commands.h"

#include "input/book_messages.h"
#include "input/file_choosers.h"
#include "input/recent_book_list.h"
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
    if (!g_pCarousel)
        return false;
    const std::string openPath = g_pCarousel->m_strPath;
    if (!g_pCarousel->Open(path))
    {
        // The open book stays open: either the file was no book, or the open one could not be
        // written back before it was released.
        if (g_pCarousel->m_report.kind != BookFileKind::Book)
            TellBookNotOpened(path, g_pCarousel->m_report);
        else
            TellBookNotSaved(openPath, g_pCarousel->m_failure.reason);
        return false;
    }
    if (g_pCarousel->m_bReadOnly)
        TellBookReadOnly(path, g_pCarousel->IsOpenElsewhere());
    RememberRecentBook(path);
    ForgetAllObjects();
    ReloadChain();
    return true;
}

void SaveBookCommand()
{
    if (!HasBook())
        return;
    if (!g_pCarousel->Save())
        TellBookNotSaved(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
    else
        RememberRecentBook(g_pCarousel->m_strPath);
}

bool SaveBookAsCommand()
{
    if (!g_pCarousel)
        return false;
    WCHAR file[kChooserPathUnits];
    FormatInitialChooserName(ChooserKind::SaveBook, file);
    if (!ChooseBookFileToSave(file))
        return false;
    std::string path;
    if (!ChosenPathToUtf8(file, path) || !HasBook())
        return true;
    if (g_pCarousel->SaveAs(path))
        RememberRecentBook(g_pCarousel->m_strPath);
    else
        TellBookNotSaved(path, g_pCarousel->m_failure.reason);
    return true;
}

void AddModelCommand(int id)
{
    // Refused before the chooser: a model chosen for nothing would be the user's time lost.
    if (id < IDM_ADD_PREVIOUS_CHAIN || id > IDM_ADD_NEXT_OBJECT || RefuseChangeOfReadOnlyBook())
        return;
    WCHAR file[kChooserPathUnits];
    FormatInitialChooserName(ChooserKind::OpenModel, file);
    if (!ChooseModelFile(file))
        return;
    std::string path;
    if (ChosenPathToUtf8(file, path) && AddModelFile(id, path))
        ReloadChain();
}

bool CanAddObjects()
{
    return HasWritableBook() && g_pCarousel->GetCount() < kMaxBookObjects;
}

bool AddModelFile(int id, const std::string& path)
{
    if (id < IDM_ADD_PREVIOUS_CHAIN || id > IDM_ADD_NEXT_OBJECT || !CanAddObjects())
        return false;
    // A cell whose content row is missing would show nothing and could never be filled in.
    if (!g_pCarousel->AddContent(path))
        return false;

    Book* book = g_pCarousel->m_pBook;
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
    return true;
}

void DeleteObjectCommand()
{
    if (RefuseChangeOfReadOnlyBook() || !HasWritableBook() || g_pCarousel->GetCount() <= 1)
        return;
    ForgetObject(g_pCarousel->GetRef());
    g_pCarousel->DeleteCurrent();
    // The book does not read the new current cell's content; the reload takes names from it.
    g_pCarousel->ReadContent();
    ReloadChain();
}

void ExchangeCommand(int id)
{
    // Without a book there is nothing to exchange, and the ring keeps what it shows.
    if (id < IDM_EXCHANGE_PREVIOUS_CHAIN || id > IDM_EXCHANGE_NEXT_OBJECT || RefuseChangeOfReadOnlyBook() ||
        !HasWritableBook())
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
    default:
        return;
    }
    // The cell that moved into the front place is current; its content is read for the reload.
    g_pCarousel->ReadContent();
    ReloadChain();
}
