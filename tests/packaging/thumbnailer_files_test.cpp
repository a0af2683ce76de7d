// Tests of the thumbnailer and the MIME types as `cmake --install` puts them in a fresh prefix:
// the .thumbnailer entry names the program, its Exec line and every type the program reads; the
// shared MIME database built from the installed entry (beside the desktop's own) gives each sample
// its type and leaves a .x file without the model header alone; and the Exec line, run as the
// desktop runs it, makes the thumbnail with the installed program and its installed data.
#include "tests/support/book_test_support.h"
#include "tests/support/command_run.h"

#include <gtest/gtest.h>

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

// The value of `key` in the entry's text; empty when it has none.
std::string EntryValue(const std::string& entry, const std::string& key)
{
    const std::size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = at + key.size() + 2;
    return entry.substr(start, entry.find('\n', start) - start);
}

class InstalledThumbnailer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        prefix_ = new TempFolder();
        const CommandRun run = RunCommand("cmake --install " + ShellQuoted(VIVERUZI_BUILD_DIR) +
                                          " --prefix " + ShellQuoted(prefix_->path().string()) + " 2>&1");
        installed_ = run.status == 0;
        installOutput_ = run.output;
    }
    static void TearDownTestSuite()
    {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << installOutput_; }

    static std::filesystem::path Installed(const std::string& relative) { return prefix_->path() / relative; }

    // The MIME type the desktop's database, with the installed entry added, gives `file`.
    static std::string ContentType(const std::string& file)
    {
        const std::filesystem::path share = prefix_->path() / "mime-test/share";
        if (!std::filesystem::exists(share / "mime/mime.cache"))
        {
            std::filesystem::create_directories(share / "mime/packages");
            std::filesystem::copy_file("/usr/share/mime/packages/freedesktop.org.xml",
                                       share / "mime/packages/freedesktop.org.xml");
            std::filesystem::copy_file(Installed("share/mime/packages/viveruzi.xml"),
                                       share / "mime/packages/viveruzi.xml");
            const CommandRun update =
                RunCommand("update-mime-database " + ShellQuoted((share / "mime").string()) + " 2>&1");
            EXPECT_EQ(0, update.status) << update.output;
        }
        const CommandRun run = RunCommand(
            "XDG_DATA_DIRS=" + ShellQuoted(share.string()) + " XDG_DATA_HOME=" + ShellQuoted(share.string()) +
            " gio info -a standard::content-type " + ShellQuoted(file) + " 2>&1");
        const std::string lead = "standard::content-type: ";
        const std::size_t at = run.output.find(lead);
        return at == std::string::npos
                   ? run.output
                   : run.output.substr(at + lead.size(), run.output.find('\n', at) - at - lead.size());
    }

    static TempFolder* prefix_;
    static bool installed_;
    static std::string installOutput_;
};

TempFolder* InstalledThumbnailer::prefix_ = nullptr;
bool InstalledThumbnailer::installed_ = false;
std::string InstalledThumbnailer::installOutput_;

constexpr const char* kProgramTypes[] = {"model/x-directx", "model/gltf+json", "model/gltf-binary",
                                         "model/obj", "application/x-tavrin-viveruzi-book"};

TEST_F(InstalledThumbnailer, EntryNamesTheProgramItsSizeInputAndOutputAndEveryType)
{
    const std::string entry = ReadText(Installed("share/thumbnailers/viveruzi.thumbnailer"));
    EXPECT_EQ(0u, entry.find("[Thumbnailer Entry]\n")) << entry;
    EXPECT_EQ("viveruzi", EntryValue(entry, "TryExec"));
    EXPECT_EQ("viveruzi --thumbnail %s %i %o", EntryValue(entry, "Exec"));
    const std::string types = EntryValue(entry, "MimeType");
    for (const char* type : kProgramTypes)
        EXPECT_NE(std::string::npos, (";" + types).find(";" + std::string(type) + ";"))
            << type << " in " << types;
}

TEST_F(InstalledThumbnailer, DatabaseGivesEachFileItsTypeAndLeavesOtherXFilesAlone)
{
    if (!ProgramInstalled("update-mime-database") || !ProgramInstalled("gio"))
        GTEST_SKIP() << "update-mime-database or gio is not installed (shared-mime-info, libglib2.0-bin)";
    const TempFolder files;
    struct TypedFile
    {
        const char* name;
        const char* bytes;
        const char* type;
    };
    const TypedFile cases[] = {
        {"text.x", "xof 0303txt 0032\nMesh {}\n", "model/x-directx"},
        {"binary.x", "xof 0303bin 0032\x01\x02", "model/x-directx"},
        {"compressed.x", "xof 0303bzip0032\x01\x02", "model/x-directx"},
        {"rpc.x", "program P { version V { int F(void) = 1; } = 1; } = 0x20000001;\n", "text/plain"},
        {"model.gltf", "{\"asset\": {\"version\": \"2.0\"}}\n", "model/gltf+json"},
        {"model.glb", "glTF\x02", "model/gltf-binary"},
        {"model.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "model/obj"},
    };
    for (const TypedFile& typed : cases)
    {
        WriteBytes(files.File(typed.name), typed.bytes);
        EXPECT_EQ(typed.type, ContentType(files.File(typed.name))) << typed.name;
    }
    WriteDefaultBook(files.File("book.trvx"));
    EXPECT_EQ("application/x-tavrin-viveruzi-book", ContentType(files.File("book.trvx")));
}

TEST_F(InstalledThumbnailer, ExecLineMakesTheThumbnailWithTheInstalledProgram)
{
    const TempFolder home;
    const TempFolder outputs;
    const std::string model = Installed("share/viveruzi/media/Misc/teapot.x").string();
    const std::string output = outputs.File("teapot.png");
    // As the desktop runs it: the program found on PATH, %s %i %o replaced.
    const CommandRun run =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + ShellQuoted(home.path().string()) + " PATH=" +
                   ShellQuoted(Installed("bin").string()) + ":/usr/bin:/bin viveruzi --thumbnail 64 " +
                   ShellQuoted(model) + " " + ShellQuoted(output) + " 2>&1");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

} // namespace
