// Tests of the real program in a real window on the test's virtual X display: started as the
// desktop entry starts it, with a book (its name holding spaces) after the flags, it opens that book
// instead of the default one and names it in the window's title; left alone, it rests; asked to end,
// it ends with status 0, the book written back as it was. The processor time of the resting window is
// printed, not judged: it is a measurement for people, and a loaded machine would make any bound flaky.
#include "tests/support/book_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: X11's headers define short macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using namespace std::chrono_literals;

// The program makes and drops windows as it starts, so a window may go while the tree is walked: an
// error about a window that is gone is no failure of the search. Other errors go to the handler
// there was.
XErrorHandler g_previousErrorHandler = nullptr;
int IgnoreVanishedWindows(Display* display, XErrorEvent* error)
{
    return error->error_code == BadWindow ? 0 : g_previousErrorHandler(display, error);
}

// Whether a window below `window` (itself included) is titled `title`.
bool HasWindowTitled(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name)
    {
        const bool same = title == name;
        XFree(name);
        if (same)
            return true;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = HasWindowTitled(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// The processor time (user and system) the process has used, in clock ticks.
long long ProcessorTicks(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            user = std::stoll(field);
        if (i == 15)
            system = std::stoll(field);
    }
    return user + system;
}

// Waits for the process to end; its exit status, or -1 when it does not end in time.
int WaitForExit(pid_t process, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        if (waitpid(process, &status, WNOHANG) == process)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(50ms);
    }
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
    return -1;
}

TEST(RealWindow, BookOnTheCommandLineOpensInATitledWindowThatRestsAndEndsCleanly)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "the test runs on a virtual X display";
    booktest::TempFolder home;
    const std::string documents = home.File("Documents");
    const std::string book = home.File("My Books/second book.trvx");
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(std::filesystem::path(book).parent_path());
    booktest::WriteDefaultBook(book);
    const booktest::StoredGrid before = booktest::ReadStoredGrid(book);

    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0)
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        // On a real display GTK and GLib leave threads of their own winding down at exit, which
        // LeakSanitizer's exit check trips over; leaks are checked by the in-process viewer tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        execl(VIVERUZI_PROGRAM, "viveruzi", "-width:640", "-height:480", book.c_str(), "-nostats",
              static_cast<char*>(nullptr));
        std::_Exit(127);
    }

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display);
    g_previousErrorHandler = XSetErrorHandler(IgnoreVanishedWindows);
    bool titled = false;
    for (int i = 0; i < 400 && !titled; ++i)
    {
        titled =
            HasWindowTitled(display, DefaultRootWindow(display), "second book.trvx - Tavrin 3D Viveruzi");
        if (!titled)
            std::this_thread::sleep_for(50ms);
    }
    XCloseDisplay(display);
    XSetErrorHandler(g_previousErrorHandler);
    EXPECT_TRUE(titled) << "no window names the book";

    // Let the first frames settle, then measure the still window.
    std::this_thread::sleep_for(1s);
    const long long start = ProcessorTicks(program);
    constexpr int kSeconds = 3;
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    const long long used = ProcessorTicks(program) - start;
    const double percent =
        100.0 * static_cast<double>(used) / static_cast<double>(sysconf(_SC_CLK_TCK)) / kSeconds;
    std::printf("resting window: %.1f %% of one core over %d s\n", percent, kSeconds);
    RecordProperty("resting_cpu_percent_of_one_core", std::to_string(percent));

    // Asked to end as a session ending asks, it closes its window and writes the book back.
    kill(program, SIGTERM);
    EXPECT_EQ(0, WaitForExit(program, 20s));
    EXPECT_FALSE(std::filesystem::exists(documents + "/Harwend/Tavrin 3D Viveruzi/tavrin.trvx"))
        << "the default book was built although a book was given";
    EXPECT_TRUE(std::filesystem::exists(documents + "/Harwend/Tavrin 3D Viveruzi/Lobby/lobbycube.dds"))
        << "the first run did not install the sample collection";
    EXPECT_EQ(before, booktest::ReadStoredGrid(book)) << "the book was not written back as it was";
}

} // namespace
