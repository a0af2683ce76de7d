// This file contains the definitions of the application shell's process-wide objects. They are
// plain statics: nothing here can fail, and each starts in the state the start-up code expects
// (no instance, the first device to come).
#include "app/app_globals.h"

HINSTANCE g_hInstance = nullptr;
bool g_bFirstDevice = true;
