// Tests of fonts, sprites and the text writer on a headless GL context: face matching through
// fontconfig, font sizes and line spacing, the device's live-object count, one batch per writer,
// text drawn where the insertion point says (checked on the rendered pixels), and the failures.
#include "platform/ui/d3dx_font.h"
#include "platform/ui/text_helper.h"
#include "platform/ui/wide_format.h"

#include "tests/support/imgui_gl_test.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <climits>
#include <cstring>

namespace
{

// Copies the face name with its terminating null (length + 1 characters), so the name and its
// terminator must fit in the description's FaceName array.
D3DXFONT_DESCW Description(INT height, UINT weight, const char16_t* face)
{
    D3DXFONT_DESCW desc;
    desc.Height = height;
    desc.Weight = weight;
    std::char_traits<char16_t>::copy(desc.FaceName, face, std::char_traits<char16_t>::length(face) + 1);
    return desc;
}

// The dot at the end of each expected name matters: "LiberationSans-Bold." cannot match a file
// named LiberationSans-BoldItalic, so a wrong slant fails as well as a wrong weight. An empty face
// name must still resolve to some file. The Liberation fonts have to be installed for this to
// pass.
TEST(FontFace, BoldArialResolvesToAMetricCompatibleBoldFace)
{
    const platform::FontFace face = platform::MatchFontFace(Description(18, FW_BOLD, u"Arial"));
    EXPECT_NE(std::string::npos, face.file.find("LiberationSans-Bold.")) << face.file;
    const platform::FontFace regular = platform::MatchFontFace(Description(18, FW_NORMAL, u"Arial"));
    EXPECT_NE(std::string::npos, regular.file.find("LiberationSans-Regular.")) << regular.file;
    EXPECT_FALSE(platform::MatchFontFace(Description(18, FW_NORMAL, u"")).file.empty());
}

class TextWriterTest : public testing_support::ImGuiGLTest
{
protected:
    // Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result, so a
    // failed creation is reported and the pointer handed on. The caller owns the returned
    // reference and must release it.
    ID3DXFont* MakeFont(INT height, UINT weight = FW_BOLD)
    {
        ID3DXFont* font = nullptr;
        const D3DXFONT_DESCW desc = Description(height, weight, u"Arial");
        EXPECT_EQ(S_OK, D3DXCreateFontIndirectW(gl_.Device(), &desc, &font));
        return font;
    }
};

TEST_F(TextWriterTest, FontsAndSpritesCountAsDeviceObjectsUntilReleased)
{
    // The counts are compared with this starting value, so objects the device already has do not
    // matter.
    const ULONG before = platform::CountLiveDeviceObjects(gl_.Device());
    ID3DXFont* font = MakeFont(18);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateSprite(gl_.Device(), &sprite));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(before + 2, platform::CountLiveDeviceObjects(gl_.Device()));
    D3DXFONT_DESCW desc;
    ASSERT_EQ(S_OK, font->GetDescW(&desc));
    EXPECT_EQ(18, desc.Height);
    EXPECT_EQ(FW_BOLD, desc.Weight);
    EXPECT_EQ(S_OK, font->OnLostDevice());
    EXPECT_EQ(S_OK, font->OnResetDevice());
    // A result of 0 means the last reference is gone; only then may the device's count fall back
    // to where it started.
    EXPECT_EQ(0u, font->Release());
    EXPECT_EQ(0u, sprite->Release());
    EXPECT_EQ(before, platform::CountLiveDeviceObjects(gl_.Device()));
}

