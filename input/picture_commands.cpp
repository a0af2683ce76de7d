// This file contains the picture commands. The picture is taken before the chooser opens, so that
// it shows the window as the user saw it when asking; a picture in the program folder is named by
// its place there ("Saved Pictures/tavrin 0003.png"), any other by its whole path. A box follows
// only a failure: a note is enough for a picture saved, and a box after every F12 would be in the
// way of the next.
#include "input/picture_commands.h"

#include "input/file_choosers.h"
#include "scene/picture_note.h"

#include "book/carousel.h"
#include "book/default_paths.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/graphics/png_writer.h"
#include "platform/win32/win_user.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{

constexpr char16_t kSavePictureCaption[] = u"Save Picture";
constexpr int kMaxPictureNumber = 9999;
// A path the book's text fields hold; a longer one could not be shown or chosen whole.
constexpr std::size_t kMaxPicturePathBytes = 1023;

std::string PictureBaseName()
{
    if (g_pCarousel && !g_pCarousel->m_strPath.empty())
    {
        const std::string stem = std::filesystem::path(g_pCarousel->m_strPath).stem().string();
        if (!stem.empty())
            return stem;
    }
    return "Picture";
}

// The reason names the file where the write itself failed.
void TellPictureNotSaved(const std::string& reason)
{
    MessageBoxW(DXUTGetHWND(),
                (u"The picture could not be saved: " + platform::Utf8ToWide(reason) + u".").c_str(),
                kSavePictureCaption, MB_OK | MB_ICONERROR);
}

// Where the note says the picture went: inside the program folder, its place there.
std::u16string ShownPicturePath(const std::string& path)
{
    std::string base;
    if (BookModelBaseFolder(base) && path.size() > base.size() && path.compare(0, base.size(), base) == 0)
        return platform::Utf8ToWide(path.substr(base.size()));
    return platform::Utf8ToWide(path);
}

void WritePicture(const platform::FramePicture& picture, const std::string& path)
{
    platform::Failure failure;
    if (!platform::WritePng(path, picture.width, picture.height, picture.rgba.data(), failure))
    {
        TellPictureNotSaved(failure.reason);
        return;
    }
    ShowPictureNote(u"Saved " + ShownPicturePath(path));
}

bool TakePicture(platform::FramePicture& picture)
{
    // The note of the picture before would stand in this one's text.
    ForgetPictureNote();
    platform::Failure failure;
    if (platform::DrawFramePicture(picture, failure))
        return true;
    TellPictureNotSaved(failure.reason);
    return false;
}

// The chooser starts in the Pictures folder with the next numbered name, or in the program folder
// while there is no Pictures folder yet (the chooser cannot start in a missing one).
void FormatPictureChooserName(WCHAR* file)
{
    std::string folder;
    std::error_code error;
    if (!PictureFolder(folder) || !std::filesystem::is_directory(folder, error))
    {
        if (!BookModelBaseFolder(folder))
            folder.clear();
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
    }
    std::string name = NextPictureName(folder);
    if (name.empty())
        name = PictureBaseName() + ".png";
    const std::u16string start = platform::Utf8ToWide(folder.empty() ? name : folder + "/" + name);
    const std::size_t units = std::min(start.size(), static_cast<std::size_t>(kChooserPathUnits - 1));
    std::copy_n(start.begin(), units, file);
    file[units] = 0;
}

} // namespace

bool PictureFolder(std::string& folder)
{
    if (!BookModelBaseFolder(folder))
        return false;
    folder += "Pictures";
    return folder.size() <= kMaxPicturePathBytes;
}

std::string NextPictureName(const std::string& folder)
{
    const std::string base = PictureBaseName();
    for (int number = 1; number <= kMaxPictureNumber; ++number)
    {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", number);
        const std::string name = base + " " + digits + ".png";
        std::error_code error;
        // A link that leads nowhere still takes the name: writing through it would make a file elsewhere.
        if (!std::filesystem::exists(std::filesystem::symlink_status(folder + "/" + name, error)))
            return name;
    }
    return {};
}

void SavePictureCommand()
{
    platform::FramePicture picture;
    if (!TakePicture(picture))
        return;
    WCHAR file[kChooserPathUnits];
    FormatPictureChooserName(file);
    if (!ChoosePictureFileToSave(file))
        return;
    WritePicture(picture, platform::WideToUtf8(file));
}

void QuickPictureCommand()
{
    platform::FramePicture picture;
    if (!TakePicture(picture))
        return;
    std::string folder;
    if (!PictureFolder(folder))
    {
        TellPictureNotSaved("the path of the Pictures folder is too long");
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
    {
        TellPictureNotSaved("the folder \"" + folder + "\" cannot be made (" +
                            (error ? error.message() : std::string("a file is in the way")) + ")");
        return;
    }
    const std::string name = NextPictureName(folder);
    if (name.empty())
    {
        TellPictureNotSaved("the folder \"" + folder + "\" holds " + std::to_string(kMaxPictureNumber) +
                            " numbered pictures already");
        return;
    }
    WritePicture(picture, folder + "/" + name);
}
