// The executable's embedded resources, generated at build time from the
// repository's resources/ folder. A file "NNN.bmp" directly in resources/
// is the numbered resource NNN (103 is the application icon); every file
// is also found by its path below resources/ ("data/x.bmp"), in any letter
// case and with either slash.
#pragma once

#include <cstddef>

struct ResourceEntry {
  const char* name;  // path below resources/, with '/'
  const unsigned char* data;
  size_t size;
  unsigned id;  // 0 when the file is not numbered
};

// Ends with an entry whose name is null.
extern const ResourceEntry g_resourceTable[];

// Looks up a name, or a number given as MAKEINTRESOURCEA does; null when
// the table has no such resource.
const ResourceEntry* FindResourceEntry(const ResourceEntry* table, const char* nameOrId);
