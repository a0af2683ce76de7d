// Tests of letters in every script on a headless GL context: a label's letters that its face lacks
// are drawn as boxes until the atlas grows between frames, then from the fallback face that has
// them (CJK, Cyrillic, Greek, Arabic, symbols); a letter no installed face has stays a box, never
// "?"; and the menu bar's font grows by the letters of its items. CJK and kana need a CJK font
// (fonts-wqy-microhei), Arabic and the symbols DejaVu (fonts-dejavu-core), both installed from
// tools/debian-packages.txt; a test meeting a script no installed font has is skipped.
#include "platform/ui/d3dx_font.h"
#include "platform/ui/font_fallback.h"
#include "platform/ui/imgui_layer.h"
#include "platform/win32/menu_bar.h"
#include "platform/win32/win_messages.h"

#include "tests/support/imgui_gl_test.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace
{

// Unassigned in Unicode's Greek block, so no face has them.
constexpr char16_t kNoFontLetters[] = u"\u0378\u0379";
constexpr char32_t kCjkLetter = U'\u6A21';

// Which pixels of a rectangle are lit, row by row.
using LitMask = std::vector<bool>;

LitMask MaskOf(const test::GLTestContext& gl, const RECT& rect)
{
    LitMask mask;
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x)
        {
            const test::Pixel p = gl.ReadPixel(static_cast<int>(x), static_cast<int>(y));
            mask.push_back(p.r + p.g + p.b > 96);
        }
    return mask;
}

int Differing(const LitMask& a, const LitMask& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

int Lit(const LitMask& mask)
{
    int count = 0;
    for (const bool lit : mask)
        count += lit ? 1 : 0;
    return count;
}

bool SomeFaceHas(char32_t letter)
{
    return !platform::FindFaceForLetter(platform::FontRequest{"Arial", FW_BOLD, false}, letter).file.empty();
}

class ScriptLettersTest : public testing_support::ImGuiGLTest
{
protected:
    void SetUp() override
    {
        ImGuiGLTest::SetUp();
        const D3DXFONT_DESCW desc =
            platform::MakeFontDesc(18, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Arial");
        ASSERT_EQ(S_OK, D3DXCreateFontIndirectW(gl_.Device(), &desc, &font_));
    }
    void TearDown() override
    {
        if (font_)
            font_->Release();
        ImGuiGLTest::TearDown();
    }

    // Draws the label as the scene's labels are drawn (centred, one line) in a frame of its own.
    LitMask DrawLabel(const std::u16string& text)
    {
        BeginFrame();
        RECT rect = kLabel;
        font_->DrawTextW(nullptr, text.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                         0xFFFFFFFF);
        RenderFrame();
        return MaskOf(gl_, kLabel);
    }

    static constexpr RECT kLabel{10, 20, 230, 60};
    ID3DXFont* font_ = nullptr;
};

TEST_F(ScriptLettersTest, CjkLettersOfALabelAreDrawnOnceTheAtlasHasGrownBetweenFrames)
{
    if (!SomeFaceHas(kCjkLetter))
        GTEST_SKIP() << "no installed font has CJK letters (install fonts-wqy-microhei)";
    const std::u16string name = u"\u6A21\u578B \u6F22\u5B57";
    const std::u16string missing = u"\u0378\u0378 \u0378\u0378";

    const LitMask before = DrawLabel(name);
    EXPECT_TRUE(platform::FontAtlasesWantLetters());
    const LitMask boxes = DrawLabel(missing);
    EXPECT_GT(Lit(boxes), 40) << "missing letters draw as boxes, not as nothing";
    EXPECT_LE(Differing(before, boxes), 4) << "before the growth the CJK letters are boxes too";

    EXPECT_TRUE(platform::GrowFontAtlases());
    EXPECT_FALSE(platform::FontAtlasesWantLetters());
    const LitMask after = DrawLabel(name);
    EXPECT_GT(Lit(after), Lit(boxes)) << "a CJK letter has more strokes than a box's outline";
    EXPECT_GT(Differing(after, boxes), 60);
    EXPECT_LE(Differing(DrawLabel(missing), boxes), 4) << "the growth keeps the boxes as they were";
    EXPECT_FALSE(platform::GrowFontAtlases()) << "the letters are in the atlas now";
}

struct ScriptCase
{
    const char* script;
    std::u16string name;
};

TEST_F(ScriptLettersTest, NamesInEveryScriptAreDrawnWithTheirLettersNotBoxes)
{
    const ScriptCase cases[] = {
        {"Cyrillic", u"\u041C\u043E\u0434\u0435\u043B\u044C"},
        {"Greek", u"\u039C\u03BF\u03BD\u03C4\u03AD\u03BB\u03BF"},
        {"Arabic (unshaped)", u"\u0646\u0645\u0648\u0630\u062C"},
        {"symbols", u"\u2605\u2713\u266A\u2192"},
        {"Japanese kana", u"\u30E2\u30C7\u30EB"},
    };
    std::string notInstalled;
    for (const ScriptCase& c : cases)
    {
        SCOPED_TRACE(c.script);
        if (!SomeFaceHas(c.name[0]))
        {
            notInstalled += std::string(notInstalled.empty() ? "" : ", ") + c.script;
            continue;
        }
        DrawLabel(c.name);
        platform::GrowFontAtlases();
        const LitMask drawn = DrawLabel(c.name);
        const LitMask boxes = DrawLabel(std::u16string(c.name.size(), u'\u0378'));
        EXPECT_GT(Lit(drawn), 20);
        EXPECT_GT(Differing(drawn, boxes), 40);
    }
    if (!notInstalled.empty())
        GTEST_SKIP() << "no installed font has letters of: " << notInstalled
                     << " (install fonts-dejavu-core and fonts-wqy-microhei)";
}

TEST_F(ScriptLettersTest, ALetterNoFontHasIsABoxNotAQuestionMark)
{
    const LitMask first = DrawLabel(kNoFontLetters);
    platform::GrowFontAtlases();
    EXPECT_FALSE(platform::FontAtlasesWantLetters())
        << "a letter no face has is given up, not asked for again";
    const LitMask boxes = DrawLabel(kNoFontLetters);
    EXPECT_FALSE(platform::FontAtlasesWantLetters());
    EXPECT_LE(Differing(first, boxes), 4);
    EXPECT_GT(Lit(boxes), 30);
    EXPECT_GT(Differing(boxes, DrawLabel(u"??")), 20);
    EXPECT_LE(Differing(boxes, DrawLabel(u"\uFFFD\uFFFD")), 4) << "the replacement character is the box";
}

// The ImGui layer's own context (with the desktop menu font) on the test's GL context, and an open
// menu whose second item is a name in Cyrillic and CJK letters and whose third has as many letters
// that no face has.
class MenuLettersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl_.Open());
        ASSERT_TRUE(platform::CreateImGuiContext());
        ImGui::GetIO().DisplaySize =
            ImVec2(static_cast<float>(gl_.Width()), static_cast<float>(gl_.Height()));
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        backend_ = true;
        platform::MenuResource resource;
        resource.popups.push_back(
            platform::MenuPopup{u"&File",
                                {platform::MenuItem{u"&Open", 101}, platform::MenuItem{kName, 102},
                                 platform::MenuItem{kNoFontName, 103}}});
        platform::RegisterMenuResource(7101, resource);
        menu_ = LoadMenuW(nullptr, MAKEINTRESOURCEW(7101));
        ASSERT_NE(nullptr, menu_);
        platform::ResetMenuKeyboard();
        platform::MenuKeyDown(menu_, VK_F10, false, false);
    }
    void TearDown() override
    {
        platform::ResetMenuKeyboard();
        if (backend_)
            ImGui_ImplOpenGL3_Shutdown();
        platform::DestroyImGui();
        gl_.Close();
    }

    // One frame as the layer draws it: growth before, the menu's letters noted after.
    void DrawFrame()
    {
        platform::GrowImGuiFonts();
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        platform::DrawMenuBar(menu_);
        platform::NoteImGuiLetters(platform::TakeMissingMenuLetters());
        ImGui::Render();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    // The open menu's item at `index`.
    RECT Item(int index) const
    {
        const ImGuiWindow* popup = ImGui::FindWindowByName("##Menu_00");
        if (!popup)
            return RECT{0, 0, 0, 0};
        const float line = ImGui::GetTextLineHeightWithSpacing();
        const auto top =
            static_cast<LONG>(popup->Pos.y + popup->WindowPadding.y + line * static_cast<float>(index));
        return RECT{static_cast<LONG>(popup->Pos.x), top, static_cast<LONG>(popup->Pos.x + popup->Size.x),
                    static_cast<LONG>(static_cast<float>(top) + line)};
    }

    static constexpr const char16_t* kName = u"\u041A\u043D\u0438\u0433\u0430 \u6A21\u578B";
    static constexpr const char16_t* kNoFontName = u"\u0378\u0378\u0378\u0378\u0378 \u0378\u0378";
    test::GLTestContext gl_{240, 128};
    bool backend_ = false;
    HMENU menu_ = nullptr;
};

