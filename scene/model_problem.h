// This file contains the words the information panel shows for a model that did not load: from the
// loader's failure (its kind, the format the file's name says and the reason) it tells the user, in
// a few words, why the object stands on the ring as a placeholder; and whether its file is missing,
// which only a look at the path tells. Nothing here fails.
#pragma once

#include "scene/chain_state.h"

#include <string>

// The few words the information panel shows for `problem`: "file not found", "damaged glTF file",
// "too large: 1,073,741,824 bytes, the limit is 536,870,912", ...; empty when the model loaded.
std::u16string ModelProblemText(const ModelProblem& problem);

// True when nothing is at `path` (UTF-8; a link to nothing counts): the model's file is missing,
// rather than there and refused. A folder that cannot be searched tells neither: false.
bool IsMissingModelFile(const std::string& path);
// True when the object in front stands as a placeholder because its model file is missing: its
// load ended and failed, and nothing is at the path the book holds for it now.
bool FrontModelFileIsMissing();
