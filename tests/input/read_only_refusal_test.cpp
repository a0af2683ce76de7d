// Tests of the changes a book open for viewing refuses (a read-only file, and a book another
// window writes): each command that would change it (the four additions and a locate, before their
// chooser, the deletion, the four exchanges, a drop of models and of a folder) changes nothing and says
// why once, in the same words for every command; the book's file keeps its bytes.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "input/command_ids.h"
#include "input/drop_commands.h"

#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

enum class ViewingOnly
{
    ReadOnlyFile,
    OpenInAnotherWindow,
};

class ReadOnlyRefusal : public ::testing::TestWithParam<ViewingOnly>
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        model = documents.programFolder() + "/Extra/new.x";
        WriteCubeModel(model, {1.0f, 1.0f, 1.0f});
        booktest::WriteDefaultBook(documents.defaultBook());
        // The object in front stands for a missing file, so that Locate applies and is refused too.
        std::filesystem::remove(documents.programFolder() + "/Airplane/airplane.x");
        if (GetParam() == ViewingOnly::ReadOnlyFile)
            std::filesystem::permissions(documents.defaultBook(), std::filesystem::perms::owner_read |
                                                                      std::filesystem::perms::group_read);
        else
            otherWindow = std::make_unique<booktest::WindowProcess>(documents.defaultBook());
    }

    booktest::DocumentsFixture documents;
    std::string model;
    std::unique_ptr<booktest::WindowProcess> otherWindow;
};

struct RefusedCommand
{
    const char* name;
    std::function<void(ViewerSession&, const std::string& model)> run;
};

} // namespace

TEST_P(ReadOnlyRefusal, EveryRefusedChangeSaysWhyOnceInTheSameWords)
{
    if (otherWindow)
    {
        ASSERT_EQ(booktest::WindowProcess::Opened::ForWriting, otherWindow->opened());
    }
    const std::string bytes = booktest::ReadBytes(documents.defaultBook());
    const auto command = [](int id)
    { return [id](ViewerSession& viewer, const std::string&) { viewer.Command(id); }; };
    const std::vector<RefusedCommand> commands = {
        {"add to previous chain", command(IDM_ADD_PREVIOUS_CHAIN)},
        {"add to next chain", command(IDM_ADD_NEXT_CHAIN)},
        {"add to previous object", command(IDM_ADD_PREVIOUS_OBJECT)},
        {"add to next object", command(IDM_ADD_NEXT_OBJECT)},
        {"delete", command(IDM_DELETE_OBJECT)},
        {"exchange previous chain", command(IDM_EXCHANGE_PREVIOUS_CHAIN)},
        {"exchange next chain", command(IDM_EXCHANGE_NEXT_CHAIN)},
        {"exchange previous object", command(IDM_EXCHANGE_PREVIOUS_OBJECT)},
        {"exchange next object", command(IDM_EXCHANGE_NEXT_OBJECT)},
        {"locate model file", command(IDM_LOCATE_MODEL)},
        {"drop of models",
         [](ViewerSession&, const std::string& path) {
             DropPaths({path, path});
         }},
        {"drop of a folder", [](ViewerSession&, const std::string& path)
         { DropPaths({std::filesystem::path(path).parent_path()}); }},
    };
    const std::u16string reason = GetParam() == ViewingOnly::ReadOnlyFile
                                      ? u"\"tavrin.trvx\" is read-only"
                                      : u"\"tavrin.trvx\" is open in another window";
    const std::u16string refusal =
        u"That change was not made: " + reason + u"; changes here cannot be saved, use Save As.";

    ViewerSession viewer;
    ASSERT_EQ(S_OK, viewer.Start());
    viewer.Frames(1);
    ASSERT_TRUE(g_pCarousel->m_bReadOnly);
    ASSERT_EQ(1u, viewer.boxes.size()) << "the open's notice";
    const int count = g_pCarousel->GetCount();
    const int ref = g_pCarousel->GetRef();
    for (const RefusedCommand& refused : commands)
    {
        SCOPED_TRACE(refused.name);
        const std::size_t before = viewer.boxes.size();
        refused.run(viewer, model);
        ASSERT_EQ(before + 1, viewer.boxes.size());
        EXPECT_EQ(refusal, viewer.boxes.back().text);
        EXPECT_EQ(count, g_pCarousel->GetCount());
        EXPECT_EQ(ref, g_pCarousel->GetRef());
    }
    EXPECT_TRUE(viewer.chooser.requests.empty()) << "an addition or a locate is refused before its chooser";
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_EQ(bytes, booktest::ReadBytes(documents.defaultBook()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadOnlyRefusal,
                         ::testing::Values(ViewingOnly::ReadOnlyFile, ViewingOnly::OpenInAnotherWindow),
                         [](const ::testing::TestParamInfo<ViewingOnly>& kind) {
                             return kind.param == ViewingOnly::ReadOnlyFile ? "ReadOnlyFile"
                                                                            : "OpenInAnotherWindow";
                         });
