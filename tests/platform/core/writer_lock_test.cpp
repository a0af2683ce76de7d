// Tests of the one-writer lock: it is taken once (a second lock of the file, in this process or
// another, finds it held), released by Release and by the end of its holder however it ends (kill
// -9 included), never taken on what is not a regular file, and it leaves the file's bytes and
// other processes' byte-range locks of the file alone.
#include "platform/core/writer_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class WriterLockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("writer_lock_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        file_ = (folder_ / "book").string();
        std::ofstream(file_) << "some bytes";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
    std::string file_;
};

// A child that takes the lock of `path`, says whether it got it through a pipe, and waits to die.
pid_t ChildHoldingTheLock(const std::string& path, bool& taken)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0)
    {
        platform::WriterLock lock;
        const char state = lock.Take(path) == platform::WriterLockState::Taken ? 'y' : 'n';
        if (::write(ready[1], &state, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char state = 'n';
    taken = child > 0 && ::read(ready[0], &state, 1) == 1 && state == 'y';
    ::close(ready[0]);
    return child;
}

} // namespace

TEST_F(WriterLockTest, IsTakenOnceAndReleasedByReleaseAndByItsEnd)
{
    platform::WriterLock first;
    ASSERT_EQ(platform::WriterLockState::Taken, first.Take(file_));
    EXPECT_TRUE(first.Held());
    {
        platform::WriterLock second;
        EXPECT_EQ(platform::WriterLockState::HeldElsewhere, second.Take(file_));
        EXPECT_FALSE(second.Held());
    }
    first.Release();
    EXPECT_FALSE(first.Held());
    {
        platform::WriterLock second;
        EXPECT_EQ(platform::WriterLockState::Taken, second.Take(file_));
    }
    platform::WriterLock third;
    EXPECT_EQ(platform::WriterLockState::Taken, third.Take(file_)) << "the destructor released it";
}

TEST_F(WriterLockTest, AHolderKilledWithKillNineHoldsNothing)
{
    bool taken = false;
    const pid_t child = ChildHoldingTheLock(file_, taken);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(taken);
    platform::WriterLock lock;
    EXPECT_EQ(platform::WriterLockState::HeldElsewhere, lock.Take(file_));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_EQ(platform::WriterLockState::Taken, lock.Take(file_));
}

TEST_F(WriterLockTest, IsUnavailableForAnythingButARegularFile)
{
    const std::string fifo = (folder_ / "fifo").string();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    for (const std::string& path : {(folder_ / "missing").string(), folder_.string(), fifo})
    {
        SCOPED_TRACE(path);
        platform::WriterLock lock;
        EXPECT_EQ(platform::WriterLockState::Unavailable, lock.Take(path));
        EXPECT_FALSE(lock.Held());
    }
}

// SQLite's own locks are fcntl byte-range locks, which another process takes while this one holds
// the writer lock (a reader of the book in another window, say); the lock changes no byte either.
TEST_F(WriterLockTest, LeavesTheBytesAndOtherProcessesByteRangeLocksAlone)
{
    platform::WriterLock lock;
    ASSERT_EQ(platform::WriterLockState::Taken, lock.Take(file_));
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int fd = ::open(file_.c_str(), O_RDWR | O_CLOEXEC);
        struct flock range
        {
        };
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &range) == 0 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the byte-range lock was refused";
    lock.Release();
    std::ifstream in(file_);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("some bytes", bytes);
}
