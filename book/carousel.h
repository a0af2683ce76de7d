// This file contains `CCarousel`, the document object through which the user interface reaches the
// open book: navigation and editing forward to the Book functions, and the file operations open,
// save, save as and close. Without an open book every method does nothing and returns 0, false or
// an empty string. A failed open or save keeps the open book as it was in memory.
#pragma once

#include "book/book_records.h"
#include "book/book_store.h"

#include "platform/core/failure.h"

#include <optional>
#include <string>
#include <vector>

// Where a cell stands in the grid, as much as putting it back after its removal needs.
struct BookCellPlace
{
    int rightRef = -1; // the cell on its right in its chain; -1 when it is alone in its chain
    int downRef = -1;  // for a cell alone in its chain: the entry of the chain on its down side
    bool head = false; // the save order starts at it
};

class CCarousel
{
public:
    CCarousel() = default;
    // Closes (writes back) a book that is still open.
    ~CCarousel();
    CCarousel(const CCarousel&) = delete;
    CCarousel& operator=(const CCarousel&) = delete;

    // The current content's name / path; empty without a book.
    std::string GetName() const;
    std::string GetPath() const;
    // Sets the current content's name / path; a text over 1023 bytes is cut at a character boundary.
    void SetName(const std::string& name);
    void SetPath(const std::string& path);

    int GetCount() const;      // cells in the book
    int GetChainCount() const; // cells in the current chain
    // The current cell's content ref, which names its object for as long as the book is open and
    // across saves; -1 without a book or cells.
    int GetRef() const;

    void InsertDown(int ref);
    void InsertUp(int ref);
    void InsertRight(int ref);
    void InsertLeft(int ref);
    // Each move reads the new current cell's content.
    void MoveDown();
    void MoveUp();
    void MoveRight();
    void MoveLeft();
    void ExchangeDown();
    void ExchangeUp();
    void ExchangeRight();
    void ExchangeLeft();
    // Removes the current cell (its content row goes with the write of the change); nothing when
    // the book has fewer than two cells.
    void DeleteCurrent();
    void AdvanceRef();
    // Makes the cell of content ref `ref` current (the entry of its chain) and reads its content.
    // False, with nothing moved, without a book or when no cell has that ref.
    bool GoTo(int ref);
    // Where the current cell stands; a place of none (both refs -1) without a current cell or with
    // the current cell alone in the book.
    BookCellPlace CurrentPlace() const;
    // Reads the content row of `ref` into `content`; false (content unchanged) without a book or row.
    bool FindContent(int ref, BookContent& content);
    // Puts a removed cell back in its place: inside a change, its content row `content` (with its
    // ref) joins the transaction and a cell of that ref stands at `place` again, current. False
    // when the place's neighbour is gone, the row cannot be written or the cell cannot be had
    // (m_failure says why); the change must then be cancelled.
    bool PutBack(const BookContent& content, const BookCellPlace& place);

