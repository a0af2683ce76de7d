// Tests that the program's rooms use each other in one direction only: every include of a project
// header names a header of the including file's own room or of a room the table below lets it use.
// A failure names the file, the line and the header, so a wrong include is found at once; the
// checker itself is tested on a small tree with one include of each kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Each room and the rooms it may include from, lowest first. A room not listed may use nothing of
// the project; a folder inside a room belongs to it.
const std::map<std::string, std::set<std::string>>& AllowedRooms()
{
    static const std::set<std::string> platform = {
        "platform/core", "platform/graphics", "platform/win32",  "platform/ui",     "platform/framework",
        "platform/mesh", "platform/xfile",    "platform/models", "platform/loading"};
    auto with = [](std::set<std::string> rooms, std::initializer_list<const char*> more)
    {
        rooms.insert(more.begin(), more.end());
        return rooms;
    };
    static const std::map<std::string, std::set<std::string>> rooms = {
        {"platform/core", {}},
        {"platform/graphics", {"platform/core"}},
        {"platform/win32", {"platform/core"}},
        {"platform/ui", {"platform/win32", "platform/graphics", "platform/core"}},
        {"platform/framework", {"platform/ui", "platform/win32", "platform/graphics", "platform/core"}},
        {"platform/mesh", {"platform/core"}},
        {"platform/xfile", {"platform/mesh", "platform/core"}},
        {"platform/models", {"platform/mesh", "platform/core"}},
        {"platform/loading",
         {"platform/xfile", "platform/models", "platform/mesh", "platform/graphics", "platform/core"}},
        {"book", {"platform/core"}},
        {"scene", with(platform, {"book"})},
        {"input", with(platform, {"book", "scene"})},
        {"app", with(platform, {"book", "scene", "input"})},
        {"tools", with(platform, {"book"})},
    };
    return rooms;
}

// Includes against the table that are meant: the two files of input/ that are built into the
// scene's layer (the arcball each object carries and the update of the panel's statics).
bool IsAllowedException(const std::string& room, const std::string& header)
{
    static const std::set<std::pair<std::string, std::string>> exceptions = {
        {"scene", "input/arcball.h"},
        {"scene", "input/object_statics.h"},
    };
    return exceptions.contains({room, header});
}

// The room a project path lies in ("platform/framework/entry/x.cpp" -> "platform/framework"),
// or empty for a path outside every room.
std::string RoomOf(const std::string& path)
{
    std::string best;
    for (const auto& [room, _] : AllowedRooms())
        if (path.starts_with(room + "/") && room.size() > best.size())
            best = room;
    return best;
}

struct Violation
{
    std::string file;
    int line = 0;
    std::string header;
};

// Every include in the sources under `top` of a project header against the table.
std::vector<Violation> FindViolations(const fs::path& top)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Violation> found;
    for (const auto& [room, allowed] : AllowedRooms())
    {
        const fs::path folder = top / room;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
        {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const std::string file = fs::relative(entry.path(), top).generic_string();
            if (RoomOf(file) != room)
                continue; // a room inside this one checks its own files
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line)
            {
                std::smatch match;
                if (!std::regex_search(text, match, include))
                    continue;
                const std::string header = match[1];
                const std::string target = RoomOf(header);
                if (header.find('/') == std::string::npos)
                    continue; // beside the file: its own room
                if (target == room || allowed.contains(target) || IsAllowedException(room, header))
                    continue;
                found.push_back({file, line, header});
            }
        }
    }
    return found;
}

std::string Describe(const std::vector<Violation>& violations)
{
    std::string text;
    for (const Violation& v : violations)
        text += v.file + ":" + std::to_string(v.line) + " includes " + v.header + " against the direction\n";
    return text;
}

TEST(IncludeDirection, EveryRoomIncludesOnlyItselfAndTheRoomsBelowIt)
{
    const std::vector<Violation> violations = FindViolations(VIVERUZI_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << Describe(violations);
}

TEST(IncludeDirection, AnIncludeUpwardsOrAcrossIsFoundAndTheAllowedOnesAreNot)
{
    const fs::path top = fs::temp_directory_path() / ("include-direction-" + std::to_string(getpid()));
    fs::remove_all(top);
    auto write = [&](const std::string& path, const std::string& text)
    {
        fs::create_directories((top / path).parent_path());
        std::ofstream(top / path) << text;
    };
    write("platform/models/obj_reader.cpp", "#include \"platform/xfile/xmesh.h\"\n"  // across: found
                                            "#include \"platform/mesh/mesh.h\"\n");  // below: fine
    write("scene/chain_state.h", "#pragma once\n#include \"input/arcball.h\"\n"      // the exception
                                 "  #  include \"app/app_globals.h\"\n");            // upwards: found
    write("book/carousel.cpp", "#include \"book/carousel.h\"\n#include <string>\n"); // own room
    write("platform/framework/entry/program_entry.cpp", "#include \"platform/framework/app_framework.h\"\n"
                                                        "#include \"scene/chain_state.h\"\n"); // found

    std::vector<Violation> violations = FindViolations(top);
    fs::remove_all(top);
    std::sort(violations.begin(), violations.end(),
              [](const Violation& a, const Violation& b) { return a.file < b.file; });
    ASSERT_EQ(3u, violations.size()) << Describe(violations);
    EXPECT_EQ("platform/framework/entry/program_entry.cpp", violations[0].file);
    EXPECT_EQ("scene/chain_state.h", violations[0].header);
    EXPECT_EQ("platform/models/obj_reader.cpp", violations[1].file);
    EXPECT_EQ(1, violations[1].line);
    EXPECT_EQ("scene/chain_state.h", violations[2].file);
    EXPECT_EQ(3, violations[2].line);
    EXPECT_EQ("app/app_globals.h", violations[2].header);
}

} // namespace
