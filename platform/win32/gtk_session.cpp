// This file contains the GTK start and the modal dialog run of gtk_session.h. The run does not use
// gtk_dialog_run: its nested loop would let nothing else happen, and the main window would show a
// stale menu or the ghost of a closed dialog until the answer. Instead GTK's pending events and the
// main window's redraw take turns, with a short sleep when neither had anything to do.
#include "platform/win32/gtk_session.h"

#include "platform/win32/modal_redraw.h"

#include <cstdio>

namespace platform
{
namespace
{

constexpr gulong kIdleMicroseconds = 10000;

void OnResponse(GtkDialog*, gint response, gpointer answer)
{
    *static_cast<gint*>(answer) = response;
}

// Lets GTK finish what closing a dialog queued, so it disappears before the program goes on.
void FlushEvents()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

} // namespace

bool StartGtk()
{
    static bool tried = false;
    static bool started = false;
    if (!tried)
    {
        tried = true;
        // GTK would switch the C locale to the user's, and with it how numbers are read and written
        // everywhere else in the program.
        gtk_disable_setlocale();
        started = gtk_init_check(nullptr, nullptr) == TRUE;
        if (!started)
            std::fputs("dialogs: no display for the desktop's dialogs\n", stderr);
    }
    return started;
}

int RunGtkDialog(GtkWidget* dialog)
{
    gint answer = GTK_RESPONSE_NONE;
    const gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &answer);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_present(GTK_WINDOW(dialog));
    while (answer == GTK_RESPONSE_NONE)
    {
        bool busy = false;
        while (answer == GTK_RESPONSE_NONE && gtk_events_pending())
        {
            gtk_main_iteration_do(FALSE);
            busy = true;
        }
        RedrawBehindModalDialog();
        if (!busy)
            g_usleep(kIdleMicroseconds);
    }
    g_signal_handler_disconnect(dialog, handler);
    gtk_widget_destroy(dialog);
    FlushEvents();
    RedrawBehindModalDialog();
    return answer;
}
} // namespace platform
