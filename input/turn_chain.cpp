// This file contains the start of a ring turn. Every object of the chain keeps its cell on the
// ring, so a turn moves the book by exactly one cell. A chain longer than the ring shows a window
// centred on the current object; a turn moves it by one object, the cell opposite the front
// changing hands while the models on screen stay, and the spin plays on the same ring. A refused
// turn leaves the spin, the index, the book and the statics untouched.
#include "input/turn_chain.h"

#include "input/object_statics.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/carousel.h"

#include "platform/framework/app_framework.h"
#include "platform/graphics/d3dx_math.h"

namespace
{

// 2 pi rounded to single precision.
constexpr float kFullTurn = 6.2831855f;

void StartSpin(ChainDirection direction)
{
    // A reload that failed leaves no ring to spin.
    if (g_nMeshes < 2)
        return;
    const float angle =
        (direction == ChainDirection::Next ? -kFullTurn : kFullTurn) / static_cast<float>(g_nMeshes);
    g_fSpinLeft = angle;
    g_fSpinStep = angle;
    D3DXMatrixRotationY(&g_mSpin, -angle);
}

} // namespace

void TurnChain(ChainDirection direction)
{
    const int n = g_nMeshes;
    // While time is paused the ring holds still, and so do the index and the statics.
    if (n < 2 || g_fSpinLeft != 0.0f || DXUTIsTimePaused())
        return;
    // The object being dragged is leaving the front: its drag ends here, not at a later move.
    EndObjectDrag();

    const bool next = direction == ChainDirection::Next;
    const int index =
        next ? (g_nCurrent + 1 >= n ? 0 : g_nCurrent + 1) : (g_nCurrent - 1 < 0 ? n - 1 : g_nCurrent - 1);
    g_nCurrent = index;
    if (g_pCarousel)
    {
        if (next)
            g_pCarousel->MoveRight();
        else
            g_pCarousel->MoveLeft();
        BookSetSlot(g_pCarousel->m_pBook, g_nCurrent);
    }
    MoveChainWindow(next ? 1 : -1);
    StartSpin(direction);
    UpdateObjectStatics();
}
