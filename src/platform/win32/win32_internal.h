// What the window and message-queue parts of the Win32 stand-in share.
#pragma once

#include "platform/win32.h"

// Forgets the queued messages of a window that is being destroyed.
void DropWindowMessages(HWND window);
