// Tests of "Locate Model File..." in the whole viewer: the object in front that stands for a
// missing file takes the file the user chooses, keeping its place, name and orientation, and is in
// the book's file at once; the ring loads that object alone; the book's other missing models found
// where their folder moved are offered in one question, and Undo takes the whole command back; a
// placeholder of a file that is there offers nothing, and a write the file refuses is told and
// leaves book, file and ring as they were.
#include "tests/support/book_changes.h"
#include "tests/support/book_test_support.h"
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "app/main_menu.h"
#include "input/command_ids.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/view_panels.h"

#include "book/carousel.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace apptest;

namespace
{

bool IsIdentity(const D3DXQUATERNION& q)
{
    return q == D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

class RelocateCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        // Every question is recorded; the answer is the test's.
        platform::SetMessageBoxPresenter(
            [this](const platform::MessageBoxRequest& request)
            {
                viewer.boxes.push_back(request);
                return (request.type & MB_YESNO) == MB_YESNO ? answer : IDOK;
            });
    }
    void Start()
    {
        ASSERT_EQ(S_OK, viewer.Start());
        viewer.Frames(1);
    }
    void Turn(UINT key)
    {
        viewer.Key(key);
        viewer.Frames(11);
    }
    void Locate(const std::string& path)
    {
        viewer.chooser.answers.push_back(platform::Utf8ToWide(path));
        viewer.Command(IDM_LOCATE_MODEL);
        viewer.chooser.answers.clear();
        viewer.Frames(2);
    }
    std::string Model(const std::string& folder, const std::string& file) const
    {
        return documents.programFolder() + "/" + folder + "/" + file;
    }
    // The content row of `ref` in the book's file: ref, name, path, token.
    std::vector<std::string> StoredRow(int ref) const
    {
        for (const auto& row : booktest::StoredContent(documents.defaultBook()))
            if (row.at(0) == std::to_string(ref))
                return row;
        return {};
    }
    static bool LocateOffered()
    {
        const CDXUTButton* button = g_TopPanel.GetButton(IDC_LOCATEMODEL);
        const bool shown = button != nullptr && button->GetVisible();
        const bool enabled = !MenuItem(IDM_LOCATE_MODEL).grayed;
        EXPECT_EQ(shown, enabled) << "the panel's button and the menu item agree";
        return shown && enabled;
    }
    static platform::MenuItem MenuItem(int id)
    {
        const platform::MenuResource* menu =
            platform::MenuResourceOf(LoadMenuW(nullptr, MAKEINTRESOURCEW(IDR_MAINMENU)));
        for (const platform::MenuPopup& popup : menu ? menu->popups : std::vector<platform::MenuPopup>{})
            for (const platform::MenuItem& item : popup.items)
                if (item.id == static_cast<UINT>(id))
                    return item;
        ADD_FAILURE() << "no menu item " << id;
        return {};
    }
    // A drag on the front object from the window's centre.
    void DragFront(int dx, int dy)
    {
        const int cx = viewer.Width() / 2, cy = viewer.Height() / 2;
        viewer.Mouse(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
        viewer.Mouse(WM_MOUSEMOVE, cx + dx, cy + dy, MK_LBUTTON);
        viewer.Mouse(WM_LBUTTONUP, cx + dx, cy + dy);
    }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
    int answer = IDNO;
};

} // namespace

