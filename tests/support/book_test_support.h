// This file contains the fixtures the book tests share: a temporary folder that is removed
// afterwards, an environment variable set for one test, whole-file reads, plain SQLite access to a
// book file that goes around the code under test, and other processes that die mid-write, hold a
// book's lock, or are another window on a book.
#pragma once

#include "book/book_records.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace booktest
{
// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Sets (or with nullopt unsets) an environment variable and restores it afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A documents folder with the program's folder in it, set as XDG_DOCUMENTS_DIR for the test.
class DocumentsFixture
{
public:
    explicit DocumentsFixture(const std::string& folderName = "Documents");
    std::string documents() const { return documents_; }
    std::string programFolder() const { return documents_ + "/Harwend/Tavrin 3D Viveruzi"; }
    std::string defaultBook() const { return programFolder() + "/tavrin.trvx"; }
    std::string File(const std::string& name) const { return temp_.File(name); }

private:
    TempFolder temp_;
    std::string documents_;
    ScopedEnvironment environment_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Runs SQL on a file through its own connection; fails the test on an error.
void RunSql(const std::string& path, const std::string& sql);
// The rows of a query as text ("NULL" for a NULL value).
std::vector<std::vector<std::string>> QueryRows(const std::string& path, const std::string& sql);

// The title row and every tb_book row of a file as integers, in id order.
struct StoredGrid
{
    std::vector<int> title;
    std::vector<std::vector<int>> rows;
    bool operator==(const StoredGrid&) const = default;
};
StoredGrid ReadStoredGrid(const std::string& path);

// A book file with the default book built and closed in it.
void WriteDefaultBook(const std::string& path);

// Has a child process begin a write on the book at `path` big enough to spill pages into the file,
// and die before its commit, as a power cut would: the file holds half a write and its journal
// lies beside it. Fails the test when the child did not leave the journal.
void LeaveInterruptedWrite(const std::string& path);

// Another process that holds the book at `path` under an exclusive lock while this lives, as a
// writer in the middle of its commit does; it is killed on destruction.
class LockingProcess
{
public:
    explicit LockingProcess(const std::string& path);
    ~LockingProcess();
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;
    // False when the child could not take the lock.
    bool locked() const { return locked_; }

private:
    int pid_ = -1;
    bool locked_ = false;
};
// Another window of the program on the book at `path`: a child process that opens the book in a
// carousel of its own, as a second start of the program does, and then does what it is told
// until it closes the book or is killed. It keeps no descriptor of this process.
class WindowProcess
{
public:
    explicit WindowProcess(const std::string& path);
    // Kills the window (kill -9) when it still runs.
    ~WindowProcess();
    WindowProcess(const WindowProcess&) = delete;
    WindowProcess& operator=(const WindowProcess&) = delete;

    enum class Opened
    {
        ForWriting,
        ForViewing, // read-only: another window is the book's writer
        NotAtAll,   // the open failed, or the child never said
    };
    Opened opened() const { return opened_; }
    // Has it add an object (the model `model`) after the front one; true when it says it did.
    bool AddObject(const std::string& model);
    // Has it close the book as the program's exit does, and waits for its end; true when the close
    // wrote the book (or released a book open for viewing) and the child ended well.
    bool Close();
    // Ends it as kill -9 does, and waits for its end.
    void Kill();

private:
    // Sends `command` and reads the child's answer; false without one.
    bool Ask(char command);

    int pid_ = -1;
    int commands_ = -1; // this side's ends of the pipes
    int answers_ = -1;
    Opened opened_ = Opened::NotAtAll;
};
} // namespace booktest
