// This file contains the navigation, editing and file methods of `CCarousel`. File operations
// close (write back) the open book before anything else touches its file, and each one ends with
// either a fully opened book or none; the default-book methods live in default_book.cpp.
#include "book/carousel.h"
#include "book/book_copy.h"
#include "book/book_grid.h"
#include "book/book_store.h"
#include "platform/core/file_services.h"
#include "platform/core/text_conversion.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

CCarousel* g_pCarousel = nullptr;

namespace
{
bool IsSameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

constexpr const char* kGoneReason = "the file was moved or deleted";

// True when nothing is at `path` any more; a folder that cannot be searched says nothing either way.
bool IsGone(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
}

// The failure kind of a file that the store found to be no book it can open.
platform::FailureKind FailureKindOf(BookFileKind kind)
{
    switch (kind)
    {
    case BookFileKind::Missing:
        return platform::FailureKind::NotFound;
    case BookFileKind::Unreadable:
        return platform::FailureKind::Unreadable;
    case BookFileKind::Empty:
    case BookFileKind::NotABook:
        return platform::FailureKind::WrongFormat;
    case BookFileKind::Busy:
        return platform::FailureKind::Busy;
    case BookFileKind::Interrupted:
        return platform::FailureKind::Unreadable;
    case BookFileKind::Damaged:
    case BookFileKind::Book:
        break;
    }
    return platform::FailureKind::Damaged;
}
} // namespace

CCarousel::~CCarousel()
{
    Close();
}

std::string CCarousel::GetName() const
{
    return m_pBook != nullptr ? std::string(m_pBook->name) : std::string();
}

std::string CCarousel::GetPath() const
{
    return m_pBook != nullptr ? std::string(m_pBook->path) : std::string();
}

void CCarousel::SetName(const std::string& name)
{
    if (m_pBook != nullptr)
        platform::CopyUtf8Truncated(m_pBook->name, sizeof m_pBook->name, name);
}

void CCarousel::SetPath(const std::string& path)
{
    if (m_pBook != nullptr)
        platform::CopyUtf8Truncated(m_pBook->path, sizeof m_pBook->path, path);
}

int CCarousel::GetCount() const
{
    return BookCount(m_pBook);
}

int CCarousel::GetChainCount() const
{
    return BookChainCount(m_pBook);
}

int CCarousel::GetRef() const
{
    return m_pBook != nullptr && m_pBook->current != nullptr ? m_pBook->current->ref : -1;
}

void CCarousel::InsertDown(int ref)
{
    BookInsertDown(m_pBook, ref);
}
void CCarousel::InsertUp(int ref)
{
    BookInsertUp(m_pBook, ref);
}
void CCarousel::InsertRight(int ref)
{
    BookInsertRight(m_pBook, ref);
}
void CCarousel::InsertLeft(int ref)
{
    BookInsertLeft(m_pBook, ref);
}

void CCarousel::MoveDown()
{
    BookMoveDown(m_pBook);
    BookReadContent(m_pBook);
}

void CCarousel::MoveUp()
{
    BookMoveUp(m_pBook);
    BookReadContent(m_pBook);
}

void CCarousel::MoveRight()
{
    BookMoveRight(m_pBook);
    BookReadContent(m_pBook);
}

void CCarousel::MoveLeft()
{
    BookMoveLeft(m_pBook);
    BookReadContent(m_pBook);
}

void CCarousel::ExchangeDown()
{
    BookExchangeDown(m_pBook);
}
void CCarousel::ExchangeUp()
{
    BookExchangeUp(m_pBook);
}
void CCarousel::ExchangeRight()
{
    BookExchangeRight(m_pBook);
}
void CCarousel::ExchangeLeft()
{
    BookExchangeLeft(m_pBook);
}

void CCarousel::DeleteCurrent()
{
    if (m_pBook != nullptr && m_pBook->current != nullptr && m_pBook->db != nullptr)
        BookDelete(m_pBook);
}

