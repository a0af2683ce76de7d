// This file contains the desktop's native file chooser, GTK 3's file chooser dialog, behind the
// IFileChooser interface of file_chooser.h. GTK is started on first use; without a display every
// request is answered as cancelled. Each dialog is modal (the main window is redrawn meanwhile)
// and is destroyed, with its pending events handled, before the answer is returned.
#include "platform/win32/file_chooser.h"

#include "platform/core/text_conversion.h"

#include "platform/win32/gtk_session.h"

#include <gtk/gtk.h>

namespace platform
{
namespace
{

// A pattern that matches letters of either case, as names on the platform compare: "*.x" -> "*.[xX]".
std::string CaseInsensitivePattern(const std::u16string& pattern)
{
    std::string out;
    for (char c : WideToUtf8(pattern))
    {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (lower || upper)
        {
            out += '[';
            out += static_cast<char>(lower ? c : c - 'A' + 'a');
            out += static_cast<char>(lower ? c - 'a' + 'A' : c);
            out += ']';
        }
        else
        {
            out += c;
        }
    }
    return out;
}

// The chooser's "response" handler: an accepted file goes to the std::optional<std::u16string> at
// `answer`.
void KeepChosenFile(GtkDialog* dialog, gint response, gpointer answer)
{
    if (response != GTK_RESPONSE_ACCEPT)
        return;
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)))
    {
        *static_cast<std::optional<std::u16string>*>(answer) = Utf8ToWide(chosen);
        g_free(chosen);
    }
}

// A box of the chooser's own, captioned as the chooser is so that it is known whose question it is.
GtkWidget* CaptionedMessage(const std::u16string& caption, GtkMessageType type, GtkButtonsType buttons,
                            const std::string& text)
{
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), WideToUtf8(caption).c_str());
    return box;
}

class NativeChooser final : public IFileChooser
{
public:
    std::optional<std::u16string> Choose(const FileChooserRequest& request) override
    {
        if (!StartGtk())
            return std::nullopt;
        if (!request.problem.empty())
            RunGtkDialog(CaptionedMessage(request.title, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK,
                                          WideToUtf8(request.problem)));
        const std::string title = WideToUtf8(request.title);
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            title.c_str(), nullptr,
            request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, request.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE); // asked by the caller
        for (std::size_t i = 0; i < request.filters.size(); ++i)
        {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, WideToUtf8(request.filters[i].description).c_str());
            for (const std::u16string& pattern : request.filters[i].patterns)
                gtk_file_filter_add_pattern(filter, CaseInsensitivePattern(pattern).c_str());
            gtk_file_chooser_add_filter(chooser, filter); // the chooser takes the reference
            if (i == request.initialFilter)
                gtk_file_chooser_set_filter(chooser, filter);
        }
        const std::string folder = WideToUtf8(request.folder);
        gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        if (!request.fileName.empty())
        {
            const std::string name = WideToUtf8(request.fileName);
            if (request.save)
                gtk_file_chooser_set_current_name(chooser, name.c_str());
            else
                gtk_file_chooser_set_filename(chooser, (folder + "/" + name).c_str());
        }
        // The answer is read before the run destroys the dialog.
        std::optional<std::u16string> answer;
        g_signal_connect(dialog, "response", G_CALLBACK(KeepChosenFile), &answer);
        RunGtkDialog(dialog);
        return answer;
    }

    bool ConfirmReplace(const std::u16string& path) override
    {
        if (!StartGtk())
            return false;
        const std::string text = WideToUtf8(path) + " already exists.\nDo you want to replace it?";
        return RunGtkDialog(CaptionedMessage(u"Confirm Save As", GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                             text)) == GTK_RESPONSE_YES;
    }
};

} // namespace

IFileChooser& NativeFileChooser()
{
    static NativeChooser chooser;
    return chooser;
}

} // namespace platform
