// This file contains the routing of the main window's messages and the menu's command table. The
// command id is the low word of wParam only, so a command is acted on whatever sent it; grayed
// items that arrive by other means do nothing.
#include "app/window_routing.h"

#include "app/after_first_picture.h"

#include "app/about_box.h"
#include "scene/view_panels.h"
#include "app/window_title.h"
#include "input/command_ids.h"
#include "input/drop_commands.h"
#include "input/file_commands.h"
#include "input/overview_input.h"
#include "input/picture_commands.h"
#include "input/relocate_commands.h"
#include "app/recent_books.h"
#include "input/pointer_input.h"
#include "input/undo_commands.h"
#include "input/unsaved_changes.h"

#include "book/carousel.h"

#include "platform/win32/win_user.h"

namespace
{

LRESULT RouteCommand(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    switch (id)
    {
    case IDM_OPEN_BOOK:
        OpenBookCommand();
        return 0;
    case IDM_SAVE_BOOK:
        SaveBookCommand();
        return 0;
    case IDM_SAVE_BOOK_AS:
        SaveBookAsCommand();
        return 0;
    case IDM_SAVE_PICTURE:
        SavePictureCommand();
        return 0;
    case IDM_PRINT_MODEL:
    case IDM_SHARE_BOOK:
        return 0;
    case IDM_EXIT:
        PostMessageW(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case IDM_ADD_PREVIOUS_CHAIN:
    case IDM_ADD_NEXT_CHAIN:
    case IDM_ADD_PREVIOUS_OBJECT:
    case IDM_ADD_NEXT_OBJECT:
        AddModelCommand(id);
        return 0;
    case IDM_DELETE_OBJECT:
        DeleteObjectCommand();
        return 0;
    case IDM_LOCATE_MODEL:
        LocateModelCommand();
        return 0;
    case IDM_EXCHANGE_PREVIOUS_CHAIN:
    case IDM_EXCHANGE_NEXT_CHAIN:
    case IDM_EXCHANGE_PREVIOUS_OBJECT:
    case IDM_EXCHANGE_NEXT_OBJECT:
        ExchangeCommand(id);
        return 0;
    case IDM_UNDO:
        UndoCommand();
        return 0;
    case IDM_REDO:
        RedoCommand();
        return 0;
    case IDM_OVERVIEW:
        ToggleOverviewCommand();
        return 0;
    case IDM_ABOUT:
        ShowAboutBox();
        return 0;
    default:
        if (id >= IDM_RECENT_BOOK_FIRST && id <= IDM_RECENT_BOOK_LAST)
        {
            OpenRecentBookCommand(id);
            return 0;
        }
        return DefWindowProcW(hWnd, WM_COMMAND, wParam, lParam);
    }
}

} // namespace

LRESULT CALLBACK OnWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                 bool* pbNoFurtherProcessing, void* /*pUserContext*/)
{
    // Tab is the overview's before the panels see it as their focus key; while the overview is
    // shown its keys and clicks are its own (the panels are hidden), and Escape does not close
    // the window.
    if (g_pCarousel && OnOverviewMessage(hWnd, uMsg, wParam, lParam))
    {
        if (pbNoFurtherProcessing)
            *pbNoFurtherProcessing = true;
        return 0;
    }
    bool taken = g_PanelResources.MsgProc(hWnd, uMsg, wParam, lParam);
    if (!taken)
        taken = g_TopPanel.MsgProc(hWnd, uMsg, wParam, lParam);
    if (!taken)
        taken = g_InfoPanel.MsgProc(hWnd, uMsg, wParam, lParam);
    if (pbNoFurtherProcessing)
        *pbNoFurtherProcessing = taken;
    if (taken || !g_pCarousel)
        return 0;

    // A changed unsaved book is asked about while the window can still stay: Cancel keeps it open.
    if (uMsg == WM_CLOSE)
    {
        DoWorkPastFirstPicture();
        const bool mayClose = SettleUnsavedChanges();
        if (pbNoFurtherProcessing)
            *pbNoFurtherProcessing = !mayClose;
        // A Save at the close gave the book a file: the title names it while the window goes.
        UpdateWindowTitle();
        return 0;
    }
    if (uMsg == WM_DROPFILES)
    {
        DropFilesCommand(reinterpret_cast<HDROP>(wParam));
        // A dropped book was opened in place of the open one.
        UpdateWindowTitle();
        return 0;
    }
    if (uMsg != WM_COMMAND)
    {
        OnPointerMessage(hWnd, uMsg, wParam, lParam);
        return 0;
    }
    // A command may need the recent list or GTK: the start-up's held work comes first.
    DoWorkPastFirstPicture();
    const LRESULT result = RouteCommand(hWnd, wParam, lParam);
    // Open, Save and Save As change or reopen the book; a failed open may leave none.
    UpdateWindowTitle();
    return result;
}