TEST_F(TextWriterTest, CreationFailuresLeaveNoObject)
{
    // A pointer that is neither null nor usable, so the check below proves that the failing call
    // itself wrote null. Starting from nullptr would pass even if the call left the argument
    // alone.
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(0x1);
    const D3DXFONT_DESCW desc = Description(18, FW_BOLD, u"Arial");
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateFontIndirectW(nullptr, &desc, &font));
    EXPECT_EQ(nullptr, font);
    EXPECT_EQ(E_POINTER, D3DXCreateFontIndirectW(gl_.Device(), nullptr, &font));
    // A height of 100000 is refused as an invalid call, while the -120 below, a character height,
    // is still accepted. The two bracket the size limit without fixing its exact value.
    const D3DXFONT_DESCW huge = Description(100000, FW_BOLD, u"Arial");
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateFontIndirectW(gl_.Device(), &huge, &font));
    EXPECT_EQ(nullptr, font);
    const D3DXFONT_DESCW large = Description(-120, FW_BOLD, u"Arial");
    ASSERT_EQ(S_OK, D3DXCreateFontIndirectW(gl_.Device(), &large, &font));
    font->Release();
    EXPECT_EQ(E_POINTER, D3DXCreateSprite(gl_.Device(), nullptr));
    ID3DXSprite* sprite = reinterpret_cast<ID3DXSprite*>(0x1);
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateSprite(nullptr, &sprite));
    EXPECT_EQ(nullptr, sprite);
}

TEST_F(TextWriterTest, MeasuredTextFollowsTheCellHeightAndLineBreaks)
{
    ID3DXFont* font = MakeFont(18);
    RECT one{5, 5, 5, 5};
    // DT_CALCRECT measures without drawing, so no frame is begun in this test. The result is the
    // text height, and the rectangle grows from its own top: 5 + 18 gives the bottom of 23.
    EXPECT_EQ(18, font->DrawTextW(nullptr, u"Number of meshes: 3", -1, &one, DT_CALCRECT, 0xFFFFFFFF));
    EXPECT_EQ(23, one.bottom);
    EXPECT_GT(one.right - one.left, 100);
    RECT lines{0, 0, 0, 0};
    // Three lines of 18 make 54. The "\r\n" has to count as one break, since a fourth line would
    // give 72.
    EXPECT_EQ(54, font->DrawTextW(nullptr, u"Controls:\nZoom\r\nQuit: ESC", -1, &lines, DT_CALCRECT, 0));
    RECT single{0, 0, 0, 0};
    // With DT_SINGLELINE the newline starts no second line, so the height stays 18 and not 36.
    EXPECT_EQ(18, font->DrawTextW(nullptr, u"a\nb", -1, &single, DT_CALCRECT | DT_SINGLELINE, 0));
    // A count of 3 must stop the text after "abc", so its width has to equal that of the
    // null-terminated "abc" below.
    RECT counted{0, 0, 0, 0};
    font->DrawTextW(nullptr, u"abcdef", 3, &counted, DT_CALCRECT, 0);
    RECT three{0, 0, 0, 0};
    font->DrawTextW(nullptr, u"abc", -1, &three, DT_CALCRECT, 0);
    EXPECT_EQ(three.right, counted.right);
    font->Release();

    // A positive height is the whole cell and a negative one the character height alone, so -18
    // comes back from GetDescW as a cell somewhat taller than 18.
    ID3DXFont* em = MakeFont(-18);
    D3DXFONT_DESCW desc;
    em->GetDescW(&desc);
    EXPECT_GT(desc.Height, 18) << "a character height of 18 needs a taller cell";
    EXPECT_LT(desc.Height, 24);
    em->Release();
}

