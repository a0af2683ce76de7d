// Model-based test of the grid: long random sequences of inserts, moves, exchanges and deletes on
// a book file, checked after every step against a small independent model (chains as arrays in
// down order, each with its entry position) and against the ring invariants, then closed,
// reopened and compared again, current cell, entry nodes and head included.
#include "tests/support/book_test_support.h"

#include "book/book_grid.h"
#include "book/book_store.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using namespace booktest;

namespace
{
// A ring stored as a flat array: the cell after the last one is the first. The array is never left
// empty, since a delete that takes the last ref removes the whole chain, and the modulo arithmetic
// on its size depends on that.
struct ModelChain
{
    std::vector<int> refs; // right order
    std::size_t entry = 0;
};

// Cells are known by their ref, not by address, which works because each insert in the test uses a
// fresh ref. That lets the same model be compared with the book again after a reopen, when all
// nodes are new.
struct Model
{
    std::vector<ModelChain> chains; // down order
    std::size_t current = 0;
    int head = 0;
    int total = 0;

    ModelChain& chain() { return chains[current]; }
    int currentRef() const { return chains[current].refs[chains[current].entry]; }
};

std::size_t Next(std::size_t i, std::size_t n)
{
    return (i + 1) % n;
}
std::size_t Previous(std::size_t i, std::size_t n)
{
    // n is added before 1 is taken away because the type is unsigned: for i = 0 and n = 3 this
    // gives 2, while 0 - 1 would wrap to a huge number.
    return (i + n - 1) % n;
}

// The order matters. The four inserts must come first, since the test takes every step up to
// InsertLeft for an insert, and Count must stay last, since PickStep draws from the numbers below
// it.
enum class Step
{
    InsertDown,
    InsertUp,
    InsertRight,
    InsertLeft,
    MoveDown,
    MoveUp,
    MoveRight,
    MoveLeft,
    ExchangeDown,
    ExchangeUp,
    ExchangeRight,
    ExchangeLeft,
    Delete,
    Count
};

void ApplyToModel(Model& m, Step step, int ref)
{
    // This reference points into m.chains, so it must not be used after a case has inserted or
    // erased a chain there.
    ModelChain& c = m.chain();
    const std::size_t n = c.refs.size();
    const std::size_t chains = m.chains.size();
    switch (step)
    {
    case Step::InsertDown:
        // The new chain goes behind the current one and becomes current: with chains A, B and
        // current 0 the result is A, N, B and current 1.
        m.chains.insert(m.chains.begin() + static_cast<std::ptrdiff_t>(m.current + 1), ModelChain{{ref}, 0});
        m.current += 1;
        m.total += 1;
        break;
    case Step::InsertUp:
        // The index stays as it is and now names the new chain, because the old current chain has
        // slid one place down. InsertLeft uses the same effect on the entry index.
        m.chains.insert(m.chains.begin() + static_cast<std::ptrdiff_t>(m.current), ModelChain{{ref}, 0});
        m.total += 1;
        break;
    case Step::InsertRight:
        c.refs.insert(c.refs.begin() + static_cast<std::ptrdiff_t>(c.entry + 1), ref);
        c.entry += 1;
        m.total += 1;
        break;
    case Step::InsertLeft:
        c.refs.insert(c.refs.begin() + static_cast<std::ptrdiff_t>(c.entry), ref);
        m.total += 1;
        break;
    case Step::MoveDown:
        m.current = Next(m.current, chains);
        break;
    case Step::MoveUp:
        m.current = Previous(m.current, chains);
        break;
    case Step::MoveRight:
        c.entry = Next(c.entry, n);
        break;
    case Step::MoveLeft:
        c.entry = Previous(c.entry, n);
        break;
    case Step::ExchangeDown:
        // The contents trade places under a fixed index, so the former neighbour becomes the
        // current chain. With one chain Next returns the same index and nothing changes.
        std::swap(m.chains[m.current], m.chains[Next(m.current, chains)]);
        break;
    case Step::ExchangeUp:
        std::swap(m.chains[m.current], m.chains[Previous(m.current, chains)]);
        break;
    case Step::ExchangeRight:
        // The entry index stays, so the neighbour becomes the current cell: refs 0, 1, 2 with
        // entry 0 turn into 1, 0, 2, and the current ref is 1.
        std::swap(c.refs[c.entry], c.refs[Next(c.entry, n)]);
        break;
    case Step::ExchangeLeft:
        std::swap(c.refs[c.entry], c.refs[Previous(c.entry, n)]);
        break;
    case Step::Delete:
    {
        // The last cell of a book cannot be deleted.
        if (m.total < 2)
            break;
        const int deleted = m.currentRef();
        if (n == 1)
        {
            m.chains.erase(m.chains.begin() + static_cast<std::ptrdiff_t>(m.current));
            // Erasing moves the down neighbour into the freed index. If the last chain in the
            // array went, the index wraps: with 3 chains and current 2, two remain and 2 % 2 gives
            // 0. The entry index below follows the same rule.
            m.current %= m.chains.size();
        }
        else
        {
            c.refs.erase(c.refs.begin() + static_cast<std::ptrdiff_t>(c.entry));
            c.entry %= c.refs.size();
        }
        m.total -= 1;
        // This has to come after the indexes are settled, because the head passes to the cell that
        // is current after the delete.
        if (m.head == deleted)
            m.head = m.currentRef();
        break;
    }
    case Step::Count:
        break;
    }
}

// The ref matters to the inserts alone. BookDelete is called even when one cell is left, so that
// the book has to refuse by itself.
void ApplyToBook(Book* book, Step step, int ref)
{
    switch (step)
    {
    case Step::InsertDown:
        BookInsertDown(book, ref);
        break;
    case Step::InsertUp:
        BookInsertUp(book, ref);
        break;
    case Step::InsertRight:
        BookInsertRight(book, ref);
        break;
    case Step::InsertLeft:
        BookInsertLeft(book, ref);
        break;
    case Step::MoveDown:
        BookMoveDown(book);
        break;
    case Step::MoveUp:
        BookMoveUp(book);
        break;
    case Step::MoveRight:
        BookMoveRight(book);
        break;
    case Step::MoveLeft:
        BookMoveLeft(book);
        break;
    case Step::ExchangeDown:
        BookExchangeDown(book);
        break;
    case Step::ExchangeUp:
        BookExchangeUp(book);
        break;
    case Step::ExchangeRight:
        BookExchangeRight(book);
        break;
    case Step::ExchangeLeft:
        BookExchangeLeft(book);
        break;
    case Step::Delete:
        BookDelete(book);
        break;
    case Step::Count:
        break;
    }
}

// The invariants of the two kinds of ring, checked by walking the grid from the current cell.
void ExpectInvariants(const Book* book)
{
    ASSERT_NE(book->current, nullptr);
    std::vector<const BookNode*> entries;
    const BookNode* e = book->current;
    do
    {
        entries.push_back(e);
        // A grid cannot have more chains than cells, so this bound stops the walk when a damaged
        // link never leads back to the start.
        ASSERT_LE(entries.size(), static_cast<std::size_t>(book->total)) << "chain ring does not close";
        e = e->down;
    } while (e != book->current);
    const bool oneChain = entries.size() == 1;
    std::set<const BookNode*> cells;
    for (const BookNode* entry : entries)
    {
        if (oneChain)
        {
            // An entry that is alone links up and down to itself, just like a cell that is no
            // entry, so the number of chains has to be known first.
            EXPECT_TRUE(entry->up == entry && entry->down == entry);
        }
        else
        {
            EXPECT_NE(entry->up, entry);
            EXPECT_EQ(entry->up->down, entry);
            EXPECT_EQ(entry->down->up, entry);
        }
        const BookNode* x = entry;
        do
        {
            // The set spans all chains, so the insert fails both for a cell shared by two chains
            // and for a right ring that loops without reaching its entry.
            ASSERT_TRUE(cells.insert(x).second) << "a cell is in two chains";
            ASSERT_LE(cells.size(), static_cast<std::size_t>(book->total)) << "object ring does not close";
            EXPECT_EQ(x->right->left, x);
            EXPECT_EQ(x->left->right, x);
            if (x != entry)
            {
                EXPECT_TRUE(x->up == x && x->down == x) << "a second entry node in a chain";
            }
            x = x->right;
        } while (x != entry);
    }
    // Fewer cells than the total would mean that some can no longer be reached from the current
    // one.
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(book->total));
    EXPECT_TRUE(cells.count(book->head) == 1) << "head is not a cell of the book";
}

