// This file contains the overview's input. A choice moves the book straight to the chosen cell and
// writes its position as a turn writes it, so the ring the overview returns to and a later close
// agree; a position that could not be written stays for the next change or the close.
#include "input/overview_input.h"

#include "input/command_ids.h"
#include "scene/chain_loading.h"
#include "scene/overview_layout.h"
#include "scene/overview_pictures.h"

#include "book/carousel.h"

#include "platform/framework/app_framework.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

namespace
{

void HideOverview()
{
    g_bOverviewShown = false;
    ReleaseOverviewPictures();
    DXUTRequestNextFrame();
}

void ChooseMarkedPicture()
{
    const OverviewPicture* picture = g_Overview.MarkedPicture();
    if (g_pCarousel && picture && picture->ref != g_pCarousel->GetRef() && g_pCarousel->GoTo(picture->ref))
    {
        g_pCarousel->WritePosition();
        ReloadChain();
    }
    HideOverview();
}

bool OnOverviewKey(UINT key)
{
    switch (key)
    {
    case VK_LEFT:
        g_Overview.MoveMark(-1, 0);
        break;
    case VK_RIGHT:
        g_Overview.MoveMark(1, 0);
        break;
    case VK_UP:
        g_Overview.MoveMark(0, -1);
        break;
    case VK_DOWN:
        g_Overview.MoveMark(0, 1);
        break;
    case VK_RETURN:
        ChooseMarkedPicture();
        return true;
    case VK_ESCAPE:
        HideOverview();
        return true;
    default:
        return false;
    }
    DXUTRequestNextFrame();
    return true;
}

// The picture under the pointer takes the mark; a click on one chooses it.
bool OnOverviewPointer(UINT message, LPARAM lParam)
{
    const std::optional<OverviewCell> cell = g_Overview.CellAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (cell && g_Overview.SetMark(*cell))
        DXUTRequestNextFrame();
    if (message == WM_LBUTTONUP && cell)
        ChooseMarkedPicture();
    return true;
}

} // namespace

void ToggleOverviewCommand()
{
    if (g_bOverviewShown)
    {
        HideOverview();
        return;
    }
    g_Overview.Read(g_pCarousel ? g_pCarousel->m_pBook : nullptr);
    g_bOverviewShown = true;
    DXUTRequestNextFrame();
}

bool OnOverviewMessage(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_TAB)
    {
        ToggleOverviewCommand();
        return true;
    }
    if (!g_bOverviewShown)
        return false;
    switch (message)
    {
    // Another command or a drop may change the book the rows were read from: the ring shows what
    // it did.
    case WM_COMMAND:
        if (LOWORD(wParam) != IDM_OVERVIEW)
            HideOverview();
        return false;
    case WM_DROPFILES:
        HideOverview();
        return false;
    case WM_KEYDOWN:
        return OnOverviewKey(static_cast<UINT>(wParam));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return OnOverviewPointer(message, lParam);
    default:
        return false;
    }
}
