// Tests that every box the program shows carries a caption: each message of the book commands, the
// drop's account of what it left out, the Save As questions and the About box, as the desktop's
// title bar would show them. A box without one leaves the user guessing whose question it is.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "app/about_box.h"
#include "input/book_messages.h"
#include "input/command_ids.h"
#include "input/drop_commands.h"

#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

// Runs the viewer through calls and commands that show a message box and checks what the box
// carried. The fixture writes the sample models into a test documents folder, starts the viewer
// and draws one frame. The test then walks a table of steps, each a caption and a callable; a step
// that has run leaves its box in viewer.boxes, where the caption and text are read. The two Save
// As steps queue a path in viewer.chooser before they send their command.
class MessageCaptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    void TearDown() override { EXPECT_EQ(0, viewer.Exit()); }

    // Declared before the viewer, so it is built first and destroyed last: the viewer does not
    // outlive the fixture its files come from.
    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

} // namespace

TEST_F(MessageCaptions, EveryBoxTheProgramShowsHasACaption)
{
    const std::string book = documents.programFolder() + "/some book.trvx";
    BookFileReport damaged;
    damaged.kind = BookFileKind::Damaged;
    damaged.reason = "a broken page";
    const std::string existing = documents.programFolder() + "/taken.collection.trvx";
    booktest::WriteBytes(existing, "keep me");
    const std::string notes = documents.programFolder() + "/notes.txt";
    booktest::WriteBytes(notes, "not a model");

    struct Case
    {
        const char* what;
        const char16_t* caption;
        // Runs only when the loop reaches the step, so a queued chooser answer is there just
        // before its own command.
        std::function<void()> show;
    };
    const Case cases[] = {
        {"not opened", u"Tavrin 3D Viveruzi", [&] { TellBookNotOpened(book, damaged); }},
        {"not saved", u"Tavrin 3D Viveruzi", [&] { TellBookNotSaved(book, "the disk is full"); }},
        {"not saved as", u"Tavrin 3D Viveruzi",
         [&] { TellBookNotSavedAs(book, existing, "the disk is full"); }},
        {"full", u"Tavrin 3D Viveruzi", [&] { TellBookFull(book, 100); }},
        {"change not written", u"Tavrin 3D Viveruzi",
         [&] { TellBookChangeNotWritten(book, "the disk is full"); }},
        {"read-only", u"Tavrin 3D Viveruzi", [&] { TellBookReadOnly(book, false); }},
        {"open elsewhere", u"Tavrin 3D Viveruzi", [&] { TellBookReadOnly(book, true); }},
        {"change refused", u"Tavrin 3D Viveruzi", [&] { TellBookChangeRefused(book, false); }},
        {"moved aside", u"Tavrin 3D Viveruzi", [&] { TellDefaultBookMovedAside("damaged", book); }},
        {"drop left out", u"Tavrin 3D Viveruzi", [&] { DropPaths({notes}); }},
        {"about", u"Tavrin 3D Viveruzi", [] { ShowAboutBox(); }},
        {"name too long for the extension", u"Save As",
         [&]
         {
             // The chosen path fits the chooser's buffer; with ".trvx" it would not.
             const std::string folder = documents.programFolder() + "/";
             // Folder and n's together make 255 bytes and ".c" makes 257; five more for ".trvx"
             // come to 262. The folder itself must not exceed 255 bytes, or the unsigned
             // subtraction wraps.
             viewer.chooser.answers.push_back(
                 platform::Utf8ToWide(folder + std::string(255 - folder.size(), 'n') + ".c"));
             viewer.Command(IDM_SAVE_BOOK_AS);
         }},
        {"replace question", u"Save As",
         [&]
         {
             // The path is given without ".trvx": only with that ending added does it name the
             // file written above, which raises the question.
             viewer.chooser.answers.push_back(
                 platform::Utf8ToWide(documents.programFolder() + "/taken.collection"));
             viewer.Command(IDM_SAVE_BOOK_AS);
         }},
    };
    for (const Case& step : cases)
    {
        SCOPED_TRACE(step.what);
        // Boxes of earlier steps would otherwise be counted with this one's.
        viewer.boxes.clear();
        step.show();
        // Must be fatal: with no box, reading boxes[0] below would be out of range.
        ASSERT_EQ(1u, viewer.boxes.size());
        EXPECT_EQ(step.caption, viewer.boxes[0].caption);
        EXPECT_FALSE(viewer.boxes[0].text.empty());
    }
}
