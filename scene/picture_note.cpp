// This file contains the note of the latest picture. Its time is the wall clock's, as a paused
// viewer still shows a note for as long; frames keep coming while it is shown (as during a turn),
// since nothing else would wake a resting window to take it away.
#include "scene/picture_note.h"

#include "platform/framework/app_framework.h"

#include <chrono>
#include <utility>

namespace
{

struct PictureNote
{
    std::u16string text;
    std::chrono::steady_clock::time_point shownAt;
};

PictureNote g_PictureNote;

} // namespace

void ShowPictureNote(std::u16string text)
{
    g_PictureNote.text = std::move(text);
    g_PictureNote.shownAt = std::chrono::steady_clock::now();
    DXUTRequestNextFrame();
}

std::u16string CurrentPictureNote()
{
    if (g_PictureNote.text.empty())
        return {};
    const std::chrono::duration<double> shown = std::chrono::steady_clock::now() - g_PictureNote.shownAt;
    if (shown.count() >= kPictureNoteSeconds)
    {
        g_PictureNote.text.clear();
        return {};
    }
    DXUTRequestNextFrame();
    return g_PictureNote.text;
}

void ForgetPictureNote()
{
    g_PictureNote.text.clear();
}
