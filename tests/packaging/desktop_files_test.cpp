// Tests of the files the desktop reads from an installed program: the desktop entry and the
// AppStream metainfo pass their validators (skipped where the validator is not installed), the
// metainfo's newest release is the program's version, the manual pages format without warnings,
// and the icon theme holds every size, each drawn at its own size, and a scalable picture. And
// the package's papers: the changelog has an entry for each release of the metainfo, and the
// copyright file gives the text of every licence it names.
#include "tests/support/command_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

struct Release
{
    std::string version, date; // the date as the metainfo gives it, YYYY-MM-DD
};

// The metainfo's releases in their order, the newest first.
std::vector<Release> ReadReleases(const std::string& metainfo)
{
    const auto attribute = [](const std::string& tag, const std::string& name)
    {
        const std::string key = name + "=\"";
        const std::size_t start = tag.find(key);
        if (start == std::string::npos)
            return std::string();
        const std::size_t value = start + key.size();
        return tag.substr(value, tag.find('"', value) - value);
    };
    std::vector<Release> releases;
    for (std::size_t at = metainfo.find("<release "); at != std::string::npos;
         at = metainfo.find("<release ", at + 1))
    {
        const std::string tag = metainfo.substr(at, metainfo.find('>', at) - at);
        releases.push_back({attribute(tag, "version"), attribute(tag, "date")});
    }
    return releases;
}

// A YYYY-MM-DD date as a Debian changelog's trailer gives it (RFC 2822, at midnight UTC), worked
// out with the standard library's calendar rather than the way the build does it.
std::string ChangelogDate(const std::string& isoDate)
{
    int year = 0;
    unsigned month = 0, day = 0;
    if (std::sscanf(isoDate.c_str(), "%d-%u-%u", &year, &month, &day) != 3 || month < 1 || month > 12)
        return "not a date: " + isoDate;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
    const std::chrono::weekday weekday{std::chrono::sys_days{date}};
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(weekdays[weekday.c_encoding()]) + ", " + std::to_string(day) + " " +
           months[month - 1] + " " + std::to_string(year) + " 00:00:00 +0000";
}

// The paragraphs of a copyright-format file, each a map from field name to value; the lines of a
// field that goes on over several lines are joined with line breaks, without their indentation.
std::vector<std::map<std::string, std::string>> ReadParagraphs(const std::string& text)
{
    std::vector<std::map<std::string, std::string>> paragraphs(1);
    std::string field;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty())
        {
            if (!paragraphs.back().empty())
                paragraphs.emplace_back();
        }
        else if (line[0] == ' ' || line[0] == '\t')
            paragraphs.back()[field] += "\n" + line.substr(line.find_first_not_of(" \t"));
        else
        {
            const std::size_t colon = line.find(':');
            field = line.substr(0, colon);
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            paragraphs.back()[field] = value == std::string::npos ? "" : line.substr(value);
        }
    }
    if (paragraphs.back().empty())
        paragraphs.pop_back();
    return paragraphs;
}

