// Tests of the fonts prepared ahead of the device and of the ImGui context: a face rasterised on the
// preparation's thread is the one its font draws with (measured and drawn on a headless GL context),
// a face the preparation cannot make is still refused when its font is created, and the menu font
// prepared ahead becomes the context's font. Each test prepares descriptions of its own, since the
// rasterised faces are kept for the process.
#include "platform/ui/d3dx_font.h"
#include "platform/ui/imgui_layer.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

namespace
{

D3DXFONT_DESCW Description(INT height, UINT weight, const char16_t* face)
{
    return platform::MakeFontDesc(height, 0, weight, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

TEST(FontsAhead, PreparedFaceIsDrawnByItsFontAndAFailedOneFailsAtCreation)
{
    test::GLTestContext gl{240, 96};
    ASSERT_TRUE(gl.Open());
    const D3DXFONT_DESCW prepared = Description(21, FW_BOLD, u"Arial");
    const D3DXFONT_DESCW tooTall = Description(100000, FW_BOLD, u"Arial");
    platform::PrepareFontFacesAhead({prepared, tooTall});
    platform::FinishFontFacesAhead();
    // The context comes after the preparation, as in the program.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(gl.Width()), static_cast<float>(gl.Height()));
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));

    ID3DXFont* font = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateFontIndirectW(gl.Device(), &prepared, &font));
    RECT measured{4, 4, 4, 4};
    EXPECT_EQ(21, font->DrawTextW(nullptr, u"Mesh Name", -1, &measured, DT_CALCRECT, 0xFFFFFFFF));
    EXPECT_GT(measured.right - measured.left, 60);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    RECT place{10, 10, 230, 40};
    font->DrawTextW(nullptr, u"Mesh Name", -1, &place, DT_NOCLIP, 0xFFFFFF00);
    ImGui::Render();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The letters are yellow: the coverage texture samples as white, tinted by the text's colour.
    int yellow = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 120; ++x)
        {
            const test::Pixel p = gl.ReadPixel(x, y);
            yellow += p.r > 128 && p.g > 128 && p.b < 64 ? 1 : 0;
        }
    EXPECT_GT(yellow, 40);
    font->Release();

    ID3DXFont* refused = reinterpret_cast<ID3DXFont*>(0x1);
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateFontIndirectW(gl.Device(), &tooTall, &refused));
    EXPECT_EQ(nullptr, refused);

    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    gl.Close();
}

// With the preparation and without it, the layer's context reads in the 15-pixel desktop face with
// Latin-1 rasterised, never Dear ImGui's built-in 13-pixel font.
TEST(FontsAhead, MenuFontPreparedAheadOrNotIsTheContextsFont)
{
    for (const bool ahead : {true, false})
    {
        SCOPED_TRACE(ahead ? "prepared ahead" : "made with the context");
        if (ahead)
            platform::PrepareMenuFontAhead();
        ASSERT_TRUE(platform::CreateImGuiContext());
        const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        ASSERT_EQ(1, atlas->Fonts.Size);
        const ImFont* font = atlas->Fonts[0];
        EXPECT_FLOAT_EQ(15.0f, font->FontSize);
        EXPECT_NE(nullptr, font->FindGlyphNoFallback(u'\u00E9'));
        // A preparation asked for while the context exists leaves its font alone.
        platform::PrepareMenuFontAhead();
        EXPECT_EQ(atlas, ImGui::GetIO().Fonts);
        platform::DestroyImGui();
        EXPECT_FALSE(platform::HasImGuiContext());
    }
}

} // namespace
