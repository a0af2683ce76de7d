// This file contains the update of the information panel's statics from the object in front (its
// name, its material count, why its model is missing or that it is loading), the chain's notice
// or progress line, and where the object in front stands in the book. The texts come from the
// chain table, whose fields are always terminated, and from the book's grid, which is only read;
// an index outside the table (which chain loading never leaves behind) changes nothing.
#include "input/object_statics.h"

#include "scene/view_panels.h"
#include "scene/chain_state.h"
#include "scene/model_problem.h"

#include "book/book_records.h"
#include "book/carousel.h"

#include "platform/core/text_conversion.h"

#include <string>

namespace
{

// The entry node of the head's chain, where the book's file starts its chains (the head itself
// in a book of one chain).
const BookNode* FirstChainEntry(const Book& book)
{
    const BookNode* cell = book.head;
    do
    {
        if (cell->down != cell)
            return cell;
        cell = cell->right;
    } while (cell != book.head);
    return book.head;
}

// The chain's first object: its oldest, the one with the smallest content ref. The book keeps no
// first cell of a chain (its entry node is the object in front, and the head follows it on every
// write), while a ref stays with its object through turns, adds, saves and reopens.
const BookNode* FirstObjectOf(const BookNode* inChain)
{
    const BookNode* first = inChain;
    for (const BookNode* cell = inChain->right; cell != inChain; cell = cell->right)
    {
        if (cell->ref < first->ref)
            first = cell;
    }
    return first;
}

// "Chain 2 of 3 · Object 4 of 8" for the book's current object: chains counted in the file's down
// order from the head's chain, objects in right order (the way the ring turns) from the chain's
// first object. Empty without a book or cells.
std::u16string ChainPositionText()
{
    const Book* book = g_pCarousel ? g_pCarousel->m_pBook : nullptr;
    if (!book || !book->head || !book->current)
        return {};
    const BookNode* current = book->current;
    // In a book of several chains the current cell is its chain's entry node.
    const BookNode* firstEntry = FirstChainEntry(*book);
    int chains = 0;
    int chain = 1;
    const BookNode* entry = firstEntry;
    do
    {
        ++chains;
        if (entry == current)
            chain = chains;
        entry = entry->down;
    } while (entry != firstEntry);

    const BookNode* firstObject = FirstObjectOf(current);
    int objects = 0;
    int object = 1;
    const BookNode* cell = firstObject;
    do
    {
        ++objects;
        if (cell == current)
            object = objects;
        cell = cell->right;
    } while (cell != firstObject);
    return u"Chain " + platform::Utf8ToWide(std::to_string(chain)) + u" of " +
           platform::Utf8ToWide(std::to_string(chains)) + u" \u00B7 Object " +
           platform::Utf8ToWide(std::to_string(object)) + u" of " +
           platform::Utf8ToWide(std::to_string(objects));
}

} // namespace

void UpdateObjectStatics()
{
    if (g_nCurrent < 0 || g_nCurrent >= kMaxChainObjects)
        return;
    const ObjectInfo& info = g_ObjectInfo[g_nCurrent];

    if (CDXUTStatic* name = g_InfoPanel.GetStatic(IDC_MESHNAME))
        name->SetText(info.strName);

    // The format results are not needed: a cut text is still terminated.
    WCHAR materials[256];
    StringCchPrintfW(materials, 256, u"Number of materials: %u", info.nMaterials);
    // A placeholder's second line says why its model is not there, or that it is on its way.
    const bool inChain = g_nCurrent < g_nObjects;
    const bool placeholder = inChain && g_ChainProblems[g_nCurrent];
    if (CDXUTStatic* count = g_InfoPanel.GetStatic(IDC_MATERIALCOUNT))
    {
        if (inChain && g_ChainPending[g_nCurrent])
            count->SetText(u"Loading ...");
        else
            count->SetText(placeholder ? ModelProblemText(g_ChainProblems[g_nCurrent]).c_str() : materials);
    }

    // While models arrive the chain's line counts them, the one on its way included.
    WCHAR notice[256] = {};
    if (g_nPendingModels > 0)
        StringCchPrintfW(notice, 256, u"Loading %d of %d ...", g_nObjects - g_nPendingModels + 1, g_nObjects);
    else if (g_nChainLength > g_nObjects && g_nFailedModels > 0)
        StringCchPrintfW(notice, 256, u"Showing %d of %d, %d failed", g_nObjects, g_nChainLength,
                         g_nFailedModels);
    else if (g_nChainLength > g_nObjects)
        StringCchPrintfW(notice, 256, u"Showing %d of %d", g_nObjects, g_nChainLength);
    else if (g_nFailedModels > 0)
        StringCchPrintfW(notice, 256, u"%d of %d failed to load", g_nFailedModels, g_nObjects);
    if (CDXUTStatic* chain = g_InfoPanel.GetStatic(IDC_CHAINNOTICE))
        chain->SetText(notice);
    if (CDXUTStatic* position = g_InfoPanel.GetStatic(IDC_CHAINPOSITION))
        position->SetText(ChainPositionText().c_str());
    if (CDXUTButton* locate = g_TopPanel.GetButton(IDC_LOCATEMODEL))
        locate->SetVisible(FrontModelFileIsMissing());
}
