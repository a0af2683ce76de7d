// This file contains the unsaved book: models opened together without a book file, kept in a book
// that lives in memory only until Save As gives it a file. Its rows and grid are made as one
// change, as any command's are, so that undo, relocation and Save As find the store's usual
// image of the rows; a build that fails leaves no book open.
#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Adds the content row of `path` and its cell: `link` places the cell beside the current one.
bool AddModel(CCarousel& carousel, const std::string& path, void (*link)(Book*, int))
{
    carousel.m_failure = {};
    if (!carousel.AddContent(path))
    {
        if (!carousel.m_failure)
            carousel.m_failure = {platform::FailureKind::TooLarge, "the path of " + path + " is too long"};
        return false;
    }
    Book* book = carousel.m_pBook;
    const int ref = book->nref;
    link(book, ref);
    carousel.AdvanceRef();
    // An insert that could not have its cell leaves the grid as it was.
    if (carousel.GetRef() == ref)
        return true;
    carousel.m_failure = {platform::FailureKind::OutOfMemory, "there is not enough memory to open it"};
    return false;
}

// Places the models of one chain: the first after the current chain (as Add to Next Chain places
// it), each next one to the right of the one before, so that the Right key (the ring's "next") and
// the panel's count meet them in the order given; the chain's first model is current after it.
bool AddChain(CCarousel& carousel, const std::vector<std::string>& models, bool first)
{
    if (!AddModel(carousel, models.front(), first ? BookInsertRight : BookInsertUp))
        return false;
    for (std::size_t i = 1; i < models.size(); ++i)
        if (!AddModel(carousel, models[i], BookInsertRight))
            return false;
    if (models.size() > 1)
        BookMoveRight(carousel.m_pBook); // round the ring from the last model to the first
    return true;
}
} // namespace

bool CCarousel::OpenUnsaved(const std::vector<std::vector<std::string>>& chains)
{
    Close();
    ForgetUnsaved();
    m_strPath.clear();
    m_bReadOnly = false;
    m_pBook = BookCreateInMemory(&m_failure);
    if (m_pBook == nullptr)
        return false;
    if (!BeginChange())
    {
        Discard();
        return false;
    }
    int firstRef = -1;
    for (const std::vector<std::string>& chain : chains)
    {
        if (chain.empty())
            continue;
        if (!AddChain(*this, chain, firstRef < 0))
        {
            CancelChange();
            Discard();
            return false;
        }
        if (firstRef < 0)
        {
            firstRef = GetRef();
            m_strUnsavedName = std::filesystem::path(chain.front()).filename().string();
        }
    }
    if (firstRef < 0)
    {
        CancelChange();
        Discard();
        m_failure = {platform::FailureKind::NotFound, "no model files were given"};
        return false;
    }
    if (!EndChange())
    {
        Discard();
        return false;
    }
    GoTo(firstRef);
    m_bUnsaved = true;
    return true;
}

bool CCarousel::IsUnsaved() const
{
    return m_pBook != nullptr && m_bUnsaved;
}

bool CCarousel::HasUnsavedChanges() const
{
    return IsUnsaved() && m_bUnsavedChanged;
}

void CCarousel::ForgetUnsavedChanges()
{
    m_bUnsavedChanged = false;
}

std::string CCarousel::UnsavedName() const
{
    return IsUnsaved() ? m_strUnsavedName : std::string();
}

std::string CCarousel::ShownName() const
{
    return IsUnsaved() ? m_strUnsavedName + " (not saved)" : m_strPath;
}

void CCarousel::ForgetUnsaved()
{
    m_bUnsaved = false;
    m_bUnsavedChanged = false;
    m_strUnsavedName.clear();
}
