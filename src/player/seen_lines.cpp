#include "player/seen_lines.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char kSeenFile[] = "seen.txt";

}  // namespace

SeenLines::SeenLines(PlayerStore& store) : store_(store) { TakeFile(); }

void SeenLines::TakeFile() {
  std::string text;
  if (!store_.Read(kSeenFile, &text)) return;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    if (end > pos) seen_.insert(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

bool SeenLines::Note(const std::string& scene, int commandIndex) {
  const bool added = seen_.insert(scene + " " + std::to_string(commandIndex)).second;
  changed_ = changed_ || added;
  return added;
}

void SeenLines::Write() {
  if (!changed_) return;
  changed_ = false;
  TakeFile();  // what another run wrote since is kept too
  std::string text;
  for (const std::string& key : seen_) text += key + "\n";
  std::string error;
  if (!store_.Write(kSeenFile, text, &error)) std::fprintf(stderr, "lirae: %s\n", error.c_str());
}
