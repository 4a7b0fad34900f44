// File formats know nothing of Windows or the hosts.
#include "platform/host.h"
