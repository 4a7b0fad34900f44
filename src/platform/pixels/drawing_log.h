// What was drawn onto a surface since it was last presented, as bytes
// that are equal only for the same drawing from the same sources in the
// same state. When a frame is drawn exactly as the one before, and that
// one showed what the one before it did, it shows that too: the primary
// then knows a repeated frame without comparing its pixels. Drawing the
// log cannot describe (locked memory, 3-D, bitmap copies) marks it unknown.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

struct DrawingLog {
  std::vector<uint8_t> bytes;
  bool unknown = false;
  // The first drawing covered the whole surface with what it drew, so what
  // the surface shows follows from the log alone, whatever it held before.
  bool coversAll = false;

  template <class... Fields>
  void Add(const Fields&... fields) {
    static_assert((std::has_unique_object_representations_v<Fields> && ...), "fields without padding");
    (AppendBytes(&fields, sizeof fields), ...);
  }
  // A text with its length, so that texts end where they end.
  void AddText(std::string_view text) {
    Add(text.size());
    AppendBytes(text.data(), text.size());
  }
  void Append(const DrawingLog& other) {
    unknown = unknown || other.unknown;
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
  }
  void Clear() {
    bytes.clear();
    unknown = false;
    coversAll = false;
  }

 private:
  void AppendBytes(const void* data, size_t size) {
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
  }
};