void CCarousel::AdvanceRef()
{
    BookAdvanceRef(m_pBook);
}

bool CCarousel::GoTo(int ref)
{
    if (m_pBook == nullptr || m_pBook->current == nullptr)
        return false;
    // Each chain is walked round to its entry again, so that a search that finds nothing leaves
    // every chain as it was; the grid's own moves keep the entry links right on the way.
    const BookNode* firstEntry = m_pBook->current;
    do
    {
        const int length = BookChainCount(m_pBook);
        for (int i = 0; i < length; ++i)
        {
            if (m_pBook->current->ref == ref)
            {
                BookReadContent(m_pBook);
                return true;
            }
            BookMoveRight(m_pBook);
        }
        BookMoveDown(m_pBook);
    } while (m_pBook->current != firstEntry);
    return false;
}

BookCellPlace CCarousel::CurrentPlace() const
{
    BookCellPlace place;
    if (m_pBook == nullptr || m_pBook->current == nullptr)
        return place;
    const BookNode* cell = m_pBook->current;
    if (cell->right != cell)
        place.rightRef = cell->right->ref;
    else if (cell->down != cell)
        place.downRef = cell->down->ref;
    place.head = m_pBook->head == cell;
    return place;
}

bool CCarousel::FindContent(int ref, BookContent& content)
{
    return m_pBook != nullptr && BookFindContent(m_pBook, ref, &content, &m_failure) != 0;
}

bool CCarousel::PutBack(const BookContent& content, const BookCellPlace& place)
{
    if (m_pBook == nullptr || m_pBook->db == nullptr)
        return false;
    const int beside = place.rightRef >= 0 ? place.rightRef : place.downRef;
    if (beside < 0 || !GoTo(beside))
    {
        m_failure = {platform::FailureKind::Damaged, "the object beside its place is no longer in the book"};
        return false;
    }
    platform::Failure failure;
    if (BookAddContent(m_pBook, &content, &failure) == 0)
    {
        m_failure = std::move(failure);
        return false;
    }
    // Left of its right neighbour, or as the chain on the up side of its down neighbour's: the very
    // links the removal took from it, with the entry links handed back to it.
    if (place.rightRef >= 0)
        BookInsertLeft(m_pBook, content.ref);
    else
        BookInsertUp(m_pBook, content.ref);
    if (m_pBook->current->ref != content.ref)
    {
        m_failure = {platform::FailureKind::OutOfMemory, "out of memory"};
        return false;
    }
    if (place.head)
        m_pBook->head = m_pBook->current;
    BookReadContent(m_pBook);
    return true;
}

void CCarousel::ReadContent()
{
    BookReadContent(m_pBook);
}

bool CCarousel::AddContent(const std::string& path)
{
    // A longer path could not be read back into the current content, and the book would no longer
    // open; every part of a path that fits a field fits a field too.
    if (m_pBook == nullptr || m_pBook->db == nullptr || path.size() > kBookTextMax ||
        path.find('\0') != std::string::npos)
        return false;
    char drive[kBookTextSize];
    char dir[kBookTextSize];
    char fname[kBookTextSize];
    char ext[kBookTextSize];
    if (_splitpath_s(path.c_str(), drive, sizeof drive, dir, sizeof dir, fname, sizeof fname, ext,
                     sizeof ext) != 0)
        return false;
    BookRaiseRefAboveExisting(m_pBook);
    BookContent content{};
    content.ref = m_pBook->nref;
    (std::string(fname) + ext).copy(content.name, kBookTextMax);
    path.copy(content.path, kBookTextMax);
    content.position = 0.0;
    std::string(fname).copy(content.token, kBookTextMax);
    return BookAddContent(m_pBook, &content, &m_failure) != 0;
}

