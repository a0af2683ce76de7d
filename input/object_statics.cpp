// This file contains the update of the information panel's statics from the object in front. The
// texts come from the chain table, whose fields are always terminated; an index outside the table
// (which chain loading never leaves behind) changes nothing.
#include "input/object_statics.h"

#include "app/app_globals.h"
#include "scene/chain_state.h"

#include "platform/core/text_conversion.h"

void UpdateObjectStatics()
{
    if (g_nCurrent < 0 || g_nCurrent >= kMaxChainObjects)
        return;
    const ObjectInfo& info = g_ObjectInfo[g_nCurrent];

    if (CDXUTStatic* name = g_InfoPanel.GetStatic(IDC_MESHNAME))
        name->SetText(info.strName);

    // The format result is not needed: a cut text is still terminated.
    WCHAR materials[256];
    StringCchPrintfW(materials, 256, u"Number of materials: %u", info.nMaterials);
    if (CDXUTStatic* count = g_InfoPanel.GetStatic(IDC_MATERIALCOUNT))
        count->SetText(materials);
}
