// This file contains SettleUnsavedChanges. A quick look at a few models asks nothing: only an edit
// command (an add, a delete, an exchange, a relocation, an undo) makes the unsaved book worth a
// question, since the model files themselves are never changed by it.
#include "input/unsaved_changes.h"

#include "input/file_commands.h"

#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/message_box.h"
#include "platform/win32/win_user.h"

#include <string>

namespace
{

// Answers of the box's own, apart from every ID* answer a box of another kind could give.
enum class UnsavedChoice
{
    Save = 201,
    DontSave,
    Cancel,
};

UnsavedChoice AskToSaveChanges(const std::string& name)
{
    const std::u16string text = u"Save changes to \"" + platform::Utf8ToWide(name) +
                                u" (not saved)\"?\n\nThe models were opened as a book that has no file "
                                u"yet. Save chooses a file for it; Don't Save lets your changes to it go "
                                u"(the model files stay as they are).";
    // Save stands last, where the desktop puts the choice it proposes; Escape and the close box
    // cancel, which loses nothing.
    const int answer = platform::ShowMessageBoxWithButtons(
        DXUTGetHWND(), text, u"Tavrin 3D Viveruzi", MB_ICONWARNING | MB_DEFBUTTON3,
        {{static_cast<int>(UnsavedChoice::DontSave), kUnsavedDontSaveLabel},
         {static_cast<int>(UnsavedChoice::Cancel), kUnsavedCancelLabel},
         {static_cast<int>(UnsavedChoice::Save), kUnsavedSaveLabel}},
        static_cast<int>(UnsavedChoice::Cancel));
    if (answer == static_cast<int>(UnsavedChoice::Save) ||
        answer == static_cast<int>(UnsavedChoice::DontSave))
        return static_cast<UnsavedChoice>(answer);
    return UnsavedChoice::Cancel;
}

} // namespace

bool SettleUnsavedChanges()
{
    if (!g_pCarousel || !g_pCarousel->HasUnsavedChanges())
        return true;
    switch (AskToSaveChanges(g_pCarousel->UnsavedName()))
    {
    case UnsavedChoice::Save:
        return SaveBookAsChosenFile() == SaveAsOutcome::Saved;
    case UnsavedChoice::DontSave:
        g_pCarousel->ForgetUnsavedChanges();
        return true;
    case UnsavedChoice::Cancel:
        break;
    }
    return false;
}
