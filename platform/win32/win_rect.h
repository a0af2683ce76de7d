// This file contains RECT, the Windows rectangle of four edges (left and top inside, right and
// bottom outside) that text layout and window placement pass around. Declarations only.
#pragma once

#include "platform/core/win_types.h"

struct tagRECT
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
using RECT = tagRECT;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
