// This file contains the overview's rows, mark and scrolling. The book's grid is walked by its
// links alone (no move of the book), so reading it leaves the current cell where it was; a content
// row that cannot be read gives its picture no name and no file, which draws the placeholder box.
#include "scene/overview_layout.h"

#include "book/book_store.h"

#include <algorithm>

bool g_bOverviewShown = false;
COverview g_Overview;

namespace
{

constexpr int kPitchX = kOverviewPictureSide + kOverviewGap;
constexpr int kPitchY = kOverviewPictureSide + kOverviewNameHeight + kOverviewGap;

OverviewPicture ReadPicture(Book* book, const BookNode* cell)
{
    OverviewPicture picture;
    picture.ref = cell->ref;
    BookContent content{};
    if (BookFindContent(book, cell->ref, &content) == 1)
    {
        picture.name = content.name;
        picture.path = content.path;
    }
    return picture;
}

// The first index that shows `index` whole when `visible` fit, moving `first` as little as it can.
int ScrollToShow(int first, int index, int visible)
{
    visible = std::max(visible, 1);
    if (index < first)
        return index;
    if (index >= first + visible)
        return index - visible + 1;
    return first;
}

} // namespace

void COverview::Read(Book* book)
{
    m_Rows.clear();
    m_Mark = {};
    m_nFirstRow = 0;
    m_nFirstColumn = 0;
    if (!book || !book->current)
        return;
    const BookNode* entry = book->current;
    do
    {
        std::vector<OverviewPicture>& row = m_Rows.emplace_back();
        const BookNode* cell = entry;
        do
        {
            row.push_back(ReadPicture(book, cell));
            cell = cell->right;
        } while (cell && cell != entry);
        // The Up key moves the book down its chain ring.
        entry = entry->down;
    } while (entry && entry != book->current);
}

void COverview::MoveMark(int columns, int rows)
{
    if (m_Rows.empty())
        return;
    const int lastRow = static_cast<int>(m_Rows.size()) - 1;
    m_Mark.row = std::clamp(m_Mark.row + rows, 0, lastRow);
    const int lastColumn = static_cast<int>(m_Rows[static_cast<std::size_t>(m_Mark.row)].size()) - 1;
    m_Mark.column = std::clamp(m_Mark.column + columns, 0, lastColumn);
}

bool COverview::SetMark(const OverviewCell& cell)
{
    if (cell.row < 0 || cell.row >= static_cast<int>(m_Rows.size()) || cell.column < 0 ||
        cell.column >= static_cast<int>(m_Rows[static_cast<std::size_t>(cell.row)].size()))
        return false;
    m_Mark = cell;
    return true;
}

const OverviewPicture* COverview::MarkedPicture() const
{
    if (m_Rows.empty())
        return nullptr;
    return &m_Rows[static_cast<std::size_t>(m_Mark.row)][static_cast<std::size_t>(m_Mark.column)];
}

void COverview::ScrollToMark(int width, int height)
{
    m_nFirstRow = ScrollToShow(m_nFirstRow, m_Mark.row, (height - kOverviewGap) / kPitchY);
    m_nFirstColumn = ScrollToShow(m_nFirstColumn, m_Mark.column, (width - kOverviewGap) / kPitchX);
}

void COverview::PictureOrigin(const OverviewCell& cell, int& left, int& top) const
{
    left = kOverviewGap + (cell.column - m_nFirstColumn) * kPitchX;
    top = kOverviewGap + (cell.row - m_nFirstRow) * kPitchY;
}

std::optional<OverviewCell> COverview::CellAt(int x, int y) const
{
    if (x < kOverviewGap || y < kOverviewGap)
        return std::nullopt;
    const int column = m_nFirstColumn + (x - kOverviewGap) / kPitchX;
    const int row = m_nFirstRow + (y - kOverviewGap) / kPitchY;
    // The gap after each picture belongs to none.
    if ((x - kOverviewGap) % kPitchX >= kOverviewPictureSide ||
        (y - kOverviewGap) % kPitchY >= kOverviewPictureSide + kOverviewNameHeight)
        return std::nullopt;
    if (row >= static_cast<int>(m_Rows.size()) ||
        column >= static_cast<int>(m_Rows[static_cast<std::size_t>(row)].size()))
        return std::nullopt;
    return OverviewCell{row, column};
}
