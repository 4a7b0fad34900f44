// The executable's embedded resources, generated at build time from the
// repository's resources/ folder. Names are file names without extension;
// "103" is the application icon.
#pragma once

#include <cstddef>

struct ResourceEntry {
  const char* name;
  const unsigned char* data;
  size_t size;
};

// Ends with an entry whose name is null.
extern const ResourceEntry g_resourceTable[];
