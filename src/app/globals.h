// Moved to shell/globals.h; kept while player/ includes it here.
#pragma once

#include "shell/globals.h"
