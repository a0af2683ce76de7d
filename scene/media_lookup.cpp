// This file contains the look-up of model media: mesh folders, texture and effect candidates, and
// the letter-case-blind match of a path against the file system through folder listings a load
// keeps. Nothing here creates or changes a file; a folder that cannot be read simply holds no match
// but the exact name.
#include "scene/media_lookup.h"

#include "platform/core/debug_output.h"
#include "platform/core/documents_folder.h"
#include "platform/core/load_budget.h"
#include "platform/core/text_conversion.h"
#include "platform/models/model_source.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// Steps of the load's work (platform/core/load_limits.h) a look-up counts (a few system calls and
// the paths composed, about two microseconds), and one entry of a folder listed (half of one).
constexpr std::uint64_t kLookupSteps = 256;
constexpr std::uint64_t kListedEntrySteps = 48;

std::u16string ToForwardSlashes(std::u16string text)
{
    for (char16_t& c : text)
        if (c == u'\\')
            c = u'/';
    return text;
}

char16_t FoldCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string Folded(std::u16string text)
{
    for (char16_t& c : text)
        c = FoldCase(c);
    return text;
}

bool Exists(const std::u16string& path)
{
    std::error_code error;
    return fs::exists(fs::path(platform::WideToUtf8(path)), error);
}

// Copies text into a MAX_PATH field; false (field emptied) when it does not fit.
bool CopyToField(const std::u16string& text, WCHAR (&field)[MAX_PATH])
{
    if (text.size() >= MAX_PATH)
    {
        field[0] = 0;
        return false;
    }
    text.copy(field, text.size());
    field[text.size()] = 0;
    return true;
}

// The candidate as it exists on disk (letter case ignored), or empty.
std::u16string ExistingCandidate(const std::u16string& candidate, CMediaListing& listing)
{
    if (candidate.empty() || candidate.size() >= MAX_PATH)
        return {};
    std::u16string found = listing.FindExisting(candidate);
    return found.size() < MAX_PATH ? found : std::u16string();
}

} // namespace

std::u16string ProgramDocumentFolder()
{
    return platform::Utf8ToWide(platform::DocumentsFolderUtf8()) + u"/Harwend/Tavrin 3D Viveruzi";
}

bool FindMeshFolder(LPCWSTR path, WCHAR (&folder)[MAX_PATH])
{
    const std::u16string text = path ? std::u16string(path) : std::u16string();
    const std::size_t cut = text.find_last_of(u"/\\");
    if (cut == std::u16string::npos)
        return CopyToField(u"./", folder);
    return CopyToField(text.substr(0, cut + 1), folder);
}

bool CMediaListing::Spend(std::uint64_t steps)
{
    if (!stopped_)
        platform::SpendLoadWork(steps, stopped_);
    return !stopped_;
}

const std::u16string& CMediaListing::ProgramFolder()
{
    if (programFolder_.empty())
        programFolder_ = ProgramDocumentFolder();
    return programFolder_;
}

void CMediaListing::List(Folder& folder, const std::u16string& path)
{
    if (folder.tried)
        return;
    folder.tried = true;
    std::error_code error;
    fs::directory_iterator it(path.empty() ? fs::path(".") : fs::path(platform::WideToUtf8(path)), error);
    if (error)
        return;
    folder.listed = true;
    ++foldersListed_;
    for (fs::directory_iterator last; !error && it != last && Spend(kListedEntrySteps); it.increment(error))
    {
        std::u16string name = platform::Utf8ToWide(it->path().filename().string());
        folder.byFoldedName.emplace(Folded(name), name);
        folder.names.insert(std::move(name));
    }
}

std::u16string CMediaListing::FindExisting(const std::u16string& path)
{
    const std::u16string wanted = ToForwardSlashes(path);
    if (wanted.empty() || !Spend(kLookupSteps))
        return {};
    if (Exists(wanted))
        return wanted;

    // Walk the elements from the front, keeping the exact spelling where it exists and otherwise
    // taking the one entry of the folder whose name matches when letter case is ignored.
    std::u16string resolved;
    std::size_t start = 0;
    if (wanted[0] == u'/')
    {
        resolved = u"/";
        start = 1;
    }
    while (start <= wanted.size())
    {
        std::size_t end = wanted.find(u'/', start);
        if (end == std::u16string::npos)
            end = wanted.size();
        const std::u16string element = wanted.substr(start, end - start);
        start = end + 1;
        if (element.empty())
            continue;
        const std::u16string exact = resolved + element;
        std::u16string next;
        if (element == u"." || element == u"..")
            next = exact;
        else
        {
            // A name spelt as on disk is taken without listing its folder; a folder is listed once,
            // for the first name that is not, and then answers every later name from the listing.
            Folder& folder = folders_[resolved];
            if (!folder.tried && folder.names.count(element) == 0 && Exists(exact))
                folder.names.insert(element);
            if (folder.names.count(element) == 0)
                List(folder, resolved);
            if (stopped_)
                return {};
            const auto match = folder.byFoldedName.find(Folded(element));
            if (folder.names.count(element) > 0)
                next = exact;
            else if (match != folder.byFoldedName.end())
                next = resolved + match->second;
            else if (!folder.listed && Exists(exact)) // a folder that may be passed but not listed
                next = exact;
            else
                return {};
        }
        resolved = end < wanted.size() ? next + u"/" : next;
    }
    return resolved;
}

