// Tests of the drawn frame through the framework on SDL's offscreen driver: the clear colour, the
// front model at the centre of the ring, the help lines of the overlay, and ReloadChain on the
// framework's device. Pictures are checked by properties (a colour at a place, text in a region).
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/device_resources.h"
#include "scene/frame_callbacks.h"

#include "scene/view_panels.h"
#include "book/book_grid.h"
#include "book/carousel.h"
#include "tests/support/scene_media.h"
#include "tests/support/model_fixtures.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/client_area.h"
#include "platform/framework/command_line.h"
#include "platform/framework/framework_state.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct Pixel
{
    int r, g, b;
};

std::function<void()> g_afterDraw;

void DrawThenInspect(IDirect3DDevice9* device, double time, float elapsed, void* context)
{
    OnFrameDraw(device, time, elapsed, context);
    if (g_afterDraw)
        g_afterDraw();
}

// Column x, row y of the client area (row 0 at the top).
Pixel ReadClientPixel(int x, int y)
{
    const platform::ClientArea area = platform::GetClientArea();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    unsigned char rgba[4] = {};
    glReadPixels(viewport[0] + x, viewport[1] + area.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

bool IsClearColour(const Pixel& p)
{
    return std::abs(p.r - 66) <= 2 && std::abs(p.g - 75) <= 2 && std::abs(p.b - 121) <= 2;
}

// Text vertices of the frame so far inside a rectangle of back-buffer pixels (the overlay text
// goes to one of the frame's draw lists).
int TextVerticesIn(float left, float top, float right, float bottom)
{
    const platform::ClientArea area = platform::GetClientArea();
    const platform::ImGuiPoint from = platform::ClientToImGui(area, left, top);
    const platform::ImGuiPoint to = platform::ClientToImGui(area, right, bottom);
    int count = 0;
    for (const ImDrawList* list : {ImGui::GetBackgroundDrawList(), ImGui::GetForegroundDrawList()})
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.pos.x >= from.x && v.pos.x < to.x && v.pos.y >= from.y && v.pos.y < to.y)
                ++count;
    return count;
}

// Where the centre of the front place of the ring appears in the 640 x 480 back buffer.
std::pair<int, int> FrontPlaceOnScreen()
{
    D3DXMATRIX viewProj;
    D3DXMatrixMultiply(&viewProj, g_ViewCamera.GetViewMatrix(), g_ViewCamera.GetProjMatrix());
    const D3DXVECTOR3 centre(0.0f, 0.0f, -3.0f);
    D3DXVECTOR3 screen;
    D3DXVec3TransformCoord(&screen, &centre, &viewProj);
    return {static_cast<int>((screen.x + 1.0f) * 0.5f * 640.0f),
            static_cast<int>((1.0f - screen.y) * 0.5f * 480.0f)};
}

class SceneFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_pCarousel = &carousel_;
        g_bHelpVisible = false;
        // The camera as start-up sets it.
        const D3DXVECTOR3 eye(0.0f, 2.4f, -5.0f), at(0.0f, 1.0f, -3.0f);
        g_ViewCamera.SetViewParams(&eye, &at);
        g_ViewCamera.SetButtonMasks(0, MOUSE_WHEEL, 0);
        g_ViewCamera.SetRadius(5.0f, 1.0f, FLT_MAX);
        g_ViewCamera.SetCurrentRadius(5.0f);
        g_ViewCamera.SetChangedSinceLastFrameMove(true);
    }
    void TearDown() override
    {
        g_afterDraw = nullptr;
        DXUTShutdown();
        EXPECT_EQ(0, DXUTGetExitCode()) << "the scene left device objects alive";
        g_pCarousel = nullptr;
        carousel_.Close();
        ForgetAllObjects();
        g_bHelpVisible = false;
    }

    void Start()
    {
        platform::SetProgramCommandLine(u"");
        DXUTSetCallbackD3D9DeviceCreated(OnDeviceCreated);
        DXUTSetCallbackD3D9DeviceReset(OnDeviceReset);
        DXUTSetCallbackD3D9FrameRender(DrawThenInspect);
        DXUTSetCallbackD3D9DeviceLost(OnDeviceLost);
        DXUTSetCallbackD3D9DeviceDestroyed(OnDeviceDestroyed);
        DXUTSetCallbackFrameMove(OnFrameAdvance);
        ASSERT_EQ(S_OK, DXUTInit(false, false, nullptr, false));
        ASSERT_EQ(S_OK, DXUTCreateWindow(u"Scene Test"));
        ASSERT_EQ(S_OK, DXUTCreateDevice(true, 640, 480));
    }
    void Frame(std::function<void()> inspect)
    {
        g_afterDraw = std::move(inspect);
        // One turn of the main loop: the window's events first (its first size), then the frame.
        ASSERT_TRUE(platform::RunLoopIteration());
        g_afterDraw = nullptr;
    }
    std::string Model(const std::string& name)
    {
        const std::string path = media_.File("models/" + name);
        scenetest::WriteCubeModel(path);
        return path;
    }

    scenetest::MediaFolder media_;
    CCarousel carousel_;
};

