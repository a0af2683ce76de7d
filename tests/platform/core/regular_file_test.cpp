// Tests of the regular-file open: a regular file opens with its size, and everything else that
// can sit at a path (a named pipe without a writer, a folder, a socket, a character device,
// nothing) is refused at once with a reason naming what is there. A named pipe that blocked the
// open would hang the test, which ctest's timeout then reports.
#include "platform/core/regular_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// Most tests here make a scratch folder, put one kind of entry in it and hand its path to
// OpenRegularFile and CheckRegularFile, then look at the result and at the reason text. The
// fixture creates that folder before the test and deletes it with its contents afterwards, and it
// keeps the descriptor of a socket that a test may bind. The parameterised class below adds
// nothing but the table of refused kinds, so one test body serves them all.
class RegularFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test's name ends in a slash and its case name, and the slash would act
        // as a folder separator here.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test programs running side by side apart. Cutting the name to 24
        // characters helps the socket's path to fit its address, but gives the refusal cases one
        // shared name, "AnythingButARegularFileI", so within one process each relies on TearDown
        // having removed the folder before it.
        folder_ = std::filesystem::temp_directory_path() /
                  ("regular_file_test_" + std::to_string(::getpid()) + "_" + name.substr(0, 24));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        if (socket_ >= 0)
            ::close(socket_);
        std::filesystem::remove_all(folder_);
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    // A listening socket bound at `path`.
    void BindSocket(const std::string& path)
    {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, because copy adds no terminator: one zero byte of the cleared address
        // must remain after the path.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(0, ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    }

    std::filesystem::path folder_;
    int socket_ = -1;
};

TEST_F(RegularFileTest, RegularFileOpensWithItsSize)
{
    const std::string path = Path("model.x");
    // The stream is a temporary, so it is closed and the 16 characters are written out by the end
    // of this statement, before the file is opened again.
    std::ofstream(path) << "xof 0303txt 0032";
    platform::RegularFile file;
    std::string reason;
    ASSERT_TRUE(platform::OpenRegularFile(path, file, reason)) << reason;
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(16u, file.Size());
    char bytes[4] = {};
    EXPECT_EQ(4, ::read(file.Descriptor(), bytes, 4));
    std::uint64_t size = 0;
    EXPECT_TRUE(platform::CheckRegularFile(path, reason, &size));
    EXPECT_EQ(16u, size);
}

struct Refusal
{
    const char* what;     // what the test puts at the path
    const char* expected; // what the reason must say
};

class RegularFileRefusalTest : public RegularFileTest, public testing::WithParamInterface<Refusal>
{
};

TEST_P(RegularFileRefusalTest, AnythingButARegularFileIsRefusedAtOnceWithItsKind)
{
    const std::string what = GetParam().what;
    std::string path = Path("entry");
    // "nothing" matches no branch, so the path stays without an entry.
    if (what == "fifo")
        ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    else if (what == "folder")
        std::filesystem::create_directory(path);
    else if (what == "socket")
        BindSocket(path);
    else if (what == "device")
        path = "/dev/zero";
    platform::RegularFile file;
    std::string reason;
    // Starts as true so that, for an entry that exists, the call has to write false itself.
    bool missing = true;
    EXPECT_FALSE(platform::OpenRegularFile(path, file, reason, &missing));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(what == "nothing", missing);
    EXPECT_NE(std::string::npos, reason.find(GetParam().expected)) << reason;
    EXPECT_NE(std::string::npos, reason.find(path)) << reason;
    EXPECT_FALSE(platform::CheckRegularFile(path, reason));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileRefusalTest,
                         testing::Values(Refusal{"fifo", "is a named pipe (FIFO), not a regular file"},
                                         Refusal{"folder", "is a folder, not a regular file"},
                                         Refusal{"socket", "is a socket, not a regular file"},
                                         Refusal{"device", "is a character device, not a regular file"},
                                         Refusal{"nothing", "No such file or directory"}),
                         [](const testing::TestParamInfo<Refusal>& kind)
                         { return std::string(kind.param.what); });

TEST_F(RegularFileTest, FileWithoutReadPermissionGivesTheSystemsReason)
{
    // Root passes permission checks, so the open would succeed and the test would mean nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = Path("locked.x");
    std::ofstream(path) << "x";
    ::chmod(path.c_str(), 0);
    platform::RegularFile file;
    std::string reason;
    bool missing = true;
    EXPECT_FALSE(platform::OpenRegularFile(path, file, reason, &missing));
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string::npos, reason.find("Permission denied")) << reason;
}

} // namespace