// Fonts of one description share the rasterised glyphs but not the texture: each draws with its
// own, and one released leaves the other (and one made afterwards) drawing.
TEST_F(TextWriterTest, FontsOfOneDescriptionDrawOnWhenAnotherIsReleased)
{
    ID3DXFont* first = MakeFont(18);
    ID3DXFont* second = MakeFont(18);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The rectangles lie apart vertically, so the lit pixels of each font can be checked without
    // the other's.
    RECT a{5, 5, 200, 40}, b{5, 50, 200, 90};
    BeginFrame();
    const ImDrawList* list = ImGui::GetBackgroundDrawList();
    EXPECT_EQ(18, first->DrawTextW(nullptr, u"First", -1, &a, DT_NOCLIP, 0xFFFFFFFF));
    EXPECT_EQ(18, second->DrawTextW(nullptr, u"Second", -1, &b, DT_NOCLIP, 0xFFFFFFFF));
    // Gathers the textures of the first two commands that draw something with a texture other than
    // ImGui's own atlas. The limit on found keeps the loop inside this array.
    ImTextureID textures[2] = {};
    int found = 0;
    for (int i = 0; i < list->CmdBuffer.Size && found < 2; ++i)
        if (list->CmdBuffer[i].ElemCount > 0 && list->CmdBuffer[i].TextureId != ImGui::GetIO().Fonts->TexID)
            textures[found++] = list->CmdBuffer[i].TextureId;
    ASSERT_EQ(2, found);
    EXPECT_NE(textures[0], textures[1]);
    RenderFrame();
    EXPECT_TRUE(AnyLit(5, 5, 120, 25));
    EXPECT_TRUE(AnyLit(5, 50, 120, 70));
    // Released only after the frame using its texture has been rendered. The next frame then shows
    // whether the second font still draws, and whether a font of the same description can be made
    // again.
    first->Release();

    ID3DXFont* again = MakeFont(18);
    ASSERT_NE(nullptr, again);
    BeginFrame();
    EXPECT_EQ(18, second->DrawTextW(nullptr, u"Second", -1, &a, DT_NOCLIP, 0xFFFFFFFF));
    EXPECT_EQ(18, again->DrawTextW(nullptr, u"Again", -1, &b, DT_NOCLIP, 0xFFFFFFFF));
    RenderFrame();
    EXPECT_TRUE(AnyLit(5, 5, 120, 25)) << "the font that stayed";
    EXPECT_TRUE(AnyLit(5, 50, 120, 70)) << "the font made again";
    second->Release();
    again->Release();

    // The height is part of what tells faces apart: a request for 30 must not be answered with the
    // 18-pixel face used above.
    ID3DXFont* taller = MakeFont(30);
    D3DXFONT_DESCW desc;
    ASSERT_EQ(S_OK, taller->GetDescW(&desc));
    EXPECT_EQ(30, desc.Height) << "another height is another face";
    taller->Release();
}

TEST_F(TextWriterTest, WriterDrawsItsLinesInOneBatchAtTheInsertionPoints)
{
    ID3DXFont* font = MakeFont(18);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateSprite(gl_.Device(), &sprite));
    BeginFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Both sizes are taken before the writer runs, so that only what it adds to the list is
    // measured.
    const int commandsBefore = list->CmdBuffer.Size;
    const int verticesBefore = list->VtxBuffer.Size;
    {
        CDXUTTextHelper writer(font, sprite, 15);
        writer.Begin();
        writer.SetInsertionPos(5, 5);
        writer.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(S_OK, writer.DrawTextLine(u"HAL"));
        writer.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
        // The trailing newline must not move the next line further down. With a line height of 15
        // the three lines start at 5, 20 and 35; an extra break would put the last at 50 and fail
        // the bounds below.
        EXPECT_EQ(S_OK, writer.DrawFormattedTextLine(u"Number of meshes: %d\n", 3));
        EXPECT_EQ(S_OK, writer.DrawTextLine(u"Press F1 for help"));
        writer.End();
    }
    // Each line used the font's texture; consecutive draws with one texture are one command.
    const int added = list->CmdBuffer.Size - commandsBefore;
    EXPECT_LE(added, 2);
    int textCommands = 0;
    for (int i = 0; i < list->CmdBuffer.Size; ++i)
    {
        // Empty commands and those using ImGui's own atlas are not text of this font. A single one
        // left over shows that all three lines were batched, in spite of the colour change after
        // the first, as colour is kept per vertex.
        if (list->CmdBuffer[i].ElemCount > 0 && list->CmdBuffer[i].TextureId != ImGui::GetIO().Fonts->TexID)
            ++textCommands;
    }
    EXPECT_EQ(1, textCommands);
    // The extremes start inverted, so the first vertex replaces both.
    float top = 1e9f, bottom = -1e9f;
    for (int i = verticesBefore; i < list->VtxBuffer.Size; ++i)
    {
        top = std::min(top, list->VtxBuffer[i].pos.y);
        bottom = std::max(bottom, list->VtxBuffer[i].pos.y);
    }
    EXPECT_GE(top, 5.0f);
    // The third line starts at 5 + 2 * 15 = 35 and its cell ends at 53; two pixels of slack make
    // the limit 55.
    EXPECT_LE(bottom, 5.0f + 2 * 15 + 18 + 2) << "glyph quads may reach a pixel past the cell";

    RenderFrame();
    EXPECT_TRUE(AnyLit(5, 5, 60, 20, true)) << "the yellow first line";
    EXPECT_TRUE(AnyLit(5, 35, 200, 53)) << "the third line, 30 pixels below the first";
    // Starts at 60, clear of that limit of 55, so glyph edges cannot trip it.
    EXPECT_FALSE(AnyLit(0, 60, 240, 96)) << "nothing below the last line";
    EXPECT_FALSE(AnyLit(0, 0, 240, 4)) << "nothing above the first line";
    font->Release();
    sprite->Release();
}