std::u16string FindExistingIgnoringCase(const std::u16string& path)
{
    CMediaListing listing;
    return listing.FindExisting(path);
}

namespace
{

// Whether `path` lies under the folder `root` (made absolute, links followed); a name that climbs
// out with ".." does not.
bool LiesUnder(const std::string& root, const std::u16string& path)
{
    return !root.empty() &&
           platform::InModelNeighbourhood(root, platform::WideToUtf8(ToForwardSlashes(path)));
}

// A model's textures come from its neighbourhood (its folder and the folder that holds it, where
// collections keep a textures folder) or from the program's folder, never from elsewhere on the
// system, whatever the names in a file say.
bool FindTexture(LPCWSTR meshFolder, LPCWSTR name, bool reportShared, WCHAR (&found)[MAX_PATH],
                 bool* besideModelFound, CMediaListing& listing)
{
    const std::u16string folder = meshFolder ? meshFolder : u"";
    const std::u16string file = name ? name : u"";
    const std::string neighbourhood =
        platform::ModelNeighbourhoodOf(platform::WideToUtf8(ToForwardSlashes(folder)));
    const auto inNeighbourhood = [&](const std::u16string& path)
    { return !path.empty() && LiesUnder(neighbourhood, path) ? path : std::u16string(); };

    const std::u16string besideModel = inNeighbourhood(ExistingCandidate(folder + file, listing));
    if (besideModelFound)
        *besideModelFound = !besideModel.empty();
    if (!besideModel.empty())
        return CopyToField(besideModel, found);

    // The program's document folder holds textures that models share.
    const std::u16string shared = listing.ProgramFolder() + u"/" + file;
    if (reportShared)
    {
        OutputDebugStringW(file.c_str());
        OutputDebugStringW(u"\n");
        OutputDebugStringW(shared.c_str());
    }
    const std::string programFolder = platform::WideToUtf8(listing.ProgramFolder());
    const bool sharedInProgramFolder = LiesUnder(programFolder, shared);
    const std::u16string inShared = sharedInProgramFolder ? ExistingCandidate(shared, listing) : u"";
    if (!inShared.empty())
        return CopyToField(inShared, found);

    // Files made elsewhere often name their textures with another machine's folders.
    const std::u16string bare = ToForwardSlashes(file);
    const std::size_t cut = bare.find_last_of(u'/');
    if (cut != std::u16string::npos)
    {
        const std::u16string byFileName =
            inNeighbourhood(ExistingCandidate(folder + bare.substr(cut + 1), listing));
        if (!byFileName.empty())
            return CopyToField(byFileName, found);
    }
    // The candidate nobody found is given to be tried, so it must not lead out either.
    return sharedInProgramFolder && CopyToField(shared, found);
}

} // namespace

bool FindMaterialTexture(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH], CMediaListing* listing)
{
    CMediaListing own;
    return FindTexture(meshFolder, name, true, found, nullptr, listing ? *listing : own);
}

bool FindMaterialTextureQuietly(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH], bool* besideModel,
                                CMediaListing* listing)
{
    CMediaListing own;
    return FindTexture(meshFolder, name, false, found, besideModel, listing ? *listing : own);
}

bool FindMaterialEffect(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH], CMediaListing* listing)
{
    CMediaListing own;
    CMediaListing& used = listing ? *listing : own;
    const std::u16string folder = meshFolder ? meshFolder : u"";
    const std::u16string file = name ? name : u"";
    for (const std::u16string& candidate : {folder + file, used.ProgramFolder() + u"/SharedFx/" + file, file})
    {
        const std::u16string existing = ExistingCandidate(candidate, used);
        if (!existing.empty())
            return CopyToField(existing, found);
    }
    return CopyToField(file, found);
}
