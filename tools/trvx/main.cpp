// trvx: a command-line tool for carousel book files, for scripts and for tests from outside the
// program. "build-default FILE" builds the default book at a new FILE exactly as the first start
// does and writes its grid; "dump FILE" prints a book read-only. Every failure prints one line to
// stderr and ends with a non-zero exit status. Dump writes the file it reads only to roll back the
// journal of a write that was cut off, as any read-write open of the book would, and says so.
#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "platform/core/regular_file.h"
#include "platform/core/standard_options.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "trvx: %s\n", message.c_str());
    return kExitFailure;
}

int BuildDefault(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
        return Fail("'" + path + "' exists and is not a file");
    // A script that names an existing book by mistake must not get it filled a second time.
    if (std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) > 0)
        return Fail("'" + path + "' already exists; build-default writes only a new or empty file");
    CCarousel carousel;
    if (!carousel.BuildDefault(path))
        return Fail("cannot build the default book at '" + path +
                    "' (does its folder exist and is the documents folder path short enough?)");
    if (!carousel.Close())
        return Fail("the default book at '" + path + "' was built but its grid could not be written");
    return 0;
}

// The name and path of every content row, by ref, read from the file in one pass.
using ContentNames = std::unordered_map<int, std::pair<std::string, std::string>>;

void KeepNames(const BookContent& content, void* context)
{
    static_cast<ContentNames*>(context)->try_emplace(content.ref, content.name, content.path);
}

void PrintObject(const Book* book, const BookNode* node, const ContentNames& names)
{
    const auto found = names.find(node->ref);
    std::printf("  %c %d\t%s\t%s\n", node == book->current ? '*' : ' ', node->ref,
                found != names.end() ? found->second.first.c_str() : "(no content row)",
                found != names.end() ? found->second.second.c_str() : "");
}

// A write that was cut off leaves a rollback journal beside the book; SQLite rolls it back on the
// first read of a connection that may write, and a read-only connection refuses the file instead.
bool HasLeftoverJournal(const std::string& path)
{
    std::error_code error;
    const std::string journal = path + "-journal";
    return std::filesystem::is_regular_file(journal, error) && std::filesystem::file_size(journal, error) > 0;
}

// Rolls the journal back as a read-write open of the book does. False, with SQLite's reason, when
// the book cannot be opened for writing or the journal stays.
bool RollBackJournal(const std::string& path, std::string& reason)
{
    // A name beginning "file:" would be read as a URI.
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    sqlite3_close(db);
    if (result == SQLITE_OK && HasLeftoverJournal(path))
    {
        reason = "the journal is still there";
        return false;
    }
    return result == SQLITE_OK;
}

int Dump(const std::string& path)
{
    std::string reason;
    bool missing = false;
    if (!platform::CheckRegularFile(path, reason, nullptr, &missing))
        return Fail(missing ? "'" + path + "' does not exist" : reason);
    Book* book = BookOpenReadOnly(path.c_str());
    if (book == nullptr && HasLeftoverJournal(path))
    {
        if (!RollBackJournal(path, reason))
            return Fail("'" + path +
                        "' needs recovery: a write to it was cut off, and its rollback journal '" + path +
                        "-journal' must be rolled back by opening the book for writing (" + reason + ")");
        std::fprintf(stderr,
                     "trvx: '%s' held the rollback journal of a write that was cut off; it was rolled back, "
                     "as opening the book for writing does\n",
                     path.c_str());
        book = BookOpenReadOnly(path.c_str());
    }
    if (book == nullptr)
        return Fail("'" + path + "' is not a carousel book, or its grid contradicts itself");
    std::vector<BookNode*> order;
    ContentNames names;
    bool read = false;
    try
    {
        order = BookSaveOrder(book);
        read = BookForEachContent(book, KeepNames, &names) != 0;
    }
    catch (const std::bad_alloc&)
    {
        BookDiscard(book);
        return Fail("out of memory while reading '" + path + "'");
    }
    if (!read)
    {
        BookDiscard(book);
        return Fail("cannot read the content rows of '" + path + "'");
    }
    std::printf("title: header %d, current %d, total %d, loop %d, prompt %d, nref %d, tagrow %d, tagcol %d\n",
                book->head != nullptr ? book->head->id : 0, book->current != nullptr ? book->current->id : 0,
                book->total, book->loop, book->prompt, book->nref, book->tagrow, book->tagcol);
    // The save order lists each chain from its entry node; a chain ends where the ring closes.
    int chain = 0;
    for (std::size_t k = 0; k < order.size();)
    {
        const BookNode* entry = order[k];
        int count = 0;
        for (const BookNode* x = entry;; x = x->right)
        {
            ++count;
            if (x->right == entry)
                break;
        }
        std::printf("chain %d: %d object%s\n", ++chain, count, count == 1 ? "" : "s");
        for (int i = 0; i < count; ++i)
            PrintObject(book, order[k + static_cast<std::size_t>(i)], names);
        k += static_cast<std::size_t>(count);
    }
    BookDiscard(book);
    return 0;
}

constexpr std::string_view kUsage = "usage: trvx build-default FILE   build the default book at a new FILE\n"
                                    "       trvx dump FILE            print the title and chains of a book\n"
                                    "       trvx --help | --version\n";

int Usage()
{
    std::fprintf(stderr, "%.*s", static_cast<int>(kUsage.size()), kUsage.data());
    return kExitUsage;
}
} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = platform::AnswerHelpOrVersion(argc, argv, "trvx", kUsage))
        return *status;
    if (argc != 3)
        return Usage();
    const std::string command = argv[1];
    if (command == "build-default")
        return BuildDefault(argv[2]);
    if (command == "dump")
        return Dump(argv[2]);
    return Usage();
}