TEST_F(RelocateCommand, TheFrontObjectTakesTheChosenFileAndKeepsPlaceNameAndOrientation)
{
    // The airplane's file is gone; its folder stays, and the chooser starts there.
    std::filesystem::remove(Model("Airplane", "airplane.x"));
    const std::string found = documents.File("Found/plane-copy.x");
    WriteCubeModel(found, {0.0f, 1.0f, 0.0f});
    Start();
    ASSERT_EQ(u"airplane.x", viewer.StaticText(IDC_MESHNAME));
    ASSERT_EQ(u"file not found", viewer.StaticText(IDC_MATERIALCOUNT));
    EXPECT_TRUE(LocateOffered());
    EXPECT_EQ(u"&Locate Model File...", MenuItem(IDM_LOCATE_MODEL).text);

    DragFront(60, 20);
    const int ref = g_pCarousel->GetRef();
    const D3DXQUATERNION orientation = EntryArcBall(g_nCurrent)->qOrient;
    ASSERT_FALSE(IsIdentity(orientation));
    const booktest::BookShape shape = booktest::ShapeOf(g_pCarousel->m_pBook);
    const std::vector<std::string> rowBefore = StoredRow(ref);
    const int current = g_nCurrent;
    // Every other object keeps the model it has on the ring.
    const int neighbour = (g_nCurrent + 1) % g_nObjects;
    const ID3DXMesh* neighbourMesh = g_ChainMeshes[static_cast<std::size_t>(neighbour)].pGeometry;
    ASSERT_NE(nullptr, neighbourMesh);

    Locate(found);
    ASSERT_EQ(1u, viewer.chooser.requests.size());
    EXPECT_EQ(platform::Utf8ToWide(documents.programFolder() + "/Airplane"),
              viewer.chooser.requests[0].folder);
    EXPECT_EQ(u"Locate airplane.x", viewer.chooser.requests[0].title);
    EXPECT_TRUE(viewer.boxes.empty()) << "no other model is missing: no question";

    std::vector<std::string> rowAfter = rowBefore;
    rowAfter[2] = found;
    EXPECT_EQ(rowAfter, StoredRow(ref)) << "only the path changes: the ref, name and token stay";
    EXPECT_EQ(shape, booktest::StoredShape(documents.defaultBook()));
    EXPECT_EQ(shape, booktest::ShapeOf(g_pCarousel->m_pBook));
    EXPECT_EQ(found, g_pCarousel->GetPath());
    EXPECT_EQ(current, g_nCurrent);
    EXPECT_EQ(u"airplane.x", viewer.StaticText(IDC_MESHNAME));
    EXPECT_EQ(u"Number of materials: 1", viewer.StaticText(IDC_MATERIALCOUNT));
    EXPECT_FALSE(g_ChainProblems[g_nCurrent]);
    EXPECT_EQ(orientation, EntryArcBall(g_nCurrent)->qOrient);
    EXPECT_EQ(neighbourMesh, g_ChainMeshes[static_cast<std::size_t>(neighbour)].pGeometry);
    EXPECT_FALSE(LocateOffered());
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_EQ(found, StoredRow(ref).at(2));
}

// The answer to the question: Yes or No.
class MovedFolder : public RelocateCommand, public ::testing::WithParamInterface<int>
{
};

TEST_P(MovedFolder, OffersTheOtherMissingModelsInOneQuestion)
{
    // The Misc folder moved below another folder; the book still names its old place.
    const std::string elsewhere = documents.documents() + "/Elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::rename(documents.programFolder() + "/Misc", elsewhere + "/Misc");
    answer = GetParam();
    Start();
    Turn(VK_RIGHT);
    ASSERT_EQ(u"sphere0.x", viewer.StaticText(IDC_MESHNAME));
    ASSERT_TRUE(LocateOffered());
    const int ref = g_pCarousel->GetRef();
    const auto before = booktest::StoredContent(documents.defaultBook());
    std::vector<std::size_t> misc;
    for (std::size_t k = 0; k < before.size(); ++k)
        if (before[k].at(2).find("/Misc/") != std::string::npos && before[k].at(0) != std::to_string(ref))
            misc.push_back(k);
    ASSERT_EQ(15u, misc.size());

    Locate(elsewhere + "/Misc/sphere0.x");
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_EQ(u"Locate Model File", viewer.boxes[0].caption);
    EXPECT_EQ(u"15 other missing models were found in " + platform::Utf8ToWide(elsewhere + "/Misc") +
                  u". Locate them there too?",
              viewer.boxes[0].text);
    viewer.Frames(2);

    const auto after = booktest::StoredContent(documents.defaultBook());
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t k = 0; k < after.size(); ++k)
    {
        SCOPED_TRACE(after[k].at(0));
        std::vector<std::string> expected = before[k];
        const bool moved = after[k].at(0) == std::to_string(ref) ||
                           (answer == IDYES && std::find(misc.begin(), misc.end(), k) != misc.end());
        if (moved)
            expected[2] = elsewhere + "/Misc/" + std::filesystem::path(before[k].at(2)).filename().string();
        EXPECT_EQ(expected, after[k]);
    }
    // The ring loads the relocated objects it shows; with No the chain's others stay missing.
    int placeholders = 0;
    for (int entry = 0; entry < g_nObjects; ++entry)
        placeholders += g_ChainProblems[entry] ? 1 : 0;
    EXPECT_EQ(answer == IDYES ? 0 : g_nObjects - 3, placeholders)
        << "the airplane, the located one, the Earth";
    EXPECT_EQ(0, viewer.Exit());
}

INSTANTIATE_TEST_SUITE_P(Answers, MovedFolder, ::testing::Values(IDYES, IDNO),
                         [](const ::testing::TestParamInfo<int>& answer)
                         { return answer.param == IDYES ? "Yes" : "No"; });