std::optional<std::vector<std::string>> CCarousel::RelocateContent(const std::vector<int>& refs,
                                                                   const std::vector<std::string>& paths)
{
    if (m_pBook == nullptr)
        return std::nullopt;
    if (refs.size() != paths.size())
    {
        m_failure = {platform::FailureKind::WrongFormat, "every object needs one new path"};
        return std::nullopt;
    }
    std::vector<std::string> oldPaths;
    oldPaths.reserve(refs.size());
    // A content record holds three texts of 1 KiB: one on the heap serves every row.
    const auto content = std::make_unique<BookContent>();
    for (std::size_t k = 0; k < refs.size(); ++k)
    {
        platform::Failure failure;
        if (BookFindContent(m_pBook, refs[k], content.get(), &failure) == 0)
        {
            m_failure =
                failure ? std::move(failure)
                        : platform::Failure{platform::FailureKind::NotFound, "the object has no content row"};
            return std::nullopt;
        }
        // A path with a NUL in it would be stored cut short, naming another file.
        if (paths[k].find('\0') != std::string::npos)
        {
            m_failure = {platform::FailureKind::WrongFormat, "the path holds a NUL character"};
            return std::nullopt;
        }
        if (BookSetContentPath(m_pBook, refs[k], paths[k].c_str(), &failure) == 0)
        {
            m_failure = std::move(failure);
            return std::nullopt;
        }
        oldPaths.emplace_back(content->path);
    }
    return oldPaths;
}

bool CCarousel::BeginChange()
{
    if (m_pBook == nullptr)
        return false;
    if (m_bReadOnly)
    {
        m_failure = {platform::FailureKind::WriteFailed, "the file is read-only"};
        return false;
    }
    platform::Failure failure;
    if (BookBeginChange(m_pBook, &failure) == 0)
    {
        m_failure = std::move(failure);
        return false;
    }
    return true;
}

bool CCarousel::EndChange()
{
    if (m_pBook == nullptr)
        return false;
    platform::Failure failure;
    if (BookCommitChange(m_pBook, &failure) == 0)
    {
        m_failure = std::move(failure);
        return false;
    }
    m_bUnsavedChanged = m_bUnsaved;
    return true;
}

void CCarousel::CancelChange()
{
    BookCancelChange(m_pBook);
}

bool CCarousel::WritePosition()
{
    return m_pBook != nullptr && !m_bReadOnly && BookWritePosition(m_pBook) != 0;
}

bool CCarousel::Open(const std::string& path)
{
    // This window is that file's writer: the book in memory is newer than the file, and a second
    // open would find the writer lock taken, by this very window.
    if (m_pBook != nullptr && !m_bReadOnly && !m_bUnsaved && IsSameFile(m_strPath, path))
    {
        m_report = BookFileReport{};
        m_report.kind = BookFileKind::Book;
        return Save();
    }
    Book* book = nullptr;
    m_report = BookExamineFile(path.c_str(), &book);
    if (book == nullptr)
    {
        m_failure = {FailureKindOf(m_report.kind), m_report.kind == BookFileKind::Damaged ||
                                                           m_report.kind == BookFileKind::Busy ||
                                                           m_report.kind == BookFileKind::Interrupted
                                                       ? m_report.reason
                                                       : "it is not a book"};
        return false;
    }
    // The open book is written back before it is released; one that cannot be written stays open,
    // and the book just read is released instead. An unsaved book has nowhere to be written: whether
    // its changes are kept was asked before.
    platform::Failure failure;
    if (m_pBook != nullptr && !m_bReadOnly && !m_bUnsaved && BookSave(m_pBook, &failure) == 0)
    {
        BookDiscard(book);
        m_failure = std::move(failure);
        return false;
    }
    Discard();
    m_pBook = book;
    m_bReadOnly = m_report.readOnly || book->openElsewhere;
    BookReadContent(m_pBook);
    m_strPath = path;
    return true;
}

