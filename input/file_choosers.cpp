// This file contains the file choosers. Their requests carry the filters, titles and checks the
// commands need; a book is saved only under a name ending in ".trvx", a picture under one ending
// in ".png", which is added where the name lacks it. When the documents folder cannot be read the chooser
// starts from the pattern alone; the chooser of a missing model starts where its file was, or as near to it
// as folders remain.
#include "input/file_choosers.h"

#include "platform/win32/win_user.h"

#include "platform/core/documents_folder.h"
#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/file_chooser.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

constexpr WCHAR kBookFilter[] = u"Tavrin Viveruzi Files (*.trvx)\0*.trvx\0";
// Every format the loader reads first, so that a collection of mixed formats shows whole.
constexpr WCHAR kModelFilter[] =
    u"3D models (*.x; *.gltf; *.glb; *.obj)\0*.x;*.gltf;*.glb;*.obj\0Model X Files (*.x)\0*.x\0";
constexpr DWORD kBookFlags = OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr DWORD kModelFlags = OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
constexpr char16_t kBookExtension[] = u".trvx";
constexpr char16_t kSaveAsCaption[] = u"Save As";
constexpr WCHAR kPictureFilter[] = u"PNG Pictures (*.png)\0*.png\0";
constexpr char16_t kPictureExtension[] = u".png";
constexpr char16_t kSavePictureCaption[] = u"Save Picture";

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

// Whether `path` ends in `expected` (".trvx"), letters of either case.
bool HasExtension(const std::u16string& path, const char16_t* expected)
{
    const std::u16string extension = expected;
    if (path.size() < extension.size())
        return false;
    return std::equal(extension.begin(), extension.end(),
                      path.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char16_t wanted, char16_t given)
                      { return wanted == (given >= u'A' && given <= u'Z' ? given - u'A' + u'a' : given); });
}

bool FileExists(const std::u16string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(platform::WideToUtf8(path)), error);
}

bool UserAgreesToReplace(const std::u16string& path, const char16_t* caption)
{
    return MessageBoxW(DXUTGetHWND(), (path + u" already exists.\nDo you want to replace it?").c_str(),
                       caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The folder of `path` nearest to it that exists: where its file was, or what is left of that path.
std::filesystem::path NearestExistingFolder(const std::filesystem::path& path)
{
    std::error_code error;
    for (std::filesystem::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path())
    {
        if (std::filesystem::is_directory(folder, error))
            return folder;
        if (folder == folder.parent_path())
            break;
    }
    return {};
}

// What a save chooser of one kind of file asks and adds.
struct SaveKind
{
    LPCWSTR filter;
    LPCWSTR title;
    LPCWSTR defaultExtension; // without the dot
    const char16_t* extension;
    const char16_t* tooLongWords; // "is too long for a book."
    const char16_t* caption;
};

constexpr SaveKind kBookSave{kBookFilter,    u"Please Select a .trvx File To Save", u"trvx",
                             kBookExtension, u" is too long for a book.",           kSaveAsCaption};
constexpr SaveKind kPictureSave{
    kPictureFilter,     u"Save Picture", u"png", kPictureExtension, u" is too long for a picture.",
    kSavePictureCaption};

bool ChooseFileToSave(WCHAR* file, const SaveKind& kind)
{
    // The chooser adds the extension only to a name without any and asks about the file it returns;
    // a name with another extension gets it here, and the file that then names is asked about here,
    // so that every file saved is one the open chooser's filter shows and each question is asked once.
    for (;;)
    {
        // A picture is saved as a book is: in a folder that exists, replacing a file only when asked.
        OPENFILENAMEW request = ChooserRequest(file, kind.filter, kind.title, kBookFlags);
        request.lpstrDefExt = kind.defaultExtension;
        if (!GetSaveFileNameW(&request))
            return false;
        const std::u16string chosen = file;
        if (HasExtension(chosen, kind.extension))
            return true;
        const std::u16string path = chosen + kind.extension;
        if (path.size() >= static_cast<std::size_t>(kChooserPathUnits))
        {
            MessageBoxW(DXUTGetHWND(), (u"The name " + path + kind.tooLongWords).c_str(), kind.caption,
                        MB_OK | MB_ICONWARNING);
            continue;
        }
        std::copy(path.begin(), path.end(), file);
        file[path.size()] = 0;
        if (!FileExists(path) || UserAgreesToReplace(path, kind.caption))
            return true;
    }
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
    return ChooseFileToSave(file, kBookSave);
}

bool ChoosePictureFileToSave(WCHAR* file)
{
    return ChooseFileToSave(file, kPictureSave);
}

bool ChooseModelFile(WCHAR* file)
{
    OPENFILENAMEW request =
        ChooserRequest(file, kModelFilter, u"Please Select A X File To Open", kModelFlags);
    return GetOpenFileNameW(&request) != FALSE;
}

bool ChooseMissingModelFile(const std::string& missingPath, WCHAR* file)
{
    const std::filesystem::path missing(missingPath);
    // A relative path is taken from the folder the program runs in.
    std::error_code error;
    const std::filesystem::path folder = NearestExistingFolder(std::filesystem::absolute(missing, error));
    const std::u16string start = platform::Utf8ToWide(folder.generic_string()) + u"/*.x";
    if (folder.empty() || start.size() >= static_cast<std::size_t>(kChooserPathUnits))
        FormatInitialChooserName(ChooserKind::OpenModel, file);
    else
    {
        std::copy(start.begin(), start.end(), file);
        file[start.size()] = 0;
    }
    const std::u16string title = u"Locate " + platform::Utf8ToWide(missing.filename().string());
    OPENFILENAMEW request = ChooserRequest(file, kModelFilter, title.c_str(), kModelFlags);
    return GetOpenFileNameW(&request) != FALSE;
}
