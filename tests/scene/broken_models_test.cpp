// Tests of a chain whose models cannot all be loaded, end to end: every object keeps its cell on
// the ring as a placeholder that names the reason, turns move the book one cell at a time all the
// way round, and Delete and the exchanges reach the broken objects, as the book file shows after
// the program has ended.
#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "scene/view_panels.h"
#include "input/command_ids.h"
#include "scene/chain_state.h"

#include "book/book_grid.h"
#include "book/carousel.h"
#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

using namespace apptest;

namespace
{

// What is done to Misc/sphere.x (refs 2 and 6 of the first chain) before the start.
struct BrokenModelCase
{
    const char* label;
    std::function<void(const std::string& model)> breakIt;
    const char16_t* reason; // the second static on the broken object; null when it still loads
};

void PrintTo(const BrokenModelCase& c, std::ostream* out)
{
    *out << c.label;
}

void Truncate(const std::string& path)
{
    const std::string bytes = booktest::ReadBytes(path);
    booktest::WriteBytes(path, bytes.substr(0, bytes.size() / 2));
}

class BrokenModel : public ::testing::TestWithParam<BrokenModelCase>
{
protected:
    // Turns right until the front object is named `name`; false when a full round finds none.
    bool TurnTo(const std::u16string& name)
    {
        for (int turn = 0; turn <= g_nMeshes; ++turn)
        {
            if (viewer.StaticText(IDC_MESHNAME) == name)
                return true;
            viewer.Key(VK_RIGHT);
            viewer.Frames(11);
        }
        return false;
    }

    booktest::DocumentsFixture documents;
    ViewerSession viewer;
};

TEST_P(BrokenModel, KeepsItsCellThroughTurnsDeleteAndExchange)
{
    const BrokenModelCase& c = GetParam();
    WriteSampleMedia(documents.programFolder());
    const std::string model = documents.programFolder() + "/Misc/sphere.x";
    c.breakIt(model);
    const int failures = c.reason ? 2 : 0;

    ASSERT_EQ(S_OK, viewer.Start());
    viewer.Frames(1);
    ASSERT_EQ(8, g_nMeshes) << "every object of the chain stands on the ring";
    EXPECT_EQ(failures, g_nFailedModels);
    const std::string startName = g_pCarousel->GetName();
    const std::size_t cells = static_cast<std::size_t>(g_pCarousel->GetCount());
    EXPECT_EQ(platform::Utf8ToWide(startName), viewer.StaticText(IDC_MESHNAME));

    // One cell per turn, all the way round in both directions.
    for (const UINT key : {VK_RIGHT, VK_LEFT})
    {
        for (int turn = 0; turn < 8; ++turn)
        {
            const int before = g_nCurrent;
            viewer.Key(key);
            viewer.Frames(11);
            EXPECT_EQ((before + (key == VK_RIGHT ? 1 : 7)) % 8, g_nCurrent);
            EXPECT_EQ(platform::Utf8ToWide(g_pCarousel->GetName()), viewer.StaticText(IDC_MESHNAME));
            EXPECT_EQ(g_nCurrent, BookGetSlot(g_pCarousel->m_pBook));
        }
        EXPECT_EQ(startName, g_pCarousel->GetName());
    }

    ASSERT_TRUE(TurnTo(u"sphere.x"));
    if (c.reason)
    {
        EXPECT_EQ(c.reason, viewer.StaticText(IDC_MATERIALCOUNT));
        EXPECT_EQ(u"2 of 8 failed to load", viewer.StaticText(IDC_CHAINNOTICE));
    }
    else
    {
        EXPECT_EQ(u"Number of materials: 1", viewer.StaticText(IDC_MATERIALCOUNT));
        EXPECT_EQ(u"", viewer.StaticText(IDC_CHAINNOTICE));
    }
    const int deletedRef = g_pCarousel->GetRef();
    viewer.Command(IDM_DELETE_OBJECT);
    viewer.Frames(1);
    EXPECT_EQ(7, g_nMeshes);
    EXPECT_EQ(failures / 2, g_nFailedModels);

    // The other broken object changes places with its right neighbour.
    ASSERT_TRUE(TurnTo(u"sphere.x"));
    const int exchangedRef = g_pCarousel->GetRef();
    viewer.Command(IDM_EXCHANGE_NEXT_OBJECT);
    viewer.Frames(1);
    EXPECT_EQ(7, g_nMeshes);
    EXPECT_NE(exchangedRef, g_pCarousel->GetRef()) << "its neighbour came into the front place";
    int movedTo = -1;
    for (int i = 0; i < g_nMeshes; ++i)
        if (g_ChainRefs[i] == exchangedRef)
            movedTo = i;
    ASSERT_NE(-1, movedTo) << "the exchanged object is still on the ring";
    EXPECT_NE(g_nCurrent, movedTo);
    EXPECT_EQ(c.reason != nullptr, static_cast<bool>(g_ChainProblems[movedTo]))
        << "the placeholder moved with its object";
    EXPECT_EQ(0, viewer.Exit());

    // The file: the deleted object is gone, cell and content, the other is still there.
    const std::string book = documents.defaultBook();
    const booktest::StoredGrid grid = booktest::ReadStoredGrid(book);
    EXPECT_EQ(cells - 1, grid.rows.size());
    for (const auto& row : grid.rows)
        EXPECT_NE(deletedRef, row.at(5));
    EXPECT_TRUE(
        booktest::QueryRows(book, "SELECT ref FROM tb_content WHERE ref = " + std::to_string(deletedRef))
            .empty());
    EXPECT_EQ(1u, booktest::QueryRows(book, "SELECT ref FROM tb_content WHERE ref = " +
                                                std::to_string(exchangedRef))
                      .size());
    bool exchangedKept = false;
    for (const auto& row : grid.rows)
        exchangedKept = exchangedKept || row.at(5) == exchangedRef;
    EXPECT_TRUE(exchangedKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenModel,
    ::testing::Values(
        BrokenModelCase{"Missing", [](const std::string& m) { std::filesystem::remove(m); },
                        u"file not found"},
        BrokenModelCase{"Folder",
                        [](const std::string& m)
                        {
                            std::filesystem::remove(m);
                            std::filesystem::create_directory(m);
                        },
                        u"file cannot be read"},
        BrokenModelCase{"Empty", [](const std::string& m) { booktest::WriteBytes(m, ""); },
                        u"not a model file"},
        BrokenModelCase{"NotAnXFile",
                        [](const std::string& m) { booktest::WriteBytes(m, "my shopping list\n"); },
                        u"not a model file"},
        BrokenModelCase{"Truncated", Truncate, u"damaged .x file"},
        // A sparse file: refused from its size, before a byte is read.
        BrokenModelCase{"LargerThanAModelFile",
                        [](const std::string& m)
                        { std::filesystem::resize_file(m, std::uintmax_t{5} << 30); },
                        u"too large: 5,368,709,120 bytes, the limit is 536,870,912"},
        BrokenModelCase{"TextureMissing",
                        [](const std::string& m)
                        { std::filesystem::remove(std::filesystem::path(m).replace_extension(".dds")); },
                        nullptr}),
    [](const ::testing::TestParamInfo<BrokenModelCase>& param) { return std::string(param.param.label); });

} // namespace
