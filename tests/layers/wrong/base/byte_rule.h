// The byte rule may not depend on the code page conversion.
#include "platform/services.h"
