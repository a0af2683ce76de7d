// This file contains the book's overview as the window shows it: every chain a row of pictures of
// its objects with their names, the mark on one picture, and the rows and columns scrolled so the
// mark stays in the window. Reading the book never changes it; without a book or cells the
// overview holds no rows and the mark stands nowhere.
#pragma once

#include "book/book_records.h"

#include <optional>
#include <string>
#include <vector>

// One object of the overview: its content ref (the key GoTo takes), its name and its model file.
struct OverviewPicture
{
    int ref = -1;
    std::string name;
    std::string path;
};

// Where a picture of the overview stands in the window's client area.
struct OverviewCell
{
    int row = 0;
    int column = 0;
};

// The side of a picture on screen and the height of the name under it, in pixels.
constexpr int kOverviewPictureSide = 128;
constexpr int kOverviewNameHeight = 18;
constexpr int kOverviewGap = 12;

class COverview
{
public:
    // Reads every chain of `book` as a row, the current chain first and the others in the order the
    // Up key reaches them, each from its entry; the mark on the current object. No rows for none.
    void Read(Book* book);
    // Moves the mark `columns` pictures along its row and `rows` rows down, stopping at the edges;
    // a shorter row takes the mark to its last picture.
    void MoveMark(int columns, int rows);
    // Puts the mark on `cell`; false (the mark stays) when no picture stands there.
    bool SetMark(const OverviewCell& cell);
    // The picture under the mark; none without rows.
    const OverviewPicture* MarkedPicture() const;
    // Scrolls the rows and columns so the mark is whole inside a client area of that size.
    void ScrollToMark(int width, int height);
    // The picture's rectangle in the client area (left, top; the side is kOverviewPictureSide), as
    // scrolled now.
    void PictureOrigin(const OverviewCell& cell, int& left, int& top) const;
    // The picture whose rectangle (with its name) holds client point (x, y); none between them.
    std::optional<OverviewCell> CellAt(int x, int y) const;

    std::vector<std::vector<OverviewPicture>> m_Rows;
    OverviewCell m_Mark;
    int m_nFirstRow = 0;    // the row at the top of the window
    int m_nFirstColumn = 0; // the column at the window's left edge, the same for every row
};

// The overview while it is shown in place of the ring.
extern bool g_bOverviewShown;
extern COverview g_Overview;
