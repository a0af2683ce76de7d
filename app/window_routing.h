// This file contains the program's message callback: every message of the main window is offered
// to the on-screen dialogs first, menu commands go to their handlers, and all other messages to
// the pointer handler. Routing cannot fail; once the carousel is gone only the dialogs see messages.
#pragma once

#include "platform/framework/app_framework.h"

// Sets *pbNoFurtherProcessing only when a dialog took the message. Unknown command ids return the
// default processing's answer.
LRESULT CALLBACK OnWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                 bool* pbNoFurtherProcessing, void* pUserContext);