TEST_F(TextWriterTest, OutlinedLinesAreRingedByTheOutlineColourOnePixelToEachSide)
{
    ID3DXFont* font = MakeFont(18);
    BeginFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const int verticesBefore = list->VtxBuffer.Size;
    {
        // No sprite is given and Begin is not called: a line must be drawn without a batch as
        // well.
        CDXUTTextHelper writer(font, nullptr, 15);
        writer.SetInsertionPos(20, 20);
        writer.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
        writer.SetOutlineColor(D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(S_OK, writer.DrawTextLine(u"Mesh"));
    }
    // Bounds of one colour's vertices, inverted at first so that any vertex sets them.
    struct Box
    {
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        int vertices = 0;
    } text, outline;
    for (int i = verticesBefore; i < list->VtxBuffer.Size; ++i)
    {
        const ImDrawVert& v = list->VtxBuffer[i];
        // The text is opaque white and the outline black, so the vertex colour alone tells them
        // apart.
        Box& box = v.col == IM_COL32(255, 255, 255, 255) ? text : outline;
        box.left = std::min(box.left, v.pos.x);
        box.right = std::max(box.right, v.pos.x);
        box.top = std::min(box.top, v.pos.y);
        box.bottom = std::max(box.bottom, v.pos.y);
        ++box.vertices;
    }
    ASSERT_GT(text.vertices, 0);
    // Every glyph vertex appears once in white and four times in black. The copies reach one pixel
    // beyond the text on each side: if the leftmost text vertex is at x = 21, the leftmost outline
    // vertex is at 20.
    EXPECT_EQ(4 * text.vertices, outline.vertices) << "four outline copies of every glyph";
    EXPECT_FLOAT_EQ(text.left - 1.0f, outline.left);
    EXPECT_FLOAT_EQ(text.right + 1.0f, outline.right);
    EXPECT_FLOAT_EQ(text.top - 1.0f, outline.top);
    EXPECT_FLOAT_EQ(text.bottom + 1.0f, outline.bottom);
    // The text itself comes last, on top of its outline.
    EXPECT_EQ(IM_COL32(255, 255, 255, 255), list->VtxBuffer.back().col);
    font->Release();
}

// Begin is refused outside a frame and while a batch is open, and End is refused without an open
// batch. Flush leaves the batch open, which is why End still succeeds after it.
TEST_F(TextWriterTest, SpriteBatchNeedsAFrameAndOpensOnce)
{
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateSprite(gl_.Device(), &sprite));
    EXPECT_EQ(D3DERR_INVALIDCALL, sprite->Begin(D3DXSPRITE_ALPHABLEND));
    EXPECT_EQ(D3DERR_INVALIDCALL, sprite->End());
    BeginFrame();
    EXPECT_EQ(S_OK, sprite->Begin(D3DXSPRITE_ALPHABLEND));
    EXPECT_EQ(D3DERR_INVALIDCALL, sprite->Begin(D3DXSPRITE_ALPHABLEND));
    EXPECT_EQ(S_OK, sprite->Flush());
    EXPECT_EQ(S_OK, sprite->End());
    // Closes the ImGui frame without rendering it, so the draw calls below happen outside any
    // frame and must return a height of 0.
    ImGui::EndFrame();
    sprite->Release();

    ID3DXFont* font = MakeFont(18);
    RECT rect{0, 0, 100, 20};
    EXPECT_EQ(0, font->DrawTextW(nullptr, u"no frame", -1, &rect, DT_NOCLIP, 0xFFFFFFFF));
    EXPECT_EQ(0, font->DrawTextW(nullptr, nullptr, -1, &rect, DT_NOCLIP, 0xFFFFFFFF));
    EXPECT_EQ(0, font->DrawTextW(nullptr, u"no rectangle", -1, nullptr, DT_NOCLIP, 0xFFFFFFFF));
    CDXUTTextHelper writer(nullptr, nullptr, 15);
    EXPECT_EQ(E_FAIL, writer.DrawTextLine(u"no font"));
    font->Release();
}