void ExpectMatchesModel(const Book* book, const Model& m)
{
    ASSERT_EQ(book->total, m.total);
    const BookNode* e = book->current;
    for (std::size_t k = 0; k < m.chains.size(); ++k)
    {
        // Both sides start at their current chain, and the modulo carries the model's index
        // around: with 3 chains and current 2 the order is 2, 0, 1.
        const ModelChain& chain = m.chains[(m.current + k) % m.chains.size()];
        const BookNode* x = e;
        for (std::size_t i = 0; i < chain.refs.size(); ++i)
        {
            ASSERT_EQ(x->ref, chain.refs[(chain.entry + i) % chain.refs.size()])
                << "chain " << k << " cell " << i;
            x = x->right;
        }
        // After as many steps as the model has refs, the walk must be back at the entry. A shorter
        // ring would already have failed above, because its refs would repeat and refs are unique.
        ASSERT_EQ(x, e) << "chain " << k << " is longer than in the model";
        e = e->down;
    }
    ASSERT_EQ(e, book->current) << "more chains than in the model";
    EXPECT_EQ(book->head->ref, m.head);
}

Step PickStep(std::mt19937& random, int total)
{
    // Deletes become likelier as the book grows, so books stay between one and about sixty cells.
    std::uniform_int_distribution<int> anyStep(0, static_cast<int>(Step::Count) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    // The total is used as a percentage: 1 cell forces a delete in 1 of 100 draws, 60 cells in 60
    // of 100. Otherwise 4 of 13 steps insert and 1 deletes, so growth and shrinkage balance at
    // about 19 cells.
    if (percent(random) < total)
        return Step::Delete;
    return static_cast<Step>(anyStep(random));
}
} // namespace

