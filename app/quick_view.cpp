// This file contains the quick view. Folders are not entered below their own level, as a folder
// dropped on the window is not. A book among the models is left out rather than opened: the user
// asked to look at models, and a book opens by itself. The book holds at most 100 objects, as any
// book does.
#include "app/quick_view.h"

#include "input/file_commands.h"

#include "book/book_file_name.h"
#include "book/carousel.h"

#include "platform/core/regular_file.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/loading/model_file.h"
#include "platform/win32/win_user.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{

namespace fs = std::filesystem;

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// `path` from the root: the book is read from other folders than the one the program started in,
// and a book saved from it must find its models from anywhere. A path that cannot be made so stays.
std::string FromRoot(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// A path the quick view left out, and why, in the user's words.
struct LeftOut
{
    std::string path;
    std::string reason;
};

// The model files directly inside `folder`, in name order; none (with `reason`) when it cannot be
// read or holds none.
std::vector<std::string> ModelFilesIn(const std::string& folder, std::string& reason)
{
    std::vector<std::string> models;
    platform::Failure failure;
    if (!platform::ModelFilesInFolder(folder, models, failure))
        reason = "the folder cannot be read (" + failure.reason + ")";
    else if (models.empty())
        reason = "the folder holds no model files";
    return models;
}

// Why the model file at `path` cannot be shown, or empty when it can be read.
std::string ModelFileProblem(const std::string& path)
{
    std::string reason;
    bool missing = false;
    if (platform::CheckRegularFile(path, reason, nullptr, &missing))
        return std::string();
    return missing ? "the file does not exist" : reason;
}

// The chains `files` name, in the order of their first path, and what was left out.
std::vector<std::vector<std::string>> ChainsOf(const std::vector<std::string>& files,
                                               std::vector<LeftOut>& leftOut)
{
    std::vector<std::vector<std::string>> chains;
    std::size_t directChain = chains.max_size();
    for (const std::string& path : files)
    {
        std::string reason;
        if (IsFolder(path))
        {
            std::vector<std::string> models = ModelFilesIn(FromRoot(path), reason);
            if (models.empty())
                leftOut.push_back({path, reason});
            else
                chains.push_back(std::move(models));
            continue;
        }
        if (IsBookFileName(path))
            reason = "a book opens by itself, not among models";
        else if (!platform::IsModelFileName(path))
            reason = "it is not a model file (.x, .gltf, .glb or .obj) nor a folder";
        else
            reason = ModelFileProblem(path);
        if (!reason.empty())
        {
            leftOut.push_back({path, reason});
            continue;
        }
        if (directChain == chains.max_size())
        {
            directChain = chains.size();
            chains.emplace_back();
        }
        chains[directChain].push_back(FromRoot(path));
    }
    return chains;
}

// Keeps the first kMaxBookObjects models, in chain order; the rest are left out.
void KeepWithinLimit(std::vector<std::vector<std::string>>& chains, std::vector<LeftOut>& leftOut)
{
    std::size_t room = kMaxBookObjects;
    for (std::vector<std::string>& chain : chains)
    {
        const std::size_t kept = std::min(room, chain.size());
        for (std::size_t i = kept; i < chain.size(); ++i)
            leftOut.push_back({chain[i], "the book holds at most 100 objects"});
        chain.resize(kept);
        room -= kept;
    }
    std::erase_if(chains, [](const std::vector<std::string>& chain) { return chain.empty(); });
}

void TellLeftOut(const std::vector<LeftOut>& leftOut, bool opened)
{
    if (leftOut.empty())
        return;
    std::u16string text = opened ? u"Not everything named on the command line was opened:"
                                 : u"Nothing named on the command line could be opened:";
    for (const LeftOut& item : leftOut)
        text +=
            u"\n\"" + platform::Utf8ToWide(item.path) + u"\": " + platform::Utf8ToWide(item.reason) + u".";
    MessageBoxW(DXUTGetHWND(), text.c_str(), u"Tavrin 3D Viveruzi", MB_OK | MB_ICONWARNING);
}

} // namespace

bool IsQuickViewLine(const std::vector<std::string>& files)
{
    return !files.empty() && (IsFolder(files.front()) || platform::IsModelFileName(files.front()));
}

bool OpenQuickView(const std::vector<std::string>& files)
{
    if (!g_pCarousel)
        return false;
    std::vector<LeftOut> leftOut;
    std::vector<std::vector<std::string>> chains = ChainsOf(files, leftOut);
    KeepWithinLimit(chains, leftOut);
    if (chains.empty())
    {
        TellLeftOut(leftOut, false);
        return false;
    }
    if (!g_pCarousel->OpenUnsaved(chains))
    {
        leftOut.push_back(
            {files.front(), "the models cannot be opened together: " + g_pCarousel->m_failure.reason});
        TellLeftOut(leftOut, false);
        return false;
    }
    TellLeftOut(leftOut, true);
    return true;
}

void TellFilesBesideBook(const std::vector<std::string>& files)
{
    std::vector<LeftOut> leftOut;
    for (std::size_t i = 1; i < files.size(); ++i)
        leftOut.push_back({files[i], "a book was named first, and a book opens by itself"});
    TellLeftOut(leftOut, true);
}
