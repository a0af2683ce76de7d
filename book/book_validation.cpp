// This file contains the soundness check of a grid read from a book file. It works on row numbers
// only and allocates a few arrays of the row count; a failed allocation reads as a failed check
// (the caller then rejects the file, which is left as it was).
#include "book/book_validation.h"

#include <new>

namespace
{
bool IsRow(std::int32_t value, std::size_t count)
{
    return value >= 0 && static_cast<std::size_t>(value) < count;
}

const char* CheckGrid(const BookTitle& title, const std::vector<BookRow>& rows)
{
    const std::size_t n = rows.size();
    if (title.total < 0 || static_cast<std::size_t>(title.total) != n)
        return "its title counts another number of cells than it holds";
    if (n == 0)
        return title.header == 0 && title.current == 0 ? nullptr : "its title names a cell of an empty grid";
    if (!IsRow(title.header, n) || !IsRow(title.current, n))
        return "its title names a cell that does not exist";
    for (std::size_t k = 0; k < n; ++k)
    {
        const BookRow& row = rows[k];
        if (static_cast<std::size_t>(row.id) != k || row.id < 0 || !IsRow(row.left, n) ||
            !IsRow(row.right, n) || !IsRow(row.up, n) || !IsRow(row.down, n))
            return "a cell is out of order or links to a cell that does not exist";
    }
    // Object rings: right and left are inverse to each other, so they split the cells into rings.
    for (std::size_t k = 0; k < n; ++k)
    {
        if (rows[rows[k].right].left != rows[k].id || rows[rows[k].left].right != rows[k].id)
            return "the left and right links of a chain do not match";
    }
    // Number the chains and find each chain's entry node.
    constexpr std::int32_t kNone = -1;
    std::vector<std::int32_t> chainOf(n, kNone);
    std::vector<std::int32_t> entryOf;
    for (std::size_t k = 0; k < n; ++k)
    {
        if (chainOf[k] != kNone)
            continue;
        const auto chain = static_cast<std::int32_t>(entryOf.size());
        std::int32_t entry = kNone;
        std::size_t x = k;
        do
        {
            chainOf[x] = chain;
            const bool linked = rows[x].up != rows[x].id || rows[x].down != rows[x].id;
            if (linked)
            {
                if (entry != kNone)
                    return "a chain has more than one entry cell";
                entry = rows[x].id;
            }
            x = static_cast<std::size_t>(rows[x].right);
        } while (x != k);
        entryOf.push_back(entry);
    }
    const std::size_t chains = entryOf.size();
    if (chains == 1)
        return entryOf[0] == kNone ? nullptr : "its only chain links up or down";
    // Two or more chains: every chain has an entry node, the entry nodes link two-way to entry
    // nodes of other chains, and walking down from one of them visits every chain once.
    for (std::int32_t entry : entryOf)
    {
        if (entry == kNone)
            return "a chain has no entry cell";
        const BookRow& row = rows[static_cast<std::size_t>(entry)];
        if (row.up == row.id || row.down == row.id || rows[row.up].down != row.id ||
            rows[row.down].up != row.id)
            return "the up and down links of the chains do not match";
    }
    std::vector<bool> visited(chains, false);
    std::size_t seen = 0;
    std::int32_t x = entryOf[0];
    do
    {
        const auto chain = static_cast<std::size_t>(chainOf[static_cast<std::size_t>(x)]);
        if (visited[chain])
            return "the chains do not form one ring";
        visited[chain] = true;
        ++seen;
        x = rows[static_cast<std::size_t>(x)].down;
    } while (x != entryOf[0]);
    if (seen != chains)
        return "the chains do not form one ring";
    if (entryOf[static_cast<std::size_t>(chainOf[static_cast<std::size_t>(title.current)])] != title.current)
        return "its current cell is not the entry cell of its chain";
    return nullptr;
}
} // namespace

const char* BookGridProblem(const BookTitle& title, const std::vector<BookRow>& rows)
{
    try
    {
        return CheckGrid(title, rows);
    }
    catch (const std::bad_alloc&)
    {
        return "its grid is too large to check";
    }
}

bool BookRowsFormGrid(const BookTitle& title, const std::vector<BookRow>& rows)
{
    return BookGridProblem(title, rows) == nullptr;
}
