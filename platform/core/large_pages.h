// This file contains the hint that a large block of memory about to be written whole be backed by
// the system's large pages: taken a few faults at a time instead of one per small page, which for
// tens of megabytes costs more than writing them. Only a hint; nothing fails and nothing is touched.
#pragma once

#include <cstddef>

namespace platform
{

// Asks that the whole large pages inside [data, data + bytes) be large pages when first touched.
// Memory already touched, or too small to hold one, is left as it is.
void AdviseLargePages(void* data, std::size_t bytes);

} // namespace platform
