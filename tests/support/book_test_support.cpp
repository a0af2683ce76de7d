// This file contains the shared book test fixtures. Failures inside them are reported as test
// failures (ADD_FAILURE / ASSERT), never as crashes; temporary folders are removed even then.
#include "tests/support/book_test_support.h"

#include "book/carousel.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace booktest
{
// Gives tests temporary folders, environment values, direct access to book files, and child
// processes that use a book at the same time. The SQL helpers open their own SQLite connection, so
// they see what is in the file and not what a CCarousel holds in memory. The children either die
// in mid-write, hold a lock until killed, or obey one-letter commands over a pair of pipes.
// Constructors of the last two wait for a byte from the child, so its state is settled without
// sleeping. Destructors kill and reap a child that still runs.
TempFolder::TempFolder()
{
    // mkdtemp writes the chosen name over the X characters, so it needs this writable string,
    // which then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "booktest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name)
{
    // The old value is copied before setenv, which may invalidate the pointer from getenv. If
    // saved_ stays empty the variable was not set, and the destructor unsets it again.
    if (const char* old = std::getenv(name))
        saved_ = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (saved_)
        setenv(name_.c_str(), saved_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// documents_ is built from temp_ and environment_ from documents_, so the class must declare the
// members in that order.
DocumentsFixture::DocumentsFixture(const std::string& folderName)
    : documents_(temp_.File(folderName)), environment_("XDG_DOCUMENTS_DIR", documents_)
{
    std::filesystem::create_directories(programFolder());
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// A failed ASSERT returns from this helper only; the calling test goes on unless it checks for
// fatal failures.
void RunSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

std::vector<std::vector<std::string>> QueryRows(const std::string& path, const std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    // SQLite usually hands out a connection even when opening fails, so it is closed on this path
    // too.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        ADD_FAILURE() << "cannot open " << path;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    // A failed prepare leaves the statement null, so the loop is skipped and the result is empty.
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW)
    {
        std::vector<std::string>& row = rows.emplace_back();
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            // An SQL NULL becomes the text "NULL" and cannot be told from a stored string of that
            // spelling.
            row.emplace_back(text != nullptr ? text : "NULL");
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Every column must read as an integer: std::stoi throws on the text "NULL". Title values go into
// one flat list, while each book row keeps its own.
StoredGrid ReadStoredGrid(const std::string& path)
{
    StoredGrid grid;
    for (const auto& row : QueryRows(path, "SELECT * FROM tb_title"))
        for (const std::string& value : row)
            grid.title.push_back(std::stoi(value));
    for (const auto& row : QueryRows(path, "SELECT * FROM tb_book ORDER BY id"))
    {
        std::vector<int>& values = grid.rows.emplace_back();
        for (const std::string& value : row)
            values.push_back(std::stoi(value));
    }
    return grid;
}

void WriteDefaultBook(const std::string& path)
{
    CCarousel carousel;
    ASSERT_TRUE(carousel.BuildDefault(path));
    ASSERT_TRUE(carousel.Close());
}
// Leaves a book file as a crash in mid-transaction would. The child inserts refs 1000 to 3000,
// which is 2001 rows with 400-character names, about 800 KB against a cache of two pages, and then
// leaves by _exit with no commit or close. The journal therefore stays beside the file, and SQLite
// uses it to roll back when the book is next opened.
void LeaveInterruptedWrite(const std::string& path)
{
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        // A cache of a few pages makes SQLite write pages into the file long before the commit.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db,
                         "PRAGMA cache_size = 2; BEGIN; DELETE FROM tb_book; UPDATE tb_title SET total = 0;"
                         "UPDATE tb_content SET name = 'half-written';"
                         "WITH RECURSIVE n(k) AS (SELECT 1000 UNION ALL SELECT k + 1 FROM n WHERE k < 3000)"
                         " INSERT INTO tb_content SELECT k, hex(randomblob(200)), 'p', 0.0, 't' FROM n;",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the dying writer failed before its write";
    ASSERT_TRUE(std::filesystem::exists(path + "-journal")) << "no journal was left";
}

// The child reports only after trying for the exclusive lock, so locked_ is final when the
// constructor returns.
LockingProcess::LockingProcess(const std::string& path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0)
    {
        ::close(ready[0]);
        sqlite3* db = nullptr;
        const char taken = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                                   sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
                               ? 'y'
                               : 'n';
        if (::write(ready[1], &taken, 1) != 1)
            ::_exit(1);
        // The lock lasts as long as the child's connection, so the child sleeps until the
        // destructor kills it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    // The parent has closed its copy of the write end, so a child that dies early gives end of
    // file here, and the 'n' stands.
    char taken = 'n';
    locked_ = pid_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == 'y';
    ::close(ready[0]);
}

LockingProcess::~LockingProcess()
{
    // kill with -1 would signal every process this user may signal, so a failed fork must stop
    // here.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // Waiting reaps the child and makes sure its lock is gone before the destructor returns.
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

namespace
{
// Closes every descriptor the child inherited but `keepA` and `keepB`: an inherited descriptor of a
// book would hold this process's writer lock on in the child.
void CloseInheritedDescriptors(int keepA, int keepB)
{
    // Descriptors 0 to 2 stay open. The cap keeps the loop short under a huge limit: with 1048576
    // allowed, it stops after 65535.
    const long highest = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 3; fd < highest; ++fd)
    {
        if (fd != keepA && fd != keepB)
            ::close(fd);
    }
}

// The child's side of WindowProcess: reports how the book opened, then answers commands.
[[noreturn]] void RunWindow(const std::string& path, int commands, int answers)
{
    CCarousel carousel;
    const bool opened = carousel.Open(path);
    // IsOpenElsewhere is asked before m_bReadOnly, so 'r' means only that another window has the
    // book; a book that is read-only for another reason counts as 'n'.
    const char state = !opened ? 'n' : carousel.IsOpenElsewhere() ? 'r' : carousel.m_bReadOnly ? 'n' : 'w';
    if (::write(answers, &state, 1) != 1)
        ::_exit(1);
    for (;;)
    {
        char command = 0;
        // Zero bytes mean the parent has closed its end or died, so the child does not outlive the
        // test.
        if (::read(commands, &command, 1) != 1)
            ::_exit(1);
        char done = 'n';
        if (command == 'a')
        {
            // One read takes the rest of the message as the path, so a path must fit in 1024
            // bytes.
            std::string model(1024, '\0');
            const ssize_t got = ::read(commands, model.data(), model.size());
            model.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            const int ref = carousel.m_pBook != nullptr ? carousel.m_pBook->nref : -1;
            if (carousel.AddContent(model))
            {
                carousel.InsertLeft(ref);
                carousel.AdvanceRef();
                done = 'y';
            }
        }
        else if (command == 'c')
        {
            done = carousel.Close() ? 'y' : 'n';
        }
        if (::write(answers, &done, 1) != 1)
            ::_exit(1);
        // The answer goes out before the exit, so the parent can read it and then reap; the exit
        // status repeats it.
        if (command == 'c')
            ::_exit(done == 'y' ? 0 : 1);
    }
}
} // namespace

WindowProcess::WindowProcess(const std::string& path)
{
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0)
        return;
    if (::pipe(fromChild) != 0)
    {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0)
    {
        // This must come before the book is opened. It also closes the child's copies of the
        // parent's pipe ends, without which the child would never see end of file on its commands.
        CloseInheritedDescriptors(toChild[0], fromChild[1]);
        RunWindow(path, toChild[0], fromChild[1]);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    commands_ = toChild[1];
    answers_ = fromChild[0];
    char state = 'n';
    if (pid_ > 0 && ::read(answers_, &state, 1) == 1)
        opened_ = state == 'w' ? Opened::ForWriting : state == 'r' ? Opened::ForViewing : Opened::NotAtAll;
}

WindowProcess::~WindowProcess()
{
    Kill();
}

// Each command gets exactly one answer, read before the next is sent, so the two sides stay in
// step.
bool WindowProcess::Ask(char command)
{
    char answer = 'n';
    return pid_ > 0 && ::write(commands_, &command, 1) == 1 && ::read(answers_, &answer, 1) == 1 &&
           answer == 'y';
}

// For "/m.x" the child gets "a/m.x", reads 'a' as the command and the other four bytes as the
// path. The model must not be empty, or the child would wait for a path while this waits for its
// answer.
bool WindowProcess::AddObject(const std::string& model)
{
    if (pid_ <= 0)
        return false;
    const char command = 'a';
    char answer = 'n';
    // The command and the model's path go in one write (atomic below the pipe's buffer size), so
    // the path is all in the pipe when the child reads past the command's byte.
    const std::string message = command + model;
    return ::write(commands_, message.data(), message.size()) == static_cast<ssize_t>(message.size()) &&
           ::read(answers_, &answer, 1) == 1 && answer == 'y';
}

bool WindowProcess::Close()
{
    const bool closed = Ask('c');
    int status = 0;
    const bool ended = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
    // The process is reaped and its number may be reused, so the later Kill from the destructor
    // must not signal it.
    pid_ = -1;
    ::close(commands_);
    ::close(answers_);
    commands_ = answers_ = -1;
    return closed && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// SIGKILL gives the child no chance to close its book, as in a crash. Resetting the members makes
// a second call do nothing.
void WindowProcess::Kill()
{
    if (pid_ > 0)
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (commands_ >= 0)
        ::close(commands_);
    if (answers_ >= 0)
        ::close(answers_);
    commands_ = answers_ = -1;
}
} // namespace booktest
