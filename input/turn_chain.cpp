// This file contains the start of a ring turn. The ring lists the loaded models only, so the book
// is moved by the number of its cells between the two ring neighbours (more than one where models
// failed to load), which keeps the book's current object the one drawn in front. A refused turn
// leaves the spin, the index, the book and the statics untouched.
#include "input/turn_chain.h"

#include "app/app_globals.h"
#include "input/object_statics.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/carousel.h"

#include "platform/graphics/d3dx_math.h"

namespace
{

// 2 pi rounded to single precision.
constexpr float kFullTurn = 6.2831855f;

// Book cells from ring entry `entry` to the next ring entry; at least one.
int StepsAfterEntry(int entry)
{
    if (entry < 0 || entry >= kMaxChainObjects)
        return 1;
    return g_ChainRingSteps[entry] > 0 ? g_ChainRingSteps[entry] : 1;
}

} // namespace

void TurnChain(ChainDirection direction)
{
    const int n = g_nMeshes;
    if (n < 2 || g_fSpinLeft != 0.0f)
        return;

    const float angle = (direction == ChainDirection::Next ? -kFullTurn : kFullTurn) / static_cast<float>(n);
    g_fSpinLeft = angle;
    g_fSpinStep = angle;
    D3DXMatrixRotationY(&g_mSpin, -angle);

    if (direction == ChainDirection::Next)
    {
        const int steps = StepsAfterEntry(g_nCurrent);
        g_nCurrent = g_nCurrent + 1 >= n ? 0 : g_nCurrent + 1;
        if (g_pCarousel)
            for (int i = 0; i < steps; ++i)
                g_pCarousel->MoveRight();
    }
    else
    {
        g_nCurrent = g_nCurrent - 1 < 0 ? n - 1 : g_nCurrent - 1;
        const int steps = StepsAfterEntry(g_nCurrent);
        if (g_pCarousel)
            for (int i = 0; i < steps; ++i)
                g_pCarousel->MoveLeft();
    }

    if (g_pCarousel)
        BookSetSlot(g_pCarousel->m_pBook, g_nCurrent);
    UpdateObjectStatics();
}