// The text is far wider than the 80-pixel box. Being centred, it would spill over on both sides,
// so the dark areas to the left and right each test the clipping. DT_NOCLIP is left out for that
// reason.
TEST_F(TextWriterTest, CentredTextInARectangleIsClippedToIt)
{
    ID3DXFont* font = MakeFont(18);
    BeginFrame();
    RECT box{80, 30, 160, 60};
    font->DrawTextW(nullptr, u"Toggle Fullscreen Toggle Fullscreen", -1, &box,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xFFFFFFFF);
    RenderFrame();
    EXPECT_TRUE(AnyLit(80, 30, 160, 60));
    EXPECT_FALSE(AnyLit(0, 0, 79, 96));
    EXPECT_FALSE(AnyLit(161, 0, 240, 96));
    font->Release();
}

// The actual text is formatted while the table is being built, so each case already holds its
// finished result.
struct FormatCase
{
    const char16_t* expected;
    std::u16string actual;
};

TEST(WideFormat, DirectivesFollowThePlatformsWideRules)
{
    // %s and %ls take wide text, %S and %hs narrow text, which is read as UTF-8. %ld takes a
    // 32-bit value, although long has 64 bits on 64-bit Linux. A precision cuts text, so %.2s of
    // "abc" gives "ab"; a null string prints as (null). An unknown directive and a lone % at the
    // end are copied through.
    const FormatCase cases[] = {
        {u"Number of materials: 7", platform::FormatWide(u"Number of materials: %u", 7u)},
        {u"Number of meshes: -3\n", platform::FormatWide(u"Number of meshes: %d\n", -3)},
        {u"[  42][42  ][0042]", platform::FormatWide(u"[%4d][%-4d][%04d]", 42, 42, 42)},
        {u"ff FF 17", platform::FormatWide(u"%x %X %o", 255u, 255u, 15u)},
        {u"1.50 2.5e+00", platform::FormatWide(u"%.2f %.1e", 1.5, 2.5)},
        {u"wide and narrow", platform::FormatWide(u"%s and %S", u"wide", "narrow")},
        {u"wide ls hs", platform::FormatWide(u"%ls %ls %hs", u"wide", u"ls", "hs")},
        {u"(null)|ab|  x",
         platform::FormatWide(u"%s|%.2s|%3c", static_cast<const char16_t*>(nullptr), u"abc", u'x')},
        {u"100% 9000000000", platform::FormatWide(u"100%% %lld", 9000000000LL)},
        {u"32-bit long: -1", platform::FormatWide(u"32-bit long: %ld", -1)},
        {u"odd %q stays, cut %", platform::FormatWide(u"odd %q stays, cut %")},
        {u"Grüße €", platform::FormatWide(u"%S", "Grüße €")},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(std::u16string(c.expected), c.actual);
    EXPECT_EQ(u"", platform::FormatWide(nullptr));
    // A negative width passed through * means left alignment at its absolute value, but INT_MIN
    // has no positive counterpart in an int. The output must stop at 4096 characters.
    EXPECT_EQ(4096u, platform::FormatWide(u"%*d", INT_MIN, 1).size()) << "padding is bounded";
    // A negative precision counts as none given, so the whole text is printed.
    EXPECT_EQ(u"abc", platform::FormatWide(u"%.*s", -1, u"abc"));
}

} // namespace
