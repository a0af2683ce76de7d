// This file contains the composition of the default book's paths from the documents folder.
// Nothing here touches the file system; a folder whose paths would not fit a text field makes the
// functions return false.
#include "book/default_paths.h"
#include "book/book_records.h"
#include "platform/core/documents_folder.h"
#include "platform/core/text_conversion.h"

namespace
{
constexpr std::string_view kProgramFolder = "/Harwend/Tavrin 3D Viveruzi";

bool FitsField(std::string& text)
{
    const std::size_t kept = platform::Utf8PrefixLength(text, kBookTextMax);
    const bool fits = kept == text.size();
    text.resize(kept);
    return fits;
}
} // namespace

bool BookDefaultPath(std::string& path)
{
    path = platform::DocumentsFolderUtf8();
    path += kProgramFolder;
    path += "/tavrin.trvx";
    return FitsField(path);
}

bool BookModelBaseFolder(std::string& base)
{
    base = platform::DocumentsFolderUtf8();
    base += kProgramFolder;
    base += "/";
    return FitsField(base);
}

bool BookComposeModelPath(std::string& path, std::string_view base, std::string_view folder,
                          std::string_view file)
{
    path.assign(base);
    path += folder;
    path += "/";
    path += file;
    return FitsField(path);
}
