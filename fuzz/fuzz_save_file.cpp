// Arbitrary bytes as a save file: refused with a reason or read back, and
// what is read back is written and read again to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "player/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveRecord record;
  std::string reason;
  if (!DecodeSave(std::string_view(reinterpret_cast<const char*>(data), size), &record, &reason)) {
    if (reason.empty()) __builtin_trap();
    return 0;
  }
  if (record.thumbnail.size() != static_cast<size_t>(record.thumbnailWidth) * record.thumbnailHeight * 3) {
    __builtin_trap();
  }
  SaveRecord again;
  if (!DecodeSave(EncodeSave(record), &again, &reason)) __builtin_trap();
  if (EncodeSave(again) != EncodeSave(record)) __builtin_trap();
  return 0;
}
