// What a screen's next frame shows, as bytes equal only for equal frames:
// the controller draws again only when they change.
#pragma once

#include <string>
#include <type_traits>

struct FrameLook {
  std::string bytes;

  template <class... Fields>
  void Add(const Fields&... fields) {
    static_assert((std::has_unique_object_representations_v<Fields> && ...), "fields without padding");
    (bytes.append(reinterpret_cast<const char*>(&fields), sizeof fields), ...);
  }
};
