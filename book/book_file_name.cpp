// This file contains the book file name test declared in book_file_name.h.
#include "book/book_file_name.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

bool IsBookFileName(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".trvx";
}
