// This file contains SourcePages, the page hand-back of the .x parser: the pages of a file mapping
// (or of the text inflated from a compressed file) that the parser has read past are given up as
// it goes, so that the file's bytes and the document's values are never resident together. It
// only advises the system and moves pages; nothing it does can fail.
#pragma once

#include "platform/xfile/inflated_bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace platform
{

// Only a private mapping of a file may be handed back this way; a page touched again (for an
// error's line number) is read again from the file.
class SourcePages
{
public:
    // With `recycle`, the source is the text inflated from the compressed file `packed`: its pages
    // handed back read as zeros from then on and are moved ahead to be inflated into again. The
    // line breaks before them are counted only when an error names its line, from `packed` again,
    // so a file without errors is not read for them at all.
    SourcePages(const char* begin, const char* end, InflatedBytes* recycle = nullptr,
                std::span<const char> packed = {})
        : begin_(begin), released_(begin), end_(end), recycle_(recycle), packed_(packed)
    {
    }

    // Hands back the whole pages before `position` not handed back yet, once they are a few
    // megabytes, so that the calls are few and each worth its cost.
    void ReleaseBefore(const char* position);

    // Hands back again the pages within [begin, end) that were handed back before and have been
    // read since; those the reader has not yet passed stay. Only for a file's pages, which read
    // the same when touched again.
    void ReleaseAgain(const char* begin, const char* end);

    // Where the bytes that still read as they were begin, and the line breaks before them, for
    // inflated bytes; otherwise none (every byte reads as it was).
    const char* LineStart(const char* begin) const { return recycle_ ? released_ : begin; }
    std::size_t LinesBefore() const;

private:
    // The first and the end address of the whole pages within [begin, end).
    static std::pair<std::uintptr_t, std::uintptr_t> WholePages(const char* begin, const char* end);

    const char* begin_;
    const char* released_;
    const char* end_;
    InflatedBytes* recycle_;
    std::span<const char> packed_;
};

} // namespace platform
