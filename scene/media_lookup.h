// This file contains where a model's media are looked for: the mesh folder of a model path, the
// candidates for a material's texture file and for its effect file, and the match of a path whose
// letter case differs from the file on disk. Composed paths live in fields of MAX_PATH units; a
// candidate that does not fit is skipped, never cut or written past its field.
#pragma once

#include "platform/core/win_types.h"

#include <string>

// The folder of the program's own files under the documents folder, without a trailing '/'.
std::u16string ProgramDocumentFolder();

// The model path up to and including its last '/' or '\'; "./" when it has none. False (folder
// emptied) when the folder does not fit.
bool FindMeshFolder(LPCWSTR path, WCHAR (&folder)[MAX_PATH]);

// The path of an existing file or folder that `path` names when letter case is ignored (an exact
// match first); empty when there is none. '\' is read as '/'.
std::u16string FindExistingIgnoringCase(const std::u16string& path);

// Texture file `name` of a model in `meshFolder`: next to the model; else in the program's document
// folder (that candidate is reported to the debugger output); else the name's last element next to
// the model. Each candidate may differ in letter case from the file. When none exists the document
// folder candidate is given. False when no candidate fits in MAX_PATH units.
bool FindMaterialTexture(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH]);
// As FindMaterialTexture without the report, for the threads that read texture files ahead of the
// device's; `besideModel` tells whether the file was found next to the model, where no report is
// due, so that the device's thread need not look for it again.
bool FindMaterialTextureQuietly(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH],
                                bool* besideModel);

// Effect file `name` of a model in `meshFolder`: next to the model; else in the "SharedFx" folder
// of the program's document folder; else the bare name (relative to the current folder), which is
// also given when none exists. False when the bare name does not fit.
bool FindMaterialEffect(LPCWSTR meshFolder, LPCWSTR name, WCHAR (&found)[MAX_PATH]);
