// This file contains the one way the loaders open a file they are given: models, textures,
// effects, books and the cube map. Only a regular file is opened, and the check cannot block: a
// named pipe, a device, a socket or a folder is refused with a reason naming what it is, before a
// byte is read. A refusal leaves nothing open.
#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// An open regular file for reading; closes its descriptor when it goes.
class RegularFile
{
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    std::uint64_t Size() const { return size_; } // the size when it was opened
    // Closes the descriptor now; safe when nothing is open.
    void Close();

private:
    friend bool OpenRegularFile(const std::string& path, RegularFile& file, std::string& reason,
                                bool* missing);
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Opens `path` (UTF-8, '/' separators) for reading without ever waiting on it. True with `file`
// open; false with `file` closed and a reason that names the path and what is there ("is a named
// pipe (FIFO), not a regular file"), and `*missing` (when given) true when nothing is at the path.
bool OpenRegularFile(const std::string& path, RegularFile& file, std::string& reason,
                     bool* missing = nullptr);

// As OpenRegularFile, closing the file again: for callers whose library opens the path itself
// (SQLite). True when a regular file is there; its size goes to `*size` when given.
bool CheckRegularFile(const std::string& path, std::string& reason, std::uint64_t* size = nullptr,
                      bool* missing = nullptr);

} // namespace platform
