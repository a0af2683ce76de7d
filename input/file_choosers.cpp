// This file contains the three file choosers. Their requests carry the filters, titles and checks
// the commands need; a name typed without an extension is used as typed (no default extension).
// When the documents folder cannot be read the chooser starts from the pattern alone.
#include "input/file_choosers.h"

#include "platform/win32/win_user.h"

#include "platform/core/documents_folder.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/file_chooser.h"

namespace
{

constexpr WCHAR kBookFilter[] = u"Tavrin Viveruzi Files (*.trvx)\0*.trvx\0";
// Every format the loader reads first, so that a collection of mixed formats shows whole.
constexpr WCHAR kModelFilter[] =
    u"3D models (*.x; *.gltf; *.glb; *.obj)\0*.x;*.gltf;*.glb;*.obj\0Model X Files (*.x)\0*.x\0";
constexpr DWORD kBookFlags = OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr DWORD kModelFlags = OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

OPENFILENAMEW ChooserRequest(WCHAR* file, LPCWSTR filter, LPCWSTR title, DWORD flags)
{
    OPENFILENAMEW request{};
    request.lStructSize = sizeof(OPENFILENAMEW);
    request.hwndOwner = DXUTGetHWND();
    request.hInstance = GetModuleHandleW(nullptr); // the program's own module, as wWinMain was handed it
    request.lpstrFilter = filter;
    request.lpstrFile = file;
    request.nMaxFile = kChooserPathUnits;
    request.lpstrTitle = title;
    request.Flags = flags;
    return request;
}

} // namespace

void FormatInitialChooserName(ChooserKind kind, WCHAR* file)
{
    const WCHAR* pattern = kind == ChooserKind::OpenModel ? u"*.x" : u"*.trvx";
    WCHAR documents[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)) ||
        FAILED(StringCchPrintfW(file, kChooserPathUnits, u"%s/Harwend/Tavrin 3D Viveruzi/%s", documents,
                                pattern)))
        StringCchCopyW(file, kChooserPathUnits, pattern);
}

bool ChooseBookFileToOpen(WCHAR* file)
{
    OPENFILENAMEW request =
        ChooserRequest(file, kBookFilter, u"Please Select A .trvx File To Open", kBookFlags);
    return GetOpenFileNameW(&request) != FALSE;
}

bool ChooseBookFileToSave(WCHAR* file)
{
    OPENFILENAMEW request =
        ChooserRequest(file, kBookFilter, u"Please Select a .trvx File To Save", kBookFlags);
    // A name typed without an extension becomes a book the open chooser shows.
    request.lpstrDefExt = u"trvx";
    return GetSaveFileNameW(&request) != FALSE;
}

bool ChooseModelFile(WCHAR* file)
{
    OPENFILENAMEW request =
        ChooserRequest(file, kModelFilter, u"Please Select A X File To Open", kModelFlags);
    return GetOpenFileNameW(&request) != FALSE;
}
