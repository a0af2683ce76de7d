// This file contains the modal-dialog hooks: function pointers for the process, since there is one
// main window, and the depth of dialogs shown inside each other. Installing replaces the previous
// functions; nothing is owned.
#include "platform/win32/modal_redraw.h"

namespace platform
{
namespace
{

struct ModalRedrawState
{
    void (*redraw)() = nullptr;
    void (*opened)() = nullptr;
    void (*closed)() = nullptr;
    int depth = 0;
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

void SetModalBoundaries(void (*opened)(), void (*closed)())
{
    State().opened = opened;
    State().closed = closed;
}

ModalDialogScope::ModalDialogScope()
{
    if (State().depth++ == 0 && State().opened)
        State().opened();
}

ModalDialogScope::~ModalDialogScope()
{
    if (--State().depth == 0 && State().closed)
        State().closed();
}

} // namespace platform
