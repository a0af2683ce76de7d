// Tests of the xinfo tool as scripts use it: the one-line summary of each file, the detailed
// report, and the error line and exit status for a file that cannot be loaded.
#include "tests/support/model_fixtures.h"
#include "tests/support/xfile_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The status stays -1 when the tool could not be started or did not exit normally, so it cannot
// pass for a real exit status.
struct ToolRun
{
    std::string output;
    int status = -1;
};

// Only standard output is kept, so the error lines the tests look for must be printed there.
// Arguments go to the shell unquoted, so paths must not contain spaces or other characters special
// to it.
ToolRun RunXinfo(const std::string& arguments)
{
    ToolRun run;
    FILE* pipe =
        popen(("timeout 60 " + std::string(XINFO_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    // Reading to the end before pclose keeps a tool with long output from blocking on a full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be extracted; timeout
    // passes the tool's own code on, or gives 124 when the time is up.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Xinfo, SummaryPrintsOneExactLinePerFile)
{
    const ToolRun run =
        RunXinfo("--summary " + test::DataPath("test_cube_text.x") + " " +
                 test::DataPath("test_cube_binary.x") + " " + test::DataPath("test_cube_compressed.x"));
    // A cube has 6 faces of 2 triangles and 4 vertices each, which gives 12 and 24. The box lists
    // the smallest x, y, z and then the largest. All three encodings must give the same line.
    const std::string line = "triangles=12 vertices=24 materials=1 bbox=-1,-1,-1,1,1,1\n";
    EXPECT_EQ(run.output, line + line + line);
    EXPECT_EQ(run.status, 0);
}

TEST(Xinfo, ReadsEveryModelFormatWithTheSameSummaryLine)
{
    const auto folder = test::FreshFolder("xinfo");
    test::WriteFile(folder / "box.glb", test::BoxGlb());
    test::WriteFile(folder / "two.obj", test::TwoMaterialObj("two.mtl"));
    // The OBJ file refers to its material library by this name, so the library is written beside
    // it.
    test::WriteFile(folder / "two.mtl", test::TwoMaterialMtl());
    const ToolRun summary =
        RunXinfo("--summary " + (folder / "box.glb").string() + " " + (folder / "two.obj").string());
    EXPECT_EQ(summary.output, "triangles=12 vertices=24 materials=1 bbox=0,0,-3,2,1,0\n"
                              "triangles=6 vertices=10 materials=2 bbox=0,0,0,4,2,0\n");
    EXPECT_EQ(summary.status, 0);
    const ToolRun report = RunXinfo((folder / "two.obj").string());
    EXPECT_NE(report.output.find("encoding: OBJ"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find("texture: \"wood.png\""), std::string::npos) << report.output;
    const std::string png = test::SmallPng();
    test::WriteFile(folder / "inside.glb", test::BoxGlb(png));
    const ToolRun inside = RunXinfo((folder / "inside.glb").string());
    // The expected byte count is taken from the picture that was embedded, so it follows the
    // fixture if that changes.
    EXPECT_NE(inside.output.find("texture: embedded in the model, image/png, " + std::to_string(png.size()) +
                                 " bytes\n"),
              std::string::npos)
        << inside.output;
    std::filesystem::remove_all(folder);
}

TEST(Xinfo, ReportNamesEncodingSubsetsAndSphere)
{
    const ToolRun run = RunXinfo(test::DataPath("test_cube_compressed.x"));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("encoding: compressed binary"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("vertices: 24"), std::string::npos);
    EXPECT_NE(run.output.find("subset 0: 12 triangles"), std::string::npos);
    EXPECT_NE(run.output.find("diffuse 0.639216 0.639216 0.639216 1"), std::string::npos);
    // The corners of a cube from -1 to 1 lie at the square root of 3 from its centre, about
    // 1.73205.
    EXPECT_NE(run.output.find("radius 1.73205"), std::string::npos);
}

TEST(Xinfo, FailingFilePrintsItsReasonAndExitsNonZero)
{
    const ToolRun run =
        RunXinfo("--summary " + test::DataPath("test_cube_text.x") + " " + test::DataPath("no_such_file.x"));
    // rfind with position 0 can match only at the start, so the good file's summary has to come
    // first.
    EXPECT_EQ(run.output.rfind("triangles=12", 0), 0u) << run.output;
    // The leading newline requires the error to start a line of its own after the summary.
    EXPECT_NE(run.output.find("\nerror: cannot open "), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 1);
}

TEST(Xinfo, NamedPipeIsRefusedAtOnceAndTheNextFileStillPrinted)
{
    // Blocking in open() would leave `timeout` to end the tool, with another status and no line.
    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("xinfo_fifo_" + std::to_string(::getpid()) + ".x"))
            .string();
    // mkfifo fails on an existing name; the process id in the path keeps runs at the same time
    // apart.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ToolRun run = RunXinfo("--summary " + fifo + " " + test::DataPath("test_cube_text.x"));
    std::filesystem::remove(fifo);
    // The bad file comes first here, so the summary after its error line shows that the tool went
    // on. The status is still 1 although the last file loaded.
    EXPECT_EQ(
        run.output.rfind("error: '" + fifo + "' is a named pipe (FIFO), not a regular file\ntriangles=12", 0),
        0u)
        << run.output;
    EXPECT_EQ(run.status, 1);
}

} // namespace