TEST_F(SceneFrame, FirstFrameShowsTheClearColourAtTheCornersAndTheFrontModelAtTheCentre)
{
    scenetest::MakeChainBook(carousel_, media_.File("book.trvx"), {Model("a.x"), Model("b.x"), Model("c.x")});
    Start();
    ASSERT_EQ(3, g_nMeshes);
    Frame(
        [&]
        {
            const D3DSURFACE_DESC* desc = DXUTGetD3D9BackBufferSurfaceDesc();
            const int w = static_cast<int>(desc->Width), h = static_cast<int>(desc->Height);
            for (const auto& [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}})
                EXPECT_TRUE(IsClearColour(ReadClientPixel(x, y))) << "corner " << x << "," << y;

            // Where the front model's centre appears: the middle column, lit in front of the light.
            D3DXMATRIX viewProj;
            D3DXMatrixMultiply(&viewProj, g_ViewCamera.GetViewMatrix(), g_ViewCamera.GetProjMatrix());
            const D3DXVECTOR3 centre(0.0f, 0.0f, -3.0f);
            D3DXVECTOR3 screen;
            D3DXVec3TransformCoord(&screen, &centre, &viewProj);
            const int x = static_cast<int>((screen.x + 1.0f) * 0.5f * static_cast<float>(w));
            const int y = static_cast<int>((1.0f - screen.y) * 0.5f * static_cast<float>(h));
            EXPECT_NEAR(w / 2, x, 1);
            const Pixel front = ReadClientPixel(x, y);
            EXPECT_FALSE(IsClearColour(front));
            EXPECT_GT(front.r + front.g + front.b, 3 * 150) << "the front model is not lit";
        });
}

// The frame of one glTF model alone on the ring.
class GltfFrame : public SceneFrame
{
protected:
    // The brightest colour of the model at `path` near the front place in the first frame.
    Pixel Brightest(const std::string& path)
    {
        scenetest::MakeChainBook(carousel_, media_.File("book.trvx"), {path});
        Start();
        EXPECT_EQ(1, g_nMeshes);
        Pixel brightest{0, 0, 0};
        Frame(
            [&]
            {
                const auto [x, y] = FrontPlaceOnScreen();
                for (int dy = -60; dy <= 60; dy += 4)
                    for (int dx = -60; dx <= 60; dx += 4)
                    {
                        const Pixel p = ReadClientPixel(x + dx, y + dy);
                        if (!IsClearColour(p) && p.r > brightest.r)
                            brightest = p;
                    }
            });
        return brightest;
    }
};

void ExpectRed(const Pixel& p)
{
    EXPECT_GT(p.r, 200) << "the front is not lit";
    EXPECT_LT(p.g + p.b, p.r / 2) << "the red texture is not on it";
}

// A glTF box without normals, textured red, in the front place: its texture is found beside it and
// the normals made for it light it. (The scene effect lights faces from either side, so the
// windings are checked by the reader tests, not here.)
TEST_F(GltfFrame, GltfModelIsDrawnLitAndTexturedAtTheFront)
{
    const std::string path = media_.File("models/box.gltf");
    test::WriteFile(path, test::BoxGltf(test::DataUri(test::BoxBuffer()), "red.dds", false));
    scenetest::WriteTexelTexture(media_.File("models/red.dds"), 0xFFFF0000u);
    ExpectRed(Brightest(path));
}

