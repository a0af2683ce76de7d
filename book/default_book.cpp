// This file contains the default book: opening it from the documents folder, and building it
// there on first run from the sample table. A build that cannot create a new book file returns
// false and leaves the carousel without a book; an existing book file is never filled again.
#include "book/default_book.h"
#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "book/default_paths.h"
#include "platform/core/debug_output.h"

#include <sqlite3.h>

const BookDefaultRow kBookDefaultRows[23] = {
    {1, "Misc", "sphere0.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {2, "Misc", "sphere.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {3, "Misc", "ball.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {4, "Earth", "sphereband.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {5, "Misc", "sphere0.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {6, "Misc", "sphere.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {7, "Misc", "ball.x", BookDefaultLink::Right, BookDefaultFollowUp::MoveRightAndRead},
    {8, "Car", "car2.x", BookDefaultLink::Up, BookDefaultFollowUp::None},
    {9, "Misc", "OcclusionBox.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {10, "Misc", "teapot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {11, "Misc", "knot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {12, "Arrow", "arrow.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {13, "Misc", "teapot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {14, "Misc", "knot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {15, "Misc", "OcclusionBox.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {16, "Misc", "teapot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {17, "Misc", "knot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {18, "Arrow", "arrow.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {19, "Misc", "teapot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {20, "Misc", "knot.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {21, "Car", "car2.x", BookDefaultLink::Down, BookDefaultFollowUp::None},
    {22, "Dwarf", "Dwarf.x", BookDefaultLink::Right, BookDefaultFollowUp::None},
    {23, "Virus", "cytovirus.x", BookDefaultLink::Right, BookDefaultFollowUp::MoveDownReadAndAdvanceRef},
};

namespace
{
// Every sample path must fit a text field, or the built book would not open again.
bool SamplePathsFit(const std::string& base)
{
    std::string path;
    if (!BookComposeModelPath(path, base, "Airplane", "airplane.x"))
        return false;
    for (const BookDefaultRow& row : kBookDefaultRows)
    {
        if (!BookComposeModelPath(path, base, row.folder, row.file))
            return false;
    }
    return true;
}

void LinkDefaultRow(Book* book, const BookDefaultRow& row, int ref)
{
    switch (row.link)
    {
    case BookDefaultLink::Right:
        BookInsertRight(book, ref);
        break;
    case BookDefaultLink::Up:
        BookInsertUp(book, ref);
        break;
    case BookDefaultLink::Down:
        BookInsertDown(book, ref);
        break;
    }
    switch (row.followUp)
    {
    case BookDefaultFollowUp::None:
        break;
    case BookDefaultFollowUp::MoveRightAndRead:
        BookMoveRight(book);
        BookReadContent(book);
        break;
    case BookDefaultFollowUp::MoveDownReadAndAdvanceRef:
        BookMoveDown(book);
        BookReadContent(book);
        BookAdvanceRef(book);
        break;
    }
}
} // namespace

bool CCarousel::OpenDefault()
{
    Close();
    m_report = BookFileReport{};
    const bool fits = BookDefaultPath(m_strPath);
    OutputDebugStringA(m_strPath.c_str());
    OutputDebugStringA("\n");
    if (!fits)
        return false;
    m_report = BookExamineFile(m_strPath.c_str(), &m_pBook);
    m_bReadOnly = m_pBook != nullptr && (m_report.readOnly || m_pBook->openElsewhere);
    return m_pBook != nullptr;
}

bool CCarousel::AddDefaultContent(int ref, const std::string& base, const std::string& folder,
                                  const std::string& file)
{
    BookContent content{};
    std::string path;
    if (m_pBook == nullptr || !BookComposeModelPath(path, base, folder, file) || file.size() > kBookTextMax)
        return false;
    content.ref = ref;
    path.copy(content.path, kBookTextMax);
    file.copy(content.name, kBookTextMax);
    content.position = 0.0;
    file.copy(content.token, kBookTextMax);
    return BookAddContent(m_pBook, &content) != 0;
}

bool CCarousel::BuildDefault(const std::string& path)
{
    Close();
    std::string base;
    if (!BookModelBaseFolder(base) || !SamplePathsFit(base))
        return false;
    if (BookCreateFile(path.c_str()) == 0)
        return false;
    m_pBook = BookOpen(path.c_str());
    if (m_pBook == nullptr)
        return false;
    // A file that already held a book keeps it: filling it again would mix two books' refs. One
    // that another window took in the meantime is that window's to fill.
    if (m_pBook->db == nullptr || m_pBook->openElsewhere || m_pBook->total != 1 || m_pBook->nref != 1)
    {
        BookDiscard(m_pBook);
        m_pBook = nullptr;
        return false;
    }
    m_strPath = path;
    BookReadContent(m_pBook);
    // One transaction for the sample rows: one sync for all of them instead of one per row. A
    // failed commit leaves no sample rows, as if each insert had failed.
    const bool batched = sqlite3_exec(m_pBook->db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const BookDefaultRow& row : kBookDefaultRows)
    {
        AddDefaultContent(row.ref, base, row.folder, row.file);
        const int ref = m_pBook->nref;
        m_pBook->nref += 1;
        LinkDefaultRow(m_pBook, row, ref);
    }
    if (batched && sqlite3_exec(m_pBook->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_pBook->db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The grid is written at once rather than first at close: a first start that is ended before
    // it closes the book would otherwise leave rows without their grid, a book of one object that
    // later starts open as it is. A failed write here is tried again by the close.
    if (BookSave(m_pBook) == 0)
        OutputDebugStringA("The new default book's grid is written at close instead.\n");
    return true;
}
