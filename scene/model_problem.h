// This file contains the diagnosis of a model that did not load: from the loader's result and a
// look at the file itself it tells the user, in a few words, why the object stands on the ring as
// a placeholder. The look reads a few bytes without blocking and changes nothing.
#pragma once

#include "scene/chain_state.h"

#include "platform/core/win_types.h"

// Why the model at `path` failed to load with `hr`; never ModelProblem::None.
ModelProblem DiagnoseModelFailure(HRESULT hr, LPCWSTR path);
// The few words the information panel shows for `problem` (empty for ModelProblem::None).
LPCWSTR ModelProblemText(ModelProblem problem);
