// This file contains the modal-redraw hook: one function pointer for the process, since there is
// one main window. Installing replaces the previous redraw; nothing is owned.
#include "platform/win32/modal_redraw.h"

namespace platform
{
namespace
{

struct ModalRedrawState
{
    void (*redraw)() = nullptr;
};

ModalRedrawState& State()
{
    static ModalRedrawState state;
    return state;
}

} // namespace

void SetModalRedraw(void (*redraw)())
{
    State().redraw = redraw;
}

void RedrawBehindModalDialog()
{
    if (State().redraw)
        State().redraw();
}

} // namespace platform