TEST(GridModel, RandomEditsKeepTheInvariantsAndSurviveCloseAndReopen)
{
    DocumentsFixture documents;
    // The seed appears in the failure trace so that a run can be repeated, but the standard leaves
    // the algorithm of uniform_int_distribution open, so another standard library may draw other
    // steps.
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = documents.File("model-" + std::to_string(seed) + ".trvx");
        ASSERT_EQ(BookCreateFile(path.c_str()), 1);
        Book* book = BookOpen(path.c_str());
        ASSERT_NE(book, nullptr);
        Model model;
        // Matches the new file: one cell with ref 0, which is also the head.
        model.chains.push_back(ModelChain{{0}, 0});
        model.total = 1;
        std::mt19937 random(seed);
        for (int i = 0; i < 400; ++i)
        {
            const Step step = PickStep(random, book->total);
            // Read before the advance, so the book and the model insert the same number and the
            // next insert gets another.
            const int ref = book->nref;
            if (step <= Step::InsertLeft)
                BookAdvanceRef(book);
            ApplyToBook(book, step, ref);
            ApplyToModel(model, step, ref);
            SCOPED_TRACE("step " + std::to_string(i));
            ExpectInvariants(book);
            ExpectMatchesModel(book, model);
            // A failed ASSERT in a helper leaves just that helper, so the loop has to ask for it
            // here, or it would go on with a broken grid.
            if (::testing::Test::HasFatalFailure())
            {
                BookDiscard(book);
                return;
            }
        }
        // Taken before the close, since the old book is not to be read after it.
        const int nref = book->nref;
        ASSERT_EQ(BookClose(book), 1);

        book = BookOpen(path.c_str());
        ASSERT_NE(book, nullptr);
        // Saving starts at the entry node of the head's chain, which becomes the head.
        for (const ModelChain& chain : model.chains)
        {
            for (int ref : chain.refs)
            {
                // With refs 4, 7, 9, entry 2 and head 4 the head becomes 9. The loop then meets 9
                // itself and sets the same value again, so going on does no harm.
                if (ref == model.head)
                    model.head = chain.refs[chain.entry];
            }
        }
        ExpectInvariants(book);
        ExpectMatchesModel(book, model);
        // The row saved first has id 0, and that is the head's.
        EXPECT_EQ(book->head->id, 0);
        EXPECT_EQ(book->nref, nref);
        BookDiscard(book);
    }
}
