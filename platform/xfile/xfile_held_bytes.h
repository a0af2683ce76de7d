// This file contains XHeldBytes, the count of what a parsed document holds beyond the file's bytes
// (objects, names and strings with what each costs beyond its text, values, templates), reserved
// on the load's budget a mebibyte at a time so that counting costs a value no more than an add.
// A refused reservation ends the parse with the budget's reason; nothing is left reserved by it.
#pragma once

#include "platform/core/load_budget.h"
#include "platform/xfile/xfile_parse_error.h"

#include <cstdint>

namespace platform
{

class XHeldBytes
{
public:
    // Counts `bytes` more, reserving them once a mebibyte has gathered; throws XParseError when the
    // budget refuses.
    void Add(std::uint64_t bytes)
    {
        pending_ += bytes;
        if (pending_ >= kStep)
            Flush();
    }

    // Reserves what has gathered; throws XParseError when the budget refuses.
    void Flush()
    {
        Failure failure;
        const std::uint64_t bytes = pending_;
        pending_ = 0;
        if (bytes > 0 && !ReserveLoadBytes(bytes, "parsed values", failure))
            FailParse(failure.reason, failure.kind);
    }

private:
    static constexpr std::uint64_t kStep = std::uint64_t{1} << 20;
    std::uint64_t pending_ = 0;
};

} // namespace platform
