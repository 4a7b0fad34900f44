// The public face never shows the rooms behind it.
#include "platform/win32.h"
#include "platform/win32/win32_internal.h"
