// This file contains `CCarousel`, the document object through which the user interface reaches the
// open book: navigation and editing forward to the Book functions, and the file operations open,
// save, save as and close. Without an open book every method does nothing and returns 0, false or
// an empty string. A failed open or save keeps the open book as it was in memory.
#pragma once

#include "book/book_records.h"
#include "book/book_store.h"

#include "platform/core/failure.h"

#include <string>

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
    // Removes the current cell and its content row; nothing when the book has fewer than two cells.
    void DeleteCurrent();
    void AdvanceRef();

    // Reads the current cell's content row into the current content.
    void ReadContent();
    // Adds the content row of a model file (name = file name, token = name without extension,
    // ref = the book's nref, first raised above every ref in use, and not advanced). False without a book,
    // for a path over 1023 bytes, or when the insert failed.
    bool AddContent(const std::string& path);
    // Opens the book file at `path` in place of the open book, reading it once: the examination
    // (m_report) hands over the book it opened, and the open book is written back after that and
    // before it is released. A read-only file, or one another window holds, opens for viewing
    // (m_bReadOnly; IsOpenElsewhere). The file this window holds for writing is not opened a second
    // time: Open of it writes the book back and keeps it open. False when the file is no book it
    // can open (m_report says why) or the open book cannot be written: the open book then stays
    // open, and m_failure says why.
    bool Open(const std::string& path);
    // Writes the open book's title and grid to its file and keeps it open. False without a book,
    // for a read-only book or a failed write (m_failure); the book stays as it is in memory.
    bool Save();
    // Writes the open book to `path` (a copy of its file with the book's title and grid) and keeps
    // it open there. False when the copy or the write fails (m_failure): unless the copy was
    // made and opened, the book stays open on its old file. A book another window holds at `path`
    // is not copied over (Busy).
    bool SaveAs(const std::string& path);
    // Writes and releases the open book. True when a book was open and written in full, or was a
    // read-only book (released unwritten); false otherwise (m_failure says why).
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
    // Why the latest Open, Save, SaveAs or Close failed: its kind, and a few words for the user.
    platform::Failure m_failure;
};

// The one document of the process: none before start-up and after shut-down.
extern CCarousel* g_pCarousel;
