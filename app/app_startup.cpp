// This file contains PrepareApplication. The object list is filled by walking the chain's ring
// once, so the book's current object is the same before and after; a chain longer than the list
// fills the list from the current object and still walks the whole ring. Diagnostics (paths, the
// failure to build the default book) go to the debugger output only.
#include "app/app_startup.h"

#include "app/after_first_picture.h"
#include "app/quick_view.h"

#include "scene/view_panels.h"
#include "input/book_messages.h"
#include "input/control_events.h"
#include "input/recent_book_list.h"
#include "scene/chain_loading.h"
#include "scene/chain_state.h"
#include "scene/model_picture.h"

#include "book/book_grid.h"
#include "book/book_store.h"
#include "book/carousel.h"
#include "book/default_paths.h"

#include "platform/core/debug_output.h"
#include "platform/core/file_move_aside.h"
#include "platform/core/program_data.h"
#include "platform/core/text_conversion.h"
#include "platform/win32/win_messages.h"
#include "platform/win32/win_user.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace
{

// The environment cube that device creation needs, in the program folder.
constexpr char kCubeMapFile[] = "Lobby/lobbycube.dds";

void PrepareDialogs()
{
    g_TopPanel.Init(&g_PanelResources);
    g_InfoPanel.Init(&g_PanelResources);

    g_TopPanel.SetCallback(OnControlEvent);
    g_TopPanel.AddButton(IDC_TOGGLEFULLSCREEN, u"Toggle Fullscreen", 35, 20, 125, 42, 0, false);
    // Shown only while the object in front stands for a missing file (UpdateObjectStatics).
    CDXUTButton* locate = nullptr;
    g_TopPanel.AddButton(IDC_LOCATEMODEL, u"Locate Model File...", 35, 70, 125, 42, 0, false, &locate);
    if (locate)
        locate->SetVisible(false);
    g_InfoPanel.SetCallback(OnControlEvent);
    g_InfoPanel.AddStatic(IDC_MESHNAME, u"Mesh Name", 0, 10, 160, 40, false);
    g_InfoPanel.AddStatic(IDC_MATERIALCOUNT, u"Number of materials: 0", 0, 30, 160, 40, false);
    g_InfoPanel.AddStatic(IDC_CHAINNOTICE, u"", 0, 50, 160, 40, false);
    g_InfoPanel.AddStatic(IDC_CHAINPOSITION, u"", 0, 70, 160, 40, false);
}

// Looks from above and in front of the ring's front place; no mouse button turns the camera, the
// wheel zooms.
void PrepareCamera()
{
    PlaceRingCamera(g_ViewCamera);
    g_ViewCamera.SetButtonMasks(0, MOUSE_WHEEL, 0);
}

// A first run finds no program folder: it gets the sample collection the default book points
// into. An existing folder gets back only what the start cannot do without, the cube map; nothing
// there is replaced, so a user's own files and books stay as they are (a model the user removed
// stands on the ring as a placeholder).
void InstallSamplesOnFirstRun()
{
    std::string programFolder;
    if (!BookModelBaseFolder(programFolder))
        return;
    if (platform::InstallSampleCollection(programFolder))
    {
        OutputDebugStringA(("Sample collection copied to " + programFolder + "\n").c_str());
        return;
    }
    if (platform::RestoreSampleFile(programFolder, kCubeMapFile))
        return;
    std::u16string places;
    for (const std::filesystem::path& place : platform::ProgramDataPlaces())
        places += u"\n" + platform::Utf8ToWide(place.string());
    const std::u16string cube =
        platform::Utf8ToWide((std::filesystem::path(programFolder) / kCubeMapFile).string());
    OutputDebugStringW((u"Missing " + cube + u"\n").c_str());
    MessageBoxW(
        nullptr,
        (u"The file \"" + cube + u"\" is missing and could not be restored: no copy was found in" + places)
            .c_str(),
        u"Tavrin 3D Viveruzi", MB_OK | MB_ICONERROR);
}

// Moves a default book that exists but was refused out of the way, so that it is never written
// into and the user can still take it elsewhere; false when it could not be moved. One with a
// journal beside it stays, and the user is told why it did not open.
bool MoveRefusedDefaultBookAside(const std::string& path, const BookFileReport& report)
{
    // A journal still beside the book belongs to its name: moved without it the book loses the
    // pages it holds, and the fresh book built under the name would have SQLite delete it.
    if (BookHasJournal(path.c_str()))
    {
        TellBookNotOpened(path, report);
        return false;
    }
    const std::optional<std::filesystem::path> movedTo = platform::MoveAsideToFreeName(path, ".damaged");
    if (!movedTo)
        return false;
    std::string reason = report.reason;
    if (report.kind == BookFileKind::Unreadable)
        reason = "the file cannot be read";
    else if (report.kind == BookFileKind::NotABook)
        reason = "it is not a Tavrin 3D Viveruzi book";
    else
        reason = "it is damaged: " + reason;
    TellDefaultBookMovedAside(reason, movedTo->string());
    return true;
}

// Opens the default book, or builds it where the carousel looked for it. False when neither works.
bool OpenOrBuildDefaultBook()
{
    if (g_pCarousel->OpenDefault())
    {
        InstallSamplesOnFirstRun();
        if (g_pCarousel->m_bReadOnly)
            TellBookReadOnly(g_pCarousel->m_strPath, g_pCarousel->IsOpenElsewhere());
        return true;
    }
    const std::string path = g_pCarousel->m_strPath;
    OutputDebugStringA((path + "\n").c_str());
    // Only a missing or empty file is built into; anything else there is somebody's data.
    const BookFileReport report = g_pCarousel->m_report;
    // Another program's lock, or a journal this user cannot play back, says nothing against the
    // book itself: it stays where it is, untouched, and the user is told why it did not open.
    if (report.kind == BookFileKind::Busy || report.kind == BookFileKind::Interrupted)
    {
        TellBookNotOpened(path, report);
        return false;
    }
    const bool buildable = report.kind == BookFileKind::Missing || report.kind == BookFileKind::Empty;
    if (!buildable && !MoveRefusedDefaultBookAside(path, report))
    {
        OutputDebugStringA("New Tavrin Book Error!\n");
        return false;
    }
    InstallSamplesOnFirstRun();
    if (g_pCarousel->BuildDefault(path))
        return true;
    OutputDebugStringA("New Tavrin Book Error!\n");
    return false;
}

// A first run installs the sample collection even when it opens another book, so the default book
// that a later start builds finds its models.
bool OpenCommandLineBook(const std::string& path)
{
    if (path.empty())
        return false;
    InstallSamplesOnFirstRun();
    // No book is open yet, so a refused open is the file's doing.
    if (!g_pCarousel->Open(path))
    {
        TellBookNotOpened(path, g_pCarousel->m_report);
        ForgetRecentBook(path, g_pCarousel->m_report.kind);
        return false;
    }
    if (g_pCarousel->m_bReadOnly)
        TellBookReadOnly(path, g_pCarousel->IsOpenElsewhere());
    DeferPastFirstPicture([path] { RememberRecentBook(path); });
    return true;
}

// The command line's files: a book, or models opened together. A quick view leaves the default
// book alone and is no recent book, as it has no file; the program folder still gets what the
// start needs.
bool OpenCommandLineFiles(const std::vector<std::string>& files)
{
    if (files.empty())
        return false;
    if (!IsQuickViewLine(files))
    {
        const bool opened = OpenCommandLineBook(files.front());
        TellFilesBesideBook(files);
        return opened;
    }
    InstallSamplesOnFirstRun();
    return OpenQuickView(files);
}

void FillObjectList()
{
    // Every move reads the content row of the object it comes to: the file is locked once for all.
    const BookReadScope reading(g_pCarousel->m_pBook);
    // An opened book has not read its current content yet; the list starts with it.
    g_pCarousel->ReadContent();
    const int chainCount = g_pCarousel->GetChainCount();
    for (int i = 0; i < chainCount; ++i)
    {
        if (i < kMaxChainObjects)
        {
            ObjectInfo& info = g_ObjectInfo[i];
            platform::Utf8ToWideTruncated(g_pCarousel->GetName(), info.strName, MAX_PATH);
            const std::string path = g_pCarousel->GetPath();
            OutputDebugStringA((path + "\n").c_str());
            platform::Utf8ToWideTruncated(path, info.strPath, MAX_PATH);
            OutputDebugStringW(info.strPath);
            OutputDebugStringW(u"\n");
        }
        g_pCarousel->MoveRight();
    }
    g_nObjects = std::min(chainCount, kMaxChainObjects);
}

} // namespace

void PrepareApplication(const std::vector<std::string>& files)
{
    PrepareDialogs();
    PrepareCamera();

    g_pCarousel = new CCarousel();
    if (!OpenCommandLineFiles(files) && !OpenOrBuildDefaultBook())
        return;
    BookSetSlot(g_pCarousel->m_pBook, 0);
    FillObjectList();
    // The chain's files are read while the window and the device are made.
    PrepareChainAhead();
}
