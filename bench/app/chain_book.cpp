// This file contains the writing of a benchmark's book: a new book, each model added to its chain
// to the right of the one before, and the book's own first cell taken out.
#include "bench/app/chain_book.h"

#include "book/book_records.h"
#include "book/book_store.h"
#include "book/carousel.h"

namespace bench
{

bool WriteChainBook(const std::string& bookPath, const std::vector<std::string>& models)
{
    CCarousel carousel;
    if (BookCreateFile(bookPath.c_str()) != 1 || !carousel.Open(bookPath))
        return false;
    for (const std::string& model : models)
    {
        if (!carousel.AddContent(model))
            return false;
        carousel.InsertRight(carousel.m_pBook->nref);
        carousel.AdvanceRef();
    }
    // The new book's own first cell goes, leaving the models.
    carousel.MoveRight();
    carousel.DeleteCurrent();
    return carousel.GetChainCount() == static_cast<int>(models.size()) && carousel.Close();
}

} // namespace bench
