// Tests of the files the desktop reads from an installed program: the desktop entry and the
// AppStream metainfo pass their validators (skipped where the validator is not installed), the
// metainfo's newest release is the program's version, the manual pages format without warnings,
// and the icon theme holds every size, each drawn at its own size, and a scalable picture.
#include "tests/support/command_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace booktest;

namespace
{
std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct PngHeader
{
    std::uint32_t width = 0, height = 0;
    int colourType = -1; // 6 is RGBA
};

// The size and colour type from a PNG file's signature and IHDR chunk; zeros when it is no PNG.
PngHeader ReadPngHeader(const std::filesystem::path& file)
{
    const std::string bytes = ReadText(file);
    PngHeader header;
    if (bytes.size() < 26 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return header;
    const auto big = [&bytes](std::size_t at)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    header.width = big(16);
    header.height = big(20);
    header.colourType = static_cast<unsigned char>(bytes[25]);
    return header;
}

TEST(DesktopFiles, TheDesktopEntryValidates)
{
    if (!ProgramInstalled("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    const CommandRun run =
        RunCommand("desktop-file-validate " + ShellQuoted(VIVERUZI_DESKTOP_ENTRY) + " 2>&1");
    EXPECT_EQ(0, run.status) << run.output;
    // Hints are printed but do not fail the validator; the entry should have none either.
    EXPECT_EQ("", run.output);
}

TEST(DesktopFiles, TheMetainfoValidatesWithoutTheNetwork)
{
    if (!ProgramInstalled("appstreamcli"))
        GTEST_SKIP() << "appstreamcli is not installed (package appstream)";
    const CommandRun run = RunCommand("appstreamcli validate --no-net --pedantic --no-color " +
                                      ShellQuoted(VIVERUZI_METAINFO) + " 2>&1");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Validation was successful")) << run.output;
}

TEST(DesktopFiles, TheMetainfoNamesTheEntryTheScreenshotAndThisVersionAsItsNewestRelease)
{
    const std::string metainfo = ReadText(VIVERUZI_METAINFO);
    EXPECT_NE(std::string::npos,
              metainfo.find("<launchable type=\"desktop-id\">viveruzi.desktop</launchable>"));
    EXPECT_NE(std::string::npos, metainfo.find("screenshot.png</image>"));
    // Software centres show the first release as the newest: a new version needs its entry.
    const std::size_t release = metainfo.find("<release ");
    ASSERT_NE(std::string::npos, release);
    EXPECT_EQ(release, metainfo.find("<release version=\"" VIVERUZI_VERSION "\""));
}

TEST(DesktopFiles, TheManualPagesFormatWithoutWarnings)
{
    if (!ProgramInstalled("man"))
        GTEST_SKIP() << "man is not installed (package man-db)";
    for (const char* page : {"viveruzi", "trvx", "xinfo"})
    {
        const std::filesystem::path source =
            std::filesystem::path(VIVERUZI_MANUAL_DIR) / (std::string(page) + ".1");
        ASSERT_TRUE(std::filesystem::is_regular_file(source)) << source;
        // Warnings go to standard error, the formatted page to standard output.
        const CommandRun run = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " +
                                          ShellQuoted(source.string()) + " 2>&1 >/dev/null");
        EXPECT_EQ(0, run.status) << page;
        EXPECT_EQ("", run.output) << page;
    }
}

TEST(DesktopFiles, TheIconThemeHoldsEverySizeFrom16To256AndAScalablePicture)
{
    const std::filesystem::path theme = std::filesystem::path(VIVERUZI_ICON_DIR) / "hicolor";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path file = theme / name / "apps" / "viveruzi.png";
        const PngHeader png = ReadPngHeader(file);
        EXPECT_EQ(static_cast<std::uint32_t>(size), png.width) << file;
        EXPECT_EQ(static_cast<std::uint32_t>(size), png.height) << file;
        EXPECT_EQ(6, png.colourType) << file;
    }
    const std::string svg = ReadText(theme / "scalable" / "apps" / "viveruzi.svg");
    EXPECT_EQ(0u, svg.find("<?xml")) << svg;
    EXPECT_NE(std::string::npos, svg.find("viewBox=\"0 0 32 32\"")) << svg;
    EXPECT_NE(std::string::npos, svg.find("</svg>")) << svg;
}
} // namespace
