// This file contains the commands and shapes of book_changes.h. The adds follow the add command's
// steps (content row, cell, names, ref advanced, the move back for an object); a command that
// fails part-way ends its change so that the book is put back.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"

#include <set>

namespace booktest
{
namespace
{
// Runs edits and moves on a CCarousel and reduces the resulting book to values that tests can
// compare. An edit runs between BeginChange and EndChange and succeeds when EndChange does; a move
// has no such bracket and writes the position afterwards. BookCommands offers them as a table of
// plain functions, so a test can loop over them. ShapeOf walks the linked nodes in memory, and
// StoredShape applies the same walk to a book opened from its file.
enum class Place
{
    PreviousChain,
    NextChain,
    PreviousObject,
    NextObject,
};

bool Add(CCarousel& carousel, Place place)
{
    if (!carousel.BeginChange())
        return false;
    if (!carousel.AddContent(kAddedModelPath))
    {
        carousel.CancelChange();
        return false;
    }
    // The new cell takes the book's present nref, so it is read before AdvanceRef runs.
    const int ref = carousel.m_pBook->nref;
    switch (place)
    {
    case Place::PreviousChain:
        carousel.InsertDown(ref);
        break;
    case Place::NextChain:
        carousel.InsertUp(ref);
        break;
    case Place::PreviousObject:
        carousel.InsertRight(ref);
        break;
    case Place::NextObject:
        carousel.InsertLeft(ref);
        break;
    }
    carousel.SetPath(kAddedModelPath);
    carousel.SetName("new.x");
    carousel.AdvanceRef();
    // Only the object adds move afterwards, each opposite to its insert: InsertRight is followed
    // by MoveLeft, InsertLeft by MoveRight.
    if (place == Place::PreviousObject)
        carousel.MoveLeft();
    else if (place == Place::NextObject)
        carousel.MoveRight();
    return carousel.EndChange();
}

// The edit is a template argument, so each instance is an ordinary function that fits
// BookCommand::run without a capture.
template <void (CCarousel::*Edit)()> bool Change(CCarousel& carousel)
{
    if (!carousel.BeginChange())
        return false;
    (carousel.*Edit)();
    return carousel.EndChange();
}

template <void (CCarousel::*Move)()> bool MoveAndKeep(CCarousel& carousel)
{
    (carousel.*Move)();
    return carousel.WritePosition();
}

// Each step is a change of its own: the delete runs only once the add has ended well, and a failed
// delete does not take the add back.
bool AddChainAndDeleteIt(CCarousel& carousel)
{
    return Add(carousel, Place::NextChain) && Change<&CCarousel::DeleteCurrent>(carousel);
}
} // namespace

const std::vector<BookCommand>& BookCommands()
{
    constexpr auto kEdit = BookCommandKind::Edit;
    static const std::vector<BookCommand> commands = {
        {"AddPreviousChain", kEdit, [](CCarousel& c) { return Add(c, Place::PreviousChain); }},
        {"AddNextChain", kEdit, [](CCarousel& c) { return Add(c, Place::NextChain); }},
        {"AddPreviousObject", kEdit, [](CCarousel& c) { return Add(c, Place::PreviousObject); }},
        {"AddNextObject", kEdit, [](CCarousel& c) { return Add(c, Place::NextObject); }},
        {"Delete", kEdit, Change<&CCarousel::DeleteCurrent>},
        {"ExchangePreviousChain", kEdit, Change<&CCarousel::ExchangeDown>},
        {"ExchangeNextChain", kEdit, Change<&CCarousel::ExchangeUp>},
        {"ExchangePreviousObject", kEdit, Change<&CCarousel::ExchangeRight>},
        {"ExchangeNextObject", kEdit, Change<&CCarousel::ExchangeLeft>},
        {"Turn", BookCommandKind::Move, MoveAndKeep<&CCarousel::MoveRight>},
        {"ChainStep", BookCommandKind::Move, MoveAndKeep<&CCarousel::MoveDown>},
        {"AddChainAndDeleteIt", BookCommandKind::TwoEdits, AddChainAndDeleteIt},
    };
    return commands;
}

// A null book gives the default shape (current ref -1, no chains); a book without a current cell
// still gives its counters.
BookShape ShapeOf(const Book* book)
{
    BookShape shape;
    if (book == nullptr)
        return shape;
    shape.total = book->total;
    shape.nref = book->nref;
    if (book->current == nullptr)
        return shape;
    shape.currentRef = book->current->ref;
    const BookNode* entry = book->current;
    // The right links must lead back to the entry node, which ends the inner loop. The outer loop
    // also stops once it has more chains than the book has cells: with total 3 it gives up after
    // the fourth, so down links that miss the current node cannot hold the test up.
    do
    {
        std::vector<int>& chain = shape.chains.emplace_back();
        const BookNode* x = entry;
        do
        {
            chain.push_back(x->ref);
            x = x->right;
        } while (x != entry);
        entry = entry->down;
    } while (entry != book->current && shape.chains.size() <= static_cast<std::size_t>(book->total));
    return shape;
}

BookShape StoredShape(const std::string& path)
{
    Book* book = BookOpenReadOnly(path.c_str());
    const BookShape shape = ShapeOf(book);
    BookDiscard(book);
    return shape;
}

// GoogleTest finds this by its name and argument type and uses it in failure messages. Two chains
// may print as "total 3, nref 3, current 0, [ 0 1 ] [ 2 ]".
void PrintTo(const BookShape& shape, std::ostream* out)
{
    *out << "total " << shape.total << ", nref " << shape.nref << ", current " << shape.currentRef << ",";
    for (const std::vector<int>& chain : shape.chains)
    {
        *out << " [";
        for (const int ref : chain)
            *out << ' ' << ref;
        *out << " ]";
    }
}

std::vector<std::vector<std::string>> StoredContent(const std::string& path)
{
    return QueryRows(path, "SELECT ref, name, path, token FROM tb_content ORDER BY ref");
}

// Sets drop duplicates, so two cells that name the same ref count once.
bool CellsAndContentAgree(const std::string& path)
{
    std::set<std::string> cells;
    std::set<std::string> content;
    for (const auto& row : QueryRows(path, "SELECT ref FROM tb_book"))
        cells.insert(row.at(0));
    for (const auto& row : QueryRows(path, "SELECT ref FROM tb_content"))
        content.insert(row.at(0));
    return cells == content;
}
} // namespace booktest