// The licence names of a License field's first line: "Expat and Zlib", "public-domain or Expat".
std::vector<std::string> LicenceNames(const std::string& field)
{
    std::vector<std::string> names;
    std::istringstream words(field.substr(0, field.find('\n')));
    for (std::string word; words >> word;)
        if (word != "and" && word != "or")
            names.push_back(word);
    return names;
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

// The value of `key` in the desktop entry's main group, empty when it has none.
std::string DesktopEntryValue(const std::string& key)
{
    std::istringstream lines(ReadText(VIVERUZI_DESKTOP_ENTRY));
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return std::string();
}

TEST(DesktopFiles, TheDesktopEntryOffersTheProgramForBooksAndEveryModelTypeWithSeveralFiles)
{
    std::vector<std::string> types;
    std::istringstream list(DesktopEntryValue("MimeType"));
    for (std::string type; std::getline(list, type, ';');)
        types.push_back(type);
    EXPECT_EQ((std::vector<std::string>{"application/x-tavrin-viveruzi-book", "model/gltf+json",
                                        "model/gltf-binary", "model/obj", "model/x-directx"}),
              types);
    // Several models chosen together open as one unsaved book.
    EXPECT_EQ("viveruzi %F", DesktopEntryValue("Exec"));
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

TEST(DesktopFiles, TheChangelogHasAnEntryForEachReleaseOfTheMetainfoWithItsVersionAndDate)
{
    if (!ProgramInstalled("dpkg-parsechangelog"))
        GTEST_SKIP() << "dpkg-parsechangelog is not installed (package dpkg-dev)";
    const std::vector<Release> releases = ReadReleases(ReadText(VIVERUZI_METAINFO));
    ASSERT_FALSE(releases.empty());
    std::string expected;
    for (const Release& release : releases)
        expected += "Version: " + release.version + "\nDate: " + ChangelogDate(release.date) + "\n";

    // Warnings on the changelog's syntax go to standard error, the parsed entries to standard output.
    const std::string parse =
        "dpkg-parsechangelog --all --format rfc822 -l " + ShellQuoted(VIVERUZI_CHANGELOG);
    const CommandRun warnings = RunCommand(parse + " 2>&1 >/dev/null");
    EXPECT_EQ(0, warnings.status);
    EXPECT_EQ("", warnings.output);
    const CommandRun entries = RunCommand(parse + " 2>/dev/null");
    std::string seen;
    std::istringstream lines(entries.output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Version: ") || line.starts_with("Date: "))
            seen += line + "\n";
    EXPECT_EQ(expected, seen);

    // Lintian holds the changes to 80 columns; the trailers name the maintainer, whatever length.
    std::istringstream changelog(ReadText(VIVERUZI_CHANGELOG));
    for (std::string line; std::getline(changelog, line);)
    {
        if (line.starts_with(" -- "))
            continue;
        EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST(DesktopFiles, TheCopyrightFileGivesTheTextOfEveryLicenceItsFilesNameAndTheProjectIsMit)
{
    const std::string copyright = ReadText(VIVERUZI_COPYRIGHT);
    EXPECT_EQ(std::string::npos, copyright.find("@VIVERUZI_")) << "the build left a name unfilled";
    const auto paragraphs = ReadParagraphs(copyright);
    ASSERT_GE(paragraphs.size(), 3u);
    EXPECT_EQ("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
              paragraphs[0].at("Format"));
    // The first files paragraph is the project's own, covering all that the later ones do not.
    ASSERT_TRUE(paragraphs[1].contains("Files"));
    EXPECT_EQ("*", paragraphs[1].at("Files"));
    EXPECT_EQ("2027 Harwend", paragraphs[1].at("Copyright"));
    EXPECT_EQ("Expat", paragraphs[1].at("License"));

    std::map<std::string, bool> licenceTexts; // name -> named by a files paragraph
    for (const auto& paragraph : paragraphs)
    {
        if (paragraph.contains("Files") || !paragraph.contains("License"))
            continue;
        const std::string& licence = paragraph.at("License");
        const std::size_t textStart = licence.find('\n');
        EXPECT_NE(std::string::npos, textStart) << licence << " has no text";
        licenceTexts[licence.substr(0, textStart)] = false;
    }
    for (const auto& paragraph : paragraphs)
    {
        if (!paragraph.contains("Files"))
            continue;
        const std::string& files = paragraph.at("Files");
        EXPECT_TRUE(paragraph.contains("Copyright")) << files;
        ASSERT_TRUE(paragraph.contains("License")) << files;
        for (const std::string& name : LicenceNames(paragraph.at("License")))
        {
            EXPECT_TRUE(licenceTexts.contains(name)) << files << ": no text of " << name;
            licenceTexts[name] = true;
        }
    }
    for (const auto& [name, named] : licenceTexts)
        EXPECT_TRUE(named) << "the text of " << name << " is given for no files";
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
