// Tests of a whole program run as the platform's entry point performs it: the entry function gets
// the module handle and the command line, the framework reads that command line, the last device
// is released only after the entry function returned, and objects left alive then make the status 5.
#include "platform/framework/app_framework.h"
#include "platform/framework/program_run.h"
#include "platform/win32/message_box.h"
#include "platform/win32/win_user.h"

#include "platform/framework/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The entry function and the device callbacks are free functions, so they hand their findings to
// the tests through one global record of this type.
struct Observed
{
    HINSTANCE instance = nullptr;
    std::u16string commandLine;
    int showCommand = -1;
    bool entryReturned = false;
    bool destroyedAfterReturn = false;
    int frames = 0;
    bool keepObject = false;
    int ownStatus = -1; // -1: return the framework's exit code
    // Owned by the test: the reference outlives the program run and has to be released afterwards.
    IDirect3DVertexDeclaration9* kept = nullptr;
};

Observed g_seen;

HRESULT CALLBACK Created(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void*)
{
    if (!g_seen.keepObject)
        return S_OK;
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    // The new reference is deliberately left in the record, so the declaration is still alive when
    // the device gets its last release.
    return device->CreateVertexDeclaration(elements, &g_seen.kept);
}

void CALLBACK Destroyed(void*)
{
    // Copies the flag instead of setting true, so a device destroyed while the entry function
    // still runs is recorded as false.
    g_seen.destroyedAfterReturn = g_seen.entryReturned;
}

void CALLBACK Render(IDirect3DDevice9*, double, float, void*)
{
    ++g_seen.frames;
}

int WINAPI TestEntry(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand)
{
    g_seen.instance = instance;
    g_seen.commandLine = commandLine;
    g_seen.showCommand = showCommand;
    // The callbacks are registered before the device is created, otherwise the creation would go
    // by without calling Created.
    DXUTSetCallbackD3D9DeviceCreated(Created);
    DXUTSetCallbackD3D9DeviceDestroyed(Destroyed);
    DXUTSetCallbackD3D9FrameRender(Render);
    DXUTInit(true, true, nullptr, false);
    DXUTCreateWindow(u"Program Run Test", instance);
    DXUTCreateDevice(true, 320, 240);
    DXUTMainLoop();
    // Set after the main loop, so a release of the device inside the loop would be seen as too
    // early.
    g_seen.entryReturned = true;
    return g_seen.ownStatus >= 0 ? g_seen.ownStatus : DXUTGetExitCode();
}

class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record outlives each fixture, so results of an earlier test must be wiped here.
        g_seen = Observed{};
        platform::SetMessageBoxPresenter(
            [this](const platform::MessageBoxRequest& request)
            {
                boxes_.push_back(request.text);
                return IDOK;
            });
    }
    void TearDown() override
    {
        // The presenter captures this fixture, so it is taken out before the fixture goes away.
        platform::SetMessageBoxPresenter({});
        if (g_seen.kept)
            g_seen.kept->Release();
    }

    int Run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "viveruzi");
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, so they are taken after the insertion,
        // which may move the strings.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return platform::RunProgram(static_cast<int>(arguments.size()), argv.data(), TestEntry);
    }

    std::vector<std::u16string> boxes_;
};

TEST_F(ProgramRun, EntryGetsTheModuleAndCommandLineAndTheLastReleaseFollowsItsReturn)
{
    EXPECT_EQ(0, Run({"-quitafterframe:3", "/nostats", "two words"}));
    EXPECT_EQ(GetModuleHandleW(nullptr), g_seen.instance);
    // The program name that Run puts first is not part of this line, and the argument with a space
    // comes back in quotes.
    EXPECT_EQ(std::u16string(u"-quitafterframe:3 /nostats \"two words\""), g_seen.commandLine);
    EXPECT_EQ(SW_SHOWDEFAULT, g_seen.showCommand);
    EXPECT_EQ(3, g_seen.frames) << "the framework did not read the command line";
    EXPECT_TRUE(g_seen.destroyedAfterReturn);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ProgramRun, EveryArgumentComesBackAsOneWordOfTheCommandLine)
{
    // The path begins with a slash like an option and holds both a space and quotes, yet has to
    // come back as one operand.
    const std::vector<std::string> arguments = {"-nostats", "/home/a b/My \"Book\".trvx", "-quitafterframe:1",
                                                "plain"};
    EXPECT_EQ(0, Run(arguments));
    const std::vector<std::u16string> operands = platform::CommandLineOperands(g_seen.commandLine);
    EXPECT_EQ((std::vector<std::u16string>{u"/home/a b/My \"Book\".trvx", u"plain"}), operands);
}

TEST_F(ProgramRun, ObjectsAliveAtTheLastReleaseMakeTheStatusFiveUnlessTheProgramChoseItsOwn)
{
    g_seen.keepObject = true;
    EXPECT_EQ(5, Run({"-quitafterframe:1"}));
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_TRUE(g_seen.destroyedAfterReturn);
    // Released before the record is reset, because the reset would lose the pointer; the object of
    // the second run is left to TearDown.
    g_seen.kept->Release();

    g_seen = Observed{};
    g_seen.keepObject = true;
    g_seen.ownStatus = 42;
    EXPECT_EQ(42, Run({"-quitafterframe:1"}));
}

} // namespace
