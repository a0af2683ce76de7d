// This file contains what the desktop tests share: a documents folder with the sample media, a
// second book in a folder, both of whose names hold spaces, a viewer session, and the window title.
#pragma once

#include "tests/support/viewer_media.h"
#include "tests/support/viewer_session.h"

#include "tests/support/book_test_support.h"

#include "platform/core/text_conversion.h"
#include "platform/framework/app_framework.h"
#include "platform/win32/win_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace apptest
{

inline std::u16string Wide(const std::string& text)
{
    return platform::Utf8ToWide(text);
}

// The main window's title as the desktop shows it.
inline std::u16string WindowTitle()
{
    WCHAR title[512] = {};
    GetWindowTextW(DXUTGetHWND(), title, 512);
    return title;
}

class DesktopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteSampleMedia(documents.programFolder());
        otherBook = documents.programFolder() + "/Other Books/second book.trvx";
        std::filesystem::create_directories(std::filesystem::path(otherBook).parent_path());
        booktest::WriteDefaultBook(otherBook);
    }

    booktest::DocumentsFixture documents;
    std::string otherBook; // ".../Other Books/second book.trvx", a default book
    ViewerSession viewer;
};

} // namespace apptest