bool CCarousel::Save()
{
    if (m_pBook == nullptr)
        return false;
    // Its only place is memory: the user names a file first (Save As).
    if (m_bUnsaved)
    {
        m_failure = {platform::FailureKind::NotFound, "it has not been saved in a file yet"};
        return false;
    }
    if (IsOpenElsewhere())
    {
        m_failure = {platform::FailureKind::Busy, "it is open in another window"};
        return false;
    }
    if (m_bReadOnly)
    {
        m_failure = {platform::FailureKind::WriteFailed, "the file is read-only"};
        return false;
    }
    // SQLite refuses to write a file that was moved or deleted under it, in words about a read-only
    // database; the user is told what happened to the file instead.
    if (IsGone(m_strPath))
    {
        m_failure = {platform::FailureKind::NotFound, kGoneReason};
        return false;
    }
    platform::Failure failure;
    if (BookSave(m_pBook, &failure) == 0)
    {
        m_failure = IsGone(m_strPath) ? platform::Failure{platform::FailureKind::NotFound, kGoneReason}
                                      : std::move(failure);
        return false;
    }
    return true;
}

bool CCarousel::SaveAs(const std::string& path)
{
    if (m_pBook == nullptr)
        return false;
    // Copying a file onto itself would empty it before reading it.
    if (!m_bUnsaved && IsSameFile(m_strPath, path))
        return Save();
    // Copied over, another window's book would be a mix of its grid and this book's rows.
    if (BookIsOpenElsewhere(path.c_str()))
    {
        m_failure = {platform::FailureKind::Busy, "it is open in another window"};
        return false;
    }
    // A journal belongs to the name it lies beside: a copy put under that name would have it played
    // back into its pages at the next open.
    if (BookHasJournal(path.c_str()))
    {
        m_failure = {platform::FailureKind::WriteFailed,
                     "the file there has an unfinished write beside it; open that file first"};
        return false;
    }
    // The old file gets the session's grid too where it can; the copy is what must succeed. An
    // unsaved book's grid is written into its memory, which the copy is made from.
    if (!m_bReadOnly && (m_bUnsaved || !IsGone(m_strPath)))
        BookSave(m_pBook);
    platform::Failure failure;
    if (BookCopyToNewFile(m_pBook, path.c_str(), &failure) == 0)
    {
        m_failure = std::move(failure);
        return false;
    }
    const int moved = BookMoveToFile(m_pBook, path.c_str(), &failure);
    if (moved > 0)
    {
        m_strPath = path;
        m_bReadOnly = false;
        ForgetUnsaved();
        return true;
    }
    m_failure = std::move(failure);
    // An unsaved book's memory closed as it moved: the copy is all there is, and the book stays on it.
    if (moved < 0 && m_bUnsaved)
    {
        m_strPath = path;
        ForgetUnsaved();
        return false;
    }
    // A copy that could not take the session's grid is no saved book: the book goes back to its
    // old file, and the copy this call made goes.
    if (moved < 0 && BookMoveToFile(m_pBook, m_strPath.c_str()) == 0)
    {
        // The old file is gone too: the copy is the only file left, and the book stays on it.
        m_strPath = path;
        m_bReadOnly = false;
        return false;
    }
    std::error_code error;
    if (!BookHasJournal(path.c_str()))
        std::filesystem::remove(path, error);
    return false;
}

bool CCarousel::Close()
{
    if (m_pBook == nullptr)
        return false;
    if (m_bReadOnly)
    {
        Discard();
        return true;
    }
    platform::Failure failure;
    const int written = BookClose(m_pBook, &failure);
    m_pBook = nullptr;
    ForgetUnsaved();
    if (written == 0)
        m_failure = std::move(failure);
    return written != 0;
}

bool CCarousel::IsOpenElsewhere() const
{
    return m_pBook != nullptr && m_pBook->openElsewhere;
}

void CCarousel::Discard()
{
    BookDiscard(m_pBook);
    m_pBook = nullptr;
    m_bReadOnly = false;
    ForgetUnsaved();
}