    // Reads the current cell's content row into the current content.
    void ReadContent();
    // An edit command runs between BeginChange and EndChange, and reaches the file whole: its
    // content rows and its grid in one transaction. BeginChange is false (m_failure says why)
    // without a book, for a read-only book, or when the file cannot be written now; nothing may
    // change then. EndChange is false when the write failed (m_failure says why with the store's
    // words): the book in memory is then back as its file holds it, as before the command.
    // CancelChange ends a command that could not be completed, likewise put back.
    bool BeginChange();
    bool EndChange();
    void CancelChange();
    // Writes the current position after a turn or a chain step, so that the file holds what a close
    // would write. Nothing for a read-only book. False when it was not written (m_failure untouched):
    // the file keeps its previous position and a sound grid, and the next change or the close takes
    // the position along.
    bool WritePosition();
    // Adds the content row of a model file (name = file name, token = name without extension,
    // ref = the book's nref, first raised above every ref in use, and not advanced). False without a book,
    // for a path over 1023 bytes, or when the insert failed (m_failure says why).
    bool AddContent(const std::string& path);
    // Gives the objects of the content refs `refs` the model files `paths` (as many, UTF-8, stored
    // as given), inside a change (BeginChange ... EndChange), and returns the paths they had, in the
    // same order, so that the change can be told and taken back as one. The objects keep their
    // places, names and orientations. The current content is left as it is: ReadContent after a
    // written EndChange reads the new path, while a change that fails keeps the old one even where
    // the file cannot be read back. None (m_failure says why) without a book, outside a change, for
    // counts that differ, a ref without a content row, a path over 1023 bytes or a failed update:
    // the rows updated before it are in the change, which is then to be cancelled.
    std::optional<std::vector<std::string>> RelocateContent(const std::vector<int>& refs,
                                                            const std::vector<std::string>& paths);
    // Opens the book file at `path` in place of the open book, reading it once: the examination
    // (m_report) hands over the book it opened, and the open book is written back after that and
    // before it is released. A read-only file, or one another window holds, opens for viewing
    // (m_bReadOnly; IsOpenElsewhere). The file this window holds for writing is not opened a second
    // time: Open of it writes the book back and keeps it open. False when the file is no book it
    // can open (m_report says why) or the open book cannot be written: the open book then stays
    // open, and m_failure says why.
    bool Open(const std::string& path);
    // Writes the open book's title and grid to its file and keeps it open. False without a book,
    // for an unsaved book (NotFound: it has no file; Save As gives it one), for a read-only book, a file that
    // was moved or deleted (NotFound) or a failed write (m_failure); the book stays as it is in memory.
    bool Save();
    // Writes the open book to `path` (a copy of its file, made as a new file of the user whatever
    // the old file's mode, with the book's title and grid) and keeps it open there, for writing.
    // False when the copy or its write fails (m_failure): the book then stays open on its old file
    // and no copy is left at `path` (unless the old file is gone too: then the copy is the book's).
    // A book another window holds at `path` is not copied over (Busy). An unsaved book copied
    // there becomes an ordinary book of that file.
    bool SaveAs(const std::string& path);
    // Writes and releases the open book (an unsaved one is let go with its memory). True when a book was open
    // and written in full, or was a read-only book (released unwritten); false otherwise (m_failure says
    // why).
    bool Close();
    // Releases the open book without writing it.
    void Discard();
    // Opens the default book under the documents folder, read once as Open reads a book (for
    // viewing when its file is read-only or another window holds it); false when it is missing or
    // does not open (m_report says why).
    bool OpenDefault();
    // Creates the default book at `path`, fills it with the sample chains and keeps it open.
    // False when the file cannot be created or is not a new book (an existing book is not touched).
    bool BuildDefault(const std::string& path);
    // Opens, in place of the open book (written back first), a book that lives in memory only and
    // holds the model files `chains` (UTF-8 paths, one chain each, in their order; empty chains are
    // passed over), the first chain's first object current. It has no file (m_strPath empty) and
    // takes every command as a book does; Save As makes it an ordinary book. False (m_failure says
    // why) without models, for a path over 1023 bytes or when memory runs out:
    // no book is open then.
    bool OpenUnsaved(const std::vector<std::vector<std::string>>& chains);
    // True while the open book is an unsaved one, which lives in memory only.
    bool IsUnsaved() const;
    // True when an edit command changed the unsaved book since it was opened: closing it loses work.
    bool HasUnsavedChanges() const;
    // Lets the unsaved book go without its changes: the user chose not to save them.
    void ForgetUnsavedChanges();
    // The file name of the unsaved book's first model, which names it; empty for any other book.
    std::string UnsavedName() const;
    // The open book as messages name it: its path, or "<first model> (not saved)" for an unsaved one.
    std::string ShownName() const;
    // Inserts the content row of a sample model: path = base + folder + "/" + file.
    bool AddDefaultContent(int ref, const std::string& base, const std::string& folder,
                           const std::string& file);

    Book* m_pBook = nullptr;
    std::string m_strPath;
    // True when the open book is open for viewing only because another window of the program is
    // its writer (a kind of m_bReadOnly).
    bool IsOpenElsewhere() const;

    bool m_bReadOnly = false; // the open book's file cannot be written: it is open for viewing
    // What the latest Open or OpenDefault found at its path (kind Book when it opened).
    BookFileReport m_report;
    // Why the latest Open, Save, SaveAs, Close, change or content row failed: its kind, and a few
    // words for the user.
    platform::Failure m_failure;

private:
    // Forgets that the open book was an unsaved one: it was released, or now has a file.
    void ForgetUnsaved();

    bool m_bUnsaved = false;        // the open book lives in memory only
    bool m_bUnsavedChanged = false; // an edit command changed it since it was opened
    std::string m_strUnsavedName;   // the file name of its first model
};

// The one document of the process: none before start-up and after shut-down.
extern CCarousel* g_pCarousel;
