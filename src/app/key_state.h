// Moved to shell/key_state.h; kept while player/ includes it here.
#pragma once

#include "shell/key_state.h"