TEST_F(RelocateCommand, UndoTakesBackTheLocatedFileAndTheOthersFoundWithItAsOneCommand)
{
    const std::string elsewhere = documents.documents() + "/Elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::rename(documents.programFolder() + "/Misc", elsewhere + "/Misc");
    answer = IDYES;
    Start();
    Turn(VK_RIGHT);
    const auto placeholders = []
    {
        int count = 0;
        for (int entry = 0; entry < g_nObjects; ++entry)
            count += g_ChainProblems[entry] ? 1 : 0;
        return count;
    };
    const auto before = booktest::StoredContent(documents.defaultBook());
    ASSERT_EQ(g_nObjects - 2, placeholders()) << "all but the airplane and the Earth";
    Locate(elsewhere + "/Misc/sphere0.x");
    ASSERT_EQ(1u, viewer.boxes.size());
    const auto after = booktest::StoredContent(documents.defaultBook());
    ASSERT_NE(before, after);
    ASSERT_EQ(0, placeholders());
    EXPECT_EQ(u"&Undo Locate Model File\tCtrl+Z", MenuItem(IDM_UNDO).text);

    viewer.Command(IDM_UNDO);
    viewer.Frames(2);
    EXPECT_EQ(before, booktest::StoredContent(documents.defaultBook())) << "both changes in one undo";
    EXPECT_EQ(g_nObjects - 2, placeholders());
    EXPECT_EQ(u"sphere0.x", viewer.StaticText(IDC_MESHNAME));
    EXPECT_TRUE(LocateOffered());

    viewer.Command(IDM_REDO);
    viewer.Frames(2);
    EXPECT_EQ(after, booktest::StoredContent(documents.defaultBook()));
    EXPECT_EQ(0, placeholders());
    EXPECT_EQ(1u, viewer.boxes.size()) << "a redo asks nothing";
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(RelocateCommand, APlaceholderOfAFileThatIsThereOffersNoLocate)
{
    booktest::WriteBytes(Model("Misc", "sphere0.x"), "xof 0303txt 0032\nMesh { broken");
    Start();
    EXPECT_FALSE(LocateOffered()) << "the airplane loaded";
    Turn(VK_RIGHT);
    ASSERT_EQ(u"sphere0.x", viewer.StaticText(IDC_MESHNAME));
    ASSERT_TRUE(g_ChainProblems[g_nCurrent]);
    EXPECT_FALSE(LocateOffered());
    const auto content = booktest::StoredContent(documents.defaultBook());
    viewer.Command(IDM_LOCATE_MODEL);
    g_TopPanel.SendEvent(EVENT_BUTTON_CLICKED, true, g_TopPanel.GetButton(IDC_LOCATEMODEL));
    viewer.Frames(1);
    EXPECT_TRUE(viewer.chooser.requests.empty());
    EXPECT_TRUE(viewer.boxes.empty());
    EXPECT_EQ(content, booktest::StoredContent(documents.defaultBook()));
    EXPECT_EQ(0, viewer.Exit());
}

TEST_F(RelocateCommand, AWriteTheFileRefusesIsToldAndLeavesBookFileAndRingAsTheyWere)
{
    std::filesystem::remove(Model("Airplane", "airplane.x"));
    const std::string found = documents.File("Found/airplane.x");
    WriteCubeModel(found, {0.0f, 1.0f, 0.0f});
    Start();
    const std::string book = documents.defaultBook();
    booktest::RunSql(book, "CREATE TRIGGER guard BEFORE UPDATE ON tb_content BEGIN SELECT RAISE(FAIL, "
                           "'locked by guard'); END");
    const auto content = booktest::StoredContent(book);
    const std::string path = g_pCarousel->GetPath();

    // The button runs the command as the menu does.
    viewer.chooser.answers.push_back(platform::Utf8ToWide(found));
    g_TopPanel.SendEvent(EVENT_BUTTON_CLICKED, true, g_TopPanel.GetButton(IDC_LOCATEMODEL));
    viewer.Frames(2);
    ASSERT_EQ(1u, viewer.chooser.requests.size());
    ASSERT_EQ(1u, viewer.boxes.size());
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"locked by guard"));
    EXPECT_NE(std::u16string::npos, viewer.boxes[0].text.find(u"as it was before the command"));
    EXPECT_EQ(content, booktest::StoredContent(book));
    EXPECT_EQ(path, g_pCarousel->GetPath());
    EXPECT_EQ(u"file not found", viewer.StaticText(IDC_MATERIALCOUNT));
    EXPECT_TRUE(LocateOffered());

    // Once the file takes changes again, the same command is written.
    booktest::RunSql(book, "DROP TRIGGER guard");
    Locate(found);
    EXPECT_EQ(found, g_pCarousel->GetPath());
    EXPECT_EQ(0, viewer.Exit());
    EXPECT_EQ(found, StoredRow(0).at(2));
}
