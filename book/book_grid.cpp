// This file contains the grid operations of an open book. Each changes a fixed number of links;
// only counting, the save order and the release walk a chain. None of them allocates except the
// inserts (one cell, which leaves the grid unchanged when it cannot be had) and the save order.
#include "book/book_grid.h"

#include <new>

namespace
{
// Keeps a book's cells as rings joined in a ring: left and right link the cells of one chain, up
// and down link the chains through one entry cell each. Other cells, and the entry of a sole
// chain, point up and down at themselves, as a new cell does in all four directions. `current` is
// an entry, so sideways steps pass the vertical links on through HandOver, while vertical steps
// just follow them. `head` stays on its cell through moves and exchanges, and BookSaveOrder starts
// from its chain.
BookNode* MakeNode(int ref)
{
    BookNode* node = new (std::nothrow) BookNode{};
    if (node == nullptr)
        return nullptr;
    node->id = -1;
    node->ref = ref;
    node->index = 0;
    node->left = node->right = node->up = node->down = node;
    return node;
}

// The first cell of an empty grid; returns false when the grid already has a current cell.
bool PlaceFirstCell(Book* book, BookNode* node, bool resetPrompt)
{
    if (book->current != nullptr)
        return false;
    book->current = node;
    book->head = node;
    book->total = 1;
    book->loop = 1;
    // The sideways inserts ask for this; a first cell inserted up or down leaves prompt as it was.
    if (resetPrompt)
        book->prompt = 0;
    return true;
}

// Hands the chain-ring links of the current cell to `next`, a cell of the same chain.
void HandOver(Book* book, BookNode* next)
{
    BookNode* p = book->current;
    BookNode* u = p->up;
    BookNode* d = p->down;
    p->up = p;
    p->down = p;
    // In a sole chain u and d are p itself and nothing is passed on. In a chain of one cell `next`
    // is p, and the links cleared above are put back from u and d.
    if (u != p)
    {
        next->down = d;
        d->up = next;
    }
    if (d != p)
    {
        next->up = u;
        u->down = next;
    }
    book->current = next;
}
} // namespace

// Puts a new chain of one cell between the current chain and the one below, and enters it. The old
// current cell stays its chain's entry. When no cell can be had, the caller can tell only by
// BookCount not growing.
void BookInsertDown(Book* book, int ref)
{
    if (book == nullptr)
        return;
    BookNode* p = MakeNode(ref);
    if (p == nullptr || PlaceFirstCell(book, p, false))
        return;
    BookNode* q = book->current;
    BookNode* r = q->down;
    p->up = q;
    p->down = r;
    q->down = p;
    r->up = p;
    book->current = book->current->down;
    book->total += 1;
}

void BookInsertUp(Book* book, int ref)
{
    if (book == nullptr)
        return;
    BookNode* p = MakeNode(ref);
    if (p == nullptr || PlaceFirstCell(book, p, false))
        return;
    BookNode* q = book->current;
    BookNode* r = q->up;
    p->down = q;
    p->up = r;
    q->up = p;
    r->down = p;
    book->current = book->current->up;
    book->total += 1;
}

void BookInsertRight(Book* book, int ref)
{
    if (book == nullptr)
        return;
    BookNode* p = MakeNode(ref);
    if (p == nullptr || PlaceFirstCell(book, p, true))
        return;
    BookNode* q = book->current;
    BookNode* r = q->right;
    p->left = q;
    p->right = r;
    q->right = p;
    r->left = p;
    // The new cell must become the entry through HandOver; setting `current` directly would leave
    // the vertical links on the old cell, and moves up or down from the new one would go nowhere.
    BookMoveRight(book);
    book->total += 1;
}

void BookInsertLeft(Book* book, int ref)
{
    if (book == nullptr)
        return;
    BookNode* p = MakeNode(ref);
    if (p == nullptr || PlaceFirstCell(book, p, true))
        return;
    BookNode* q = book->current;
    BookNode* r = q->left;
    p->right = q;
    p->left = r;
    q->left = p;
    r->right = p;
    BookMoveLeft(book);
    book->total += 1;
}

// Changes no links: the chain below is entered at its entry, the cell where it was last left. A
// sole chain leads back to itself.
void BookMoveDown(Book* book)
{
    if (book != nullptr && book->current != nullptr)
        book->current = book->current->down;
}

void BookMoveUp(Book* book)
{
    if (book != nullptr && book->current != nullptr)
        book->current = book->current->up;
}

void BookMoveRight(Book* book)
{
    if (book != nullptr && book->current != nullptr)
        HandOver(book, book->current->right);
}

void BookMoveLeft(Book* book)
{
    if (book != nullptr && book->current != nullptr)
        HandOver(book, book->current->left);
}

// Moves the current chain one place down: u, p, d, e becomes u, d, p, e. The step up then makes d
// current, so the position in the ring stays and its chain changes.
void BookExchangeDown(Book* book)
{
    if (book == nullptr || book->current == nullptr)
        return;
    BookNode* p = book->current;
    BookNode* d = p->down;
    BookNode* u = p->up;
    u->down = d;
    d->up = u;
    p->up = d;
    // Read after p is unlinked: with two chains u is d, whose down link is by now d itself, which
    // closes the ring of two correctly.
    p->down = d->down;
    d->down->up = p;
    d->down = p;
    BookMoveUp(book);
}

