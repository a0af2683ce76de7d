// This file contains where a model's media are looked for: the mesh folder of a model path, the
// candidates for a material's texture file and for its effect file, and the match of a path whose
// letter case differs from the file on disk, from folder listings a load keeps for all its
// materials. Composed paths live in fields of MAX_PATH units; a candidate that does not fit is
// skipped, never cut or written past its field.
#pragma once

#include "platform/core/failure.h"
#include "platform/core/win_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

// The folder of the program's own files under the documents folder, without a trailing '/'.
std::u16string ProgramDocumentFolder();

// The model path up to and including its last '/' or '\'; "./" when it has none. False (folder
// emptied) when the folder does not fit.
bool FindMeshFolder(LPCWSTR path, WCHAR (&folder)[MAX_PATH]);

// The folders one model's load has listed to match names whose letter case differs from the disk,
// kept so that each folder is listed once however many materials look for files in it. Each look-up
// spends steps of the thread's load budget (platform/core/load_budget.h); once that refuses, every
// look-up finds nothing and Stopped says why. For one thread; a folder that cannot be listed holds
// no match but the exact name.
class CMediaListing
{
public:
    // As FindExistingIgnoringCase, each folder on the way listed at most once by this object.
    std::u16string FindExisting(const std::u16string& path);

    // Why look-ups stopped (the load was stopped, or it ran out of steps); none while they go on.
    const platform::Failure& Stopped() const { return stopped_; }
    // How many folders this object has listed.
    std::size_t FoldersListed() const { return foldersListed_; }
    // ProgramDocumentFolder, found once for the load: it reads the desktop's settings file.
    const std::u16string& ProgramFolder();

private:
    struct Folder
    {
        bool tried = false;  // listed, or found not to be listable
        bool listed = false; // every name is in `names`; before, those found by their spelling
        std::unordered_set<std::u16string> names;
        std::unordered_map<std::u16string, std::u16string> byFoldedName; // the first of each letter case
    };
    void List(Folder& folder, const std::u16string& path);
    bool Spend(std::uint64_t steps);

    std::unordered_map<std::u16string, Folder> folders_; // by the folder's path as resolved
    std::size_t foldersListed_ = 0;
    platform::Failure stopped_;
    std::u16string programFolder_;
};

// The path of an existing file or folder that `path` names when letter case is ignored (an exact
// match first); empty when there is none. '\' is read as '/'.
std::u16string FindExistingIgnoringCase(const std::u16string& path);

// Texture file `name` of a model in `meshFolder`: next to the model; else in the program's document
// folder (that candidate is reported to the debugger output); else the name's last element next to
// the model. Each candidate may differ in letter case from the file. When none exists the document
// folder candidate is given. False when no candidate fits in MAX_PATH units. With `listing`, the
// load's listings are used and kept; without, the folders are listed for this look-up alone.
bool FindMaterialTexture(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH],
                         CMediaListing* listing = nullptr);
// As FindMaterialTexture without the report, for the threads that read texture files ahead of the
// device's; `besideModel` tells whether the file was found next to the model, where no report is
// due, so that the device's thread need not look for it again.
bool FindMaterialTextureQuietly(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH], bool* besideModel,
                                CMediaListing* listing = nullptr);

// Effect file `name` of a model in `meshFolder`: next to the model; else in the "SharedFx" folder
// of the program's document folder; else the bare name (relative to the current folder), which is
// also given when none exists. False when the bare name does not fit. `listing` as for textures.
bool FindMaterialEffect(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH],
                        CMediaListing* listing = nullptr);
