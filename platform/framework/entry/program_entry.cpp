// This file contains the platform's entry point: main() answers "--help" and "--version" without
// opening a window, and otherwise runs the program's wWinMain with its module handle and shuts the
// framework down afterwards (platform::RunProgram), so the last device is released after wWinMain
// returned. It is linked into the program alone, so that tests keep their own main().
#include "platform/framework/app_framework.h"
#include "platform/framework/program_run.h"

#include "platform/core/standard_options.h"

#include <optional>
#include <string_view>

namespace
{
constexpr std::string_view kUsage =
    "usage: viveruzi [FLAGS] [FILE]\n"
    "       viveruzi [FLAGS] MODEL...\n"
    "       viveruzi --render FILE OUT.png [-width:W -height:H]\n"
    "       viveruzi --thumbnail SIZE FILE OUT.png\n"
    "Shows the carousel book FILE (.trvx), or without one the default book in the program's folder\n"
    "under the documents folder; the first start copies the sample collection there and builds the\n"
    "default book. Model files and folders (MODEL: .x, .gltf, .glb, .obj, or a folder of them) open\n"
    "together as an unsaved book, a chain per folder; Save As keeps it as a book. --render draws a\n"
    "model, or a book's current object, into OUT.png without a window (800x600 unless -width and\n"
    "-height say otherwise); --thumbnail draws a square of SIZE pixels, a book as a grid of its\n"
    "first chains. Their statuses are in viveruzi(1).\n"
    "\n"
    "Flags (a flag starts with '-' or '/', its value follows ':'):\n"
    "  -windowed, -fullscreen        start in a window or on the whole screen\n"
    "  -width:N, -height:N           size of the window's drawing area in pixels\n"
    "  -startx:N, -starty:N          position of the window\n"
    "  -adapter:N                    the graphics adapter (only 0 exists)\n"
    "  -forcehal, -forceref          the hardware device, or Mesa's software renderer\n"
    "  -forcevsync:0|1               wait for the display's refresh, or not\n"
    "  -constantframetime[:SECONDS]  advance time by a fixed step each frame (1/30 s by default)\n"
    "  -quitafterframe:N             close after N frames\n"
    "  -noerrormsgboxes              report failures by the exit status only\n"
    "  -nostats                      hide the frame statistics\n"
    "  --help, --version             print this text or the version, and exit\n"
    "\n"
    "Set VIVERUZI_DEBUG=1 to see the diagnostic output on standard error.\n";
} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = platform::AnswerHelpOrVersion(argc, argv, "viveruzi", kUsage))
        return *status;
    return platform::RunProgram(argc, argv, wWinMain);
}
