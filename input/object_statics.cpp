// This file contains the update of the information panel's statics from the object in front (its
// name, its material count, why its model is missing or that it is loading) and the chain's notice
// or progress line. The texts come from the chain table, whose fields are always terminated; an
// index outside the table (which chain loading never leaves behind) changes nothing.
#include "input/object_statics.h"

#include "scene/view_panels.h"
#include "scene/chain_state.h"
#include "scene/model_problem.h"

#include "platform/core/text_conversion.h"

void UpdateObjectStatics()
{
    if (g_nCurrent < 0 || g_nCurrent >= kMaxChainObjects)
        return;
    const ObjectInfo& info = g_ObjectInfo[g_nCurrent];

    if (CDXUTStatic* name = g_InfoPanel.GetStatic(IDC_MESHNAME))
        name->SetText(info.strName);

    // The format results are not needed: a cut text is still terminated.
    WCHAR materials[256];
    StringCchPrintfW(materials, 256, u"Number of materials: %u", info.nMaterials);
    // A placeholder's second line says why its model is not there, or that it is on its way.
    const bool inChain = g_nCurrent < g_nObjects;
    const bool placeholder = inChain && g_ChainProblems[g_nCurrent];
    if (CDXUTStatic* count = g_InfoPanel.GetStatic(IDC_MATERIALCOUNT))
    {
        if (inChain && g_ChainPending[g_nCurrent])
            count->SetText(u"Loading ...");
        else
            count->SetText(placeholder ? ModelProblemText(g_ChainProblems[g_nCurrent]).c_str() : materials);
    }

    // While models arrive the chain's line counts them, the one on its way included.
    WCHAR notice[256] = {};
    if (g_nPendingModels > 0)
        StringCchPrintfW(notice, 256, u"Loading %d of %d ...", g_nObjects - g_nPendingModels + 1, g_nObjects);
    else if (g_nChainLength > g_nObjects && g_nFailedModels > 0)
        StringCchPrintfW(notice, 256, u"Showing %d of %d, %d failed", g_nObjects, g_nChainLength,
                         g_nFailedModels);
    else if (g_nChainLength > g_nObjects)
        StringCchPrintfW(notice, 256, u"Showing %d of %d", g_nObjects, g_nChainLength);
    else if (g_nFailedModels > 0)
        StringCchPrintfW(notice, 256, u"%d of %d failed to load", g_nFailedModels, g_nObjects);
    if (CDXUTStatic* chain = g_InfoPanel.GetStatic(IDC_CHAINNOTICE))
        chain->SetText(notice);
}