// Images held inside the model file are its textures: in the .glb binary chunk and as a data URI.
TEST_F(GltfFrame, GlbImageInItsBinaryChunkIsTheTexture)
{
    const std::string path = media_.File("models/box.glb");
    test::WriteFile(path, test::BoxGlb(test::OneColourPng(255, 0, 0), false));
    ExpectRed(Brightest(path));
}

TEST_F(GltfFrame, GltfImageInADataUriIsTheTexture)
{
    const std::string path = media_.File("models/box.gltf");
    test::WriteFile(path, test::BoxGltf(test::DataUri(test::BoxBuffer()),
                                        test::DataUri(test::OneColourPng(255, 0, 0), "image/png"), false));
    ExpectRed(Brightest(path));
}

// An image inside the model that cannot be decoded leaves its material white, and says why.
TEST_F(GltfFrame, BrokenImageInsideTheModelDrawsWhiteWithAReason)
{
    const std::string path = media_.File("models/box.glb");
    std::string broken = test::OneColourPng(255, 0, 0);
    broken.resize(broken.size() / 2);
    test::WriteFile(path, test::BoxGlb(broken, false));
    const char* debug = std::getenv("VIVERUZI_DEBUG");
    const std::string before = debug ? debug : "";
    ::setenv("VIVERUZI_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    const Pixel p = Brightest(path);
    const std::string output = ::testing::internal::GetCapturedStderr();
    if (debug)
        ::setenv("VIVERUZI_DEBUG", before.c_str(), 1);
    else
        ::unsetenv("VIVERUZI_DEBUG");
    EXPECT_GT(p.r, 200) << "the front is not lit";
    EXPECT_GT(p.g, 200) << "the front is not white";
    EXPECT_GT(p.b, 200) << "the front is not white";
    EXPECT_NE(output.find("box.glb: an image held in the model (image/png) cannot be made a texture"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("D3DXCreateTextureFromFileInMemoryEx"), std::string::npos) << output;
}

TEST_F(SceneFrame, ObjectWhoseModelFailedIsDrawnAsAGreyWireBoxInItsPlace)
{
    scenetest::MakeChainBook(carousel_, media_.File("book.trvx"), {media_.File("models/missing.x")});
    Start();
    ASSERT_EQ(1, g_nMeshes);
    Frame(
        [&]
        {
            const auto [cx, cy] = FrontPlaceOnScreen();
            // A wire box: grey edges around the place, the clear colour inside its faces.
            int grey = 0;
            for (int y = cy - 80; y <= cy + 80; ++y)
                for (int x = cx - 80; x <= cx + 80; ++x)
                {
                    const Pixel p = ReadClientPixel(x, y);
                    if (std::abs(p.r - p.g) <= 2 && std::abs(p.g - p.b) <= 2 && p.r > 140 && p.r < 175)
                        ++grey;
                }
            EXPECT_GT(grey, 200) << "no grey edges near the front place";
            EXPECT_TRUE(IsClearColour(ReadClientPixel(cx, cy - 10))) << "the box is not filled";
        });
}

TEST_F(SceneFrame, EmptyRingDrawsOnlyTheClearColourBehindTheText)
{
    g_pCarousel = nullptr;
    Start();
    EXPECT_EQ(0, g_nMeshes);
    Frame([] { EXPECT_TRUE(IsClearColour(ReadClientPixel(320, 240))); });
}

TEST_F(SceneFrame, HelpSwitchShowsAndHidesTheControlsLinesWithTheLastInsideTheWindow)
{
    scenetest::MakeChainBook(carousel_, media_.File("book.trvx"), {Model("a.x")});
    Start();
    const float h = static_cast<float>(DXUTGetD3D9BackBufferSurfaceDesc()->Height);
    ASSERT_EQ(480.0f, h) << "the smallest window the help must fit";
    int hiddenRow4 = 0, shownRow4 = 0;
    Frame(
        [&]
        {
            EXPECT_EQ(0, TextVerticesIn(0, h - 160, 120, h));
            hiddenRow4 = TextVerticesIn(0, 50, 300, 64);
            EXPECT_GT(TextVerticesIn(0, 0, 300, 50), 0) << "the statistics lines";
        });
    g_bHelpVisible = true;
    Frame(
        [&]
        {
            // At 640 pixels the lines would reach under the object's labels: they stand above them.
            const RECT labels = ObjectLabelsRect();
            const float top = static_cast<float>(labels.top);
            EXPECT_GT(TextVerticesIn(0, top - 110, 38, top - 80), 0) << "\"Controls:\"";
            EXPECT_GT(TextVerticesIn(38, top - 30, 120, top), 0)
                << "the last line, \"Quit: ESC\", just above the labels";
            EXPECT_EQ(0, TextVerticesIn(0, top, static_cast<float>(labels.left), h))
                << "no help beside or below the labels";
            EXPECT_EQ(0, TextVerticesIn(0, h - 4, 640, h + 200)) << "no text below the window's last pixels";
            shownRow4 = TextVerticesIn(0, 50, 300, 64);
        });
    EXPECT_GT(hiddenRow4, 0);
    EXPECT_GT(shownRow4, 0);
    EXPECT_NE(hiddenRow4, shownRow4) << "row 4 keeps its text";
    g_bHelpVisible = false;
    Frame([&] { EXPECT_EQ(0, TextVerticesIn(0, h - 160, 120, h)); });
}

TEST_F(SceneFrame, TheHelpNeverCoversTheObjectsLabelsNorTheStatistics)
{
    scenetest::MakeChainBook(carousel_, media_.File("book.trvx"), {Model("a.x")});
    Start();
    g_bHelpVisible = true;
    struct Case
    {
        int width, height;
        bool onTheBottomEdge; // else above the labels
    };
    for (const Case& c : {Case{640, 480, false}, Case{480, 360, false}, Case{1024, 700, true}})
    {
        ASSERT_EQ(S_OK, platform::ChangeDevice(true, c.width, c.height));
        ASSERT_EQ(static_cast<UINT>(c.width), DXUTGetD3D9BackBufferSurfaceDesc()->Width);
        const RECT help = HelpTextRect();
        const RECT labels = ObjectLabelsRect();
        const bool apart = help.right <= labels.left || help.bottom <= labels.top ||
                           help.left >= labels.right || help.top >= labels.bottom;
        EXPECT_TRUE(apart) << c.width << "x" << c.height << ": help " << help.left << "," << help.top << "-"
                           << help.right << "," << help.bottom << " labels " << labels.left << ","
                           << labels.top;
        EXPECT_GT(help.right, help.left + 200) << "the help was measured";
        EXPECT_GE(help.top, 5 + 4 * 15) << "below the four lines of statistics and the F1 line";
        EXPECT_LE(help.bottom, c.height);
        EXPECT_EQ(c.onTheBottomEdge, help.bottom > labels.top) << c.width << "x" << c.height;
        // What is drawn is where the rectangle says.
        Frame(
            [&]
            {
                EXPECT_GT(TextVerticesIn(static_cast<float>(help.left), static_cast<float>(help.top),
                                         static_cast<float>(help.right), static_cast<float>(help.bottom)),
                          0);
            });
    }
}

TEST_F(SceneFrame, ReloadingTwiceGivesTheSameTablesAndKeepsTheBooksCurrentObject)
{
    const std::vector<std::string> models = {Model("a.x"), Model("b.x"), Model("c.x")};
    scenetest::MakeChainBook(carousel_, media_.File("book.trvx"), models);
    carousel_.MoveRight();
    BookSetSlot(carousel_.m_pBook, 1);
    Start();
    ASSERT_EQ(3, g_nMeshes);
    ASSERT_EQ(1, g_nCurrent);
    std::vector<std::string> first;
    for (int i = 0; i < 3; ++i)
        first.push_back(platform::WideToUtf8(g_ObjectInfo[i].strPath));
    ReloadChain();
    ReloadChain();
    EXPECT_EQ(3, g_nMeshes);
    EXPECT_EQ(1, g_nCurrent);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first[static_cast<std::size_t>(i)], platform::WideToUtf8(g_ObjectInfo[i].strPath));
    EXPECT_EQ(models[1], carousel_.GetPath());
    EXPECT_EQ(models[1], first[1]);
}

TEST_F(SceneFrame, ReloadWithoutADeviceDoesNothing)
{
    scenetest::MakeChainBook(carousel_, media_.File("book.trvx"), {Model("a.x")});
    ReloadChain();
    EXPECT_EQ(0, g_nMeshes);
    EXPECT_EQ(nullptr, g_pSceneEffect);
}

} // namespace
