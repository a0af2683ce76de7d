// This file contains WriteBookAtExit. The book is written with Save, which keeps it open, so that a
// failure still has the session's grid in memory for the choices; once a write has succeeded the
// book is released without another. The window is already gone: the box and the chooser stand
// alone, and a box that cannot be shown at all ends the run as Quit Without Saving would.
#include "app/book_at_exit.h"

#include "input/file_commands.h"

#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/message_box.h"
#include "platform/win32/win_user.h"

#include <string>

namespace
{

// Answers of the program's own, apart from every ID* answer a box of another kind could give.
enum class ExitChoice
{
    SaveAs = 101,
    TryAgain,
    Quit,
};

ExitChoice AskAfterFailedWrite(const std::string& path, const std::string& reason)
{
    const std::u16string text =
        u"The book \"" + platform::Utf8ToWide(path) + u"\" could not be written: " +
        platform::Utf8ToWide(reason) +
        u".\n\nSave As keeps the book as it stands in another file. Try Again writes it once more, for "
        u"example after you have made room on the disk. Quit Without Saving ends without this write; "
        u"the file, where it still exists, keeps what it held when it was last written.";
    // Quit stands first and Save As last, where the desktop puts the choice it proposes; Escape
    // and the close box only ask again.
    const int answer = platform::ShowMessageBoxWithButtons(
        DXUTGetHWND(), text, u"Tavrin 3D Viveruzi", MB_ICONERROR | MB_DEFBUTTON3,
        {{static_cast<int>(ExitChoice::Quit), kExitQuitLabel},
         {static_cast<int>(ExitChoice::TryAgain), kExitTryAgainLabel},
         {static_cast<int>(ExitChoice::SaveAs), kExitSaveAsLabel}},
        static_cast<int>(ExitChoice::TryAgain));
    if (answer == static_cast<int>(ExitChoice::SaveAs) || answer == static_cast<int>(ExitChoice::TryAgain))
        return static_cast<ExitChoice>(answer);
    return ExitChoice::Quit;
}

} // namespace

bool WriteBookAtExit()
{
    if (!g_pCarousel || !g_pCarousel->m_pBook)
        return true;
    if (g_pCarousel->m_bReadOnly || g_pCarousel->IsUnsaved())
        return g_pCarousel->Close();
    for (;;)
    {
        if (g_pCarousel->Save())
            break;
        const ExitChoice choice = AskAfterFailedWrite(g_pCarousel->m_strPath, g_pCarousel->m_failure.reason);
        if (choice == ExitChoice::Quit)
        {
            g_pCarousel->Discard();
            return false;
        }
        // A cancelled or failed Save As asks again, after one more try of the book's own file.
        if (choice == ExitChoice::SaveAs && SaveBookAsChosenFile() == SaveAsOutcome::Saved)
            break;
    }
    g_pCarousel->Discard();
    return true;
}