void BookExchangeUp(Book* book)
{
    if (book == nullptr || book->current == nullptr)
        return;
    BookNode* p = book->current;
    BookNode* u = p->up;
    BookNode* d = p->down;
    d->up = u;
    u->down = d;
    p->down = u;
    p->up = u->up;
    u->up->down = p;
    u->up = p;
    BookMoveDown(book);
}

// Swaps two cells within the chain: l, p, r, s becomes l, r, p, s. BookMoveLeft then makes r
// current and gives it the vertical links that p still holds.
void BookExchangeRight(Book* book)
{
    if (book == nullptr || book->current == nullptr)
        return;
    BookNode* p = book->current;
    BookNode* r = p->right;
    BookNode* l = p->left;
    l->right = r;
    r->left = l;
    p->left = r;
    p->right = r->right;
    r->right->left = p;
    r->right = p;
    BookMoveLeft(book);
}

void BookExchangeLeft(Book* book)
{
    if (book == nullptr || book->current == nullptr)
        return;
    BookNode* p = book->current;
    BookNode* l = p->left;
    BookNode* r = p->right;
    r->left = l;
    l->right = r;
    p->right = l;
    p->left = l->left;
    l->left->right = p;
    l->left = p;
    BookMoveRight(book);
}

void BookDelete(Book* book)
{
    // A book keeps at least one cell: deleting the last one would leave a current cell of none
    // behind a grid the rest of the program assumes is not empty.
    if (book == nullptr || book->current == nullptr || book->db == nullptr || book->total < 2)
        return;
    BookNode* p = book->current;
    BookNode* next = nullptr;
    // The cell is its whole chain, so the chain goes and the one below becomes current. With at
    // least two cells in the book, d is another cell.
    if (p->left == p && p->right == p)
    {
        BookNode* u = p->up;
        BookNode* d = p->down;
        d->up = u;
        u->down = d;
        if (book->head == p)
            book->head = d;
        next = d;
    }
    else
    {
        BookNode* r = p->right;
        // The right neighbour takes over as entry. A link of p to itself must become a link of r
        // to itself, or r would point at the freed cell.
        r->up = p->up != p ? p->up : r;
        r->up->down = r;
        r->down = p->down != p ? p->down : r;
        r->down->up = r;
        r->left = p->left;
        p->left->right = r;
        if (book->head == p)
            book->head = r;
        next = r;
    }
    delete p;
    book->total -= 1;
    book->current = next;
}

int BookCount(const Book* book)
{
    return book != nullptr ? book->total : 0;
}

// Counts the current chain alone, around its ring; BookCount gives the whole book.
int BookChainCount(const Book* book)
{
    if (book == nullptr || book->current == nullptr)
        return 0;
    int count = 1;
    for (const BookNode* x = book->current->right; x != book->current; x = x->right)
        ++count;
    return count;
}

int BookGetSlot(const Book* book)
{
    return book != nullptr ? book->slot : 0;
}

void BookSetSlot(Book* book, int slot)
{
    if (book != nullptr)
        book->slot = slot;
}

void BookAdvanceRef(Book* book)
{
    if (book != nullptr)
        book->nref += 1;
}

// Lists the cells chain by chain downwards, each chain from its entry to the right, and stores
// each cell's place in `index`. The pointers remain the grid's own, and a later insert or delete
// makes the numbering stale.
std::vector<BookNode*> BookSaveOrder(Book* book)
{
    std::vector<BookNode*> order;
    if (book == nullptr || book->head == nullptr)
        return order;
    order.reserve(static_cast<std::size_t>(book->total > 0 ? book->total : 0));
    BookNode* head = book->head;
    BookNode* start = head;
    // Sideways moves may have taken the entry away from head, so its chain is searched for the
    // cell with vertical links. With head A, entry B and a second chain C, the order is B, A, C.
    // If none is found, the chain is the only one and head serves.
    if (head->down == head)
    {
        for (BookNode* x = head->right; x != head; x = x->right)
        {
            if (x->down != x)
            {
                start = x;
                break;
            }
        }
    }
    BookNode* entry = start;
    BookNode* x = start;
    do
    {
        do
        {
            x->index = static_cast<std::int32_t>(order.size());
            order.push_back(x);
            x = x->right;
        } while (x != entry);
        if (x->down != x)
        {
            x = x->down;
            entry = x;
        }
    } while (x != start);
    return order;
}

// Frees the cells but not the book. The walk relies on `current` being an entry, since only
// entries lead to other chains.
void BookReleaseCells(Book* book)
{
    if (book == nullptr || book->current == nullptr)
        return;
    BookNode* entry = book->current;
    // Open the chain ring so that the walk ends at its last entry node.
    BookNode* last = entry->up;
    last->down = nullptr;
    while (entry != nullptr)
    {
        // Taken before the entry is freed; the entry itself goes last because the inner loop
        // compares against it to end.
        BookNode* nextEntry = entry == last ? nullptr : entry->down;
        for (BookNode* x = entry->right; x != entry;)
        {
            BookNode* next = x->right;
            delete x;
            x = next;
        }
        delete entry;
        entry = nextEntry;
    }
    book->current = nullptr;
    book->head = nullptr;
    book->total = 0;
}