TEST_F(MenuLettersTest, MenuItemInCyrillicAndCjkIsDrawnWithItsLetters)
{
    if (!SomeFaceHas(kCjkLetter))
        GTEST_SKIP() << "no installed font has CJK letters (install fonts-wqy-microhei)";
    DrawFrame();
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    EXPECT_EQ(nullptr, font->FindGlyphNoFallback(u'\u6A21')) << "CJK letters are not rasterised up front";
    EXPECT_EQ(nullptr, font->FindGlyphNoFallback(u'\u041A'));

    DrawFrame();
    DrawFrame();
    ASSERT_NE(nullptr, ImGui::FindWindowByName("##Menu_00")) << "F10 opens the menu";
    font = ImGui::GetIO().Fonts->Fonts[0];
    EXPECT_NE(nullptr, font->FindGlyphNoFallback(u'\u041A'));
    EXPECT_NE(nullptr, font->FindGlyphNoFallback(u'\u6A21'));
    const RECT name = Item(1);
    const RECT boxes = Item(2);
    ASSERT_GT(name.bottom, name.top);
    ASSERT_LE(boxes.bottom, gl_.Height());
    const LitMask nameLit = MaskOf(gl_, name);
    const LitMask boxesLit = MaskOf(gl_, boxes);
    EXPECT_GT(Lit(nameLit), 40);
    EXPECT_GT(Lit(boxesLit), 40) << "letters no face has are boxes";
    EXPECT_GT(Differing(nameLit, boxesLit), 40);
    EXPECT_FALSE(platform::GrowImGuiFonts()) << "nothing is asked for again";
}

} // namespace
