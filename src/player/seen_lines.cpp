#include "player/seen_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

constexpr const char kSeenFile[] = "seen.txt";
// A scene's bits grow to this many words for each of its places, and a few.
constexpr size_t kWordsAPlace = 2;
constexpr size_t kFreeWords = 16;
constexpr size_t kPieceBytes = 1 << 20;  // the file is read this much at a time

// No line the engine writes comes near this: a longer one is no place, and
// is passed over without being held, so that the memory a reading takes
// stays bounded whatever the file holds.
constexpr size_t kLongestLine = 4096;

struct FileTail {
  SeenPlaces places;
  uint64_t end = 0;        // the bytes taken
  bool endsInLine = true;  // false: the last line was cut short and taken all the same
  std::string refusal;     // why the file cannot be read at all; empty: it can, or there is none
};

// The lines of the file from byte `from`. A last line without its end is
// taken only when takeCutLine (the file's first reading: a run that ended
// mid-write left it); else it is left for the next reading.
FileTail ReadSeenFile(const std::string& path, uint64_t from, bool takeCutLine) {
  FileTail tail;
  tail.end = from;
  const int fd = OpenPlayerFile(path, O_RDONLY, &tail.refusal);
  if (fd < 0) return tail;
  std::string text;     // read past tail.end: the start of the last line
  uint64_t passed = 0;  // read past tail.end instead: a line too long to hold, dropped
  std::vector<char> piece(kPieceBytes);
  for (;;) {
    const ssize_t got = pread(fd, piece.data(), piece.size(), static_cast<off_t>(tail.end + passed + text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) std::fprintf(stderr, "lirae: %s: cannot be read: %s\n", path.c_str(), std::strerror(errno));
    if (got <= 0) break;
    std::string_view bytes(piece.data(), static_cast<size_t>(got));
    if (passed > 0) {
      const size_t newline = bytes.find('\n');
      if (newline == std::string_view::npos) {
        passed += bytes.size();
        continue;
      }
      tail.end += passed + newline + 1;
      passed = 0;
      bytes.remove_prefix(newline + 1);
    }
    text.append(bytes);
    const size_t whole = text.rfind('\n') + 1;  // 0 when no line ended
    tail.places.TakeLines(std::string_view(text).substr(0, whole));
    tail.end += whole;
    text.erase(0, whole);
    if (text.size() > kLongestLine) {
      passed = text.size();
      text.clear();
    }
  }
  close(fd);
  if (takeCutLine && passed + text.size() > 0) {
    tail.places.TakeLines(text);
    tail.end += passed + text.size();
    tail.endsInLine = false;
  }
  return tail;
}

// The index of "SCENE INDEX", or -1.
int IndexOf(std::string_view line, std::string_view* scene) {
  const size_t space = line.rfind(' ');
  if (space == std::string_view::npos || space == 0) return -1;
  const std::string_view digits = line.substr(space + 1);
  int index = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (error != std::errc() || end != digits.data() + digits.size()) return -1;
  *scene = line.substr(0, space);
  return index;
}

}  // namespace

// ---- The places as numbers ------------------------------------------------------

SeenPlaces::Scene& SeenPlaces::SceneNamed(std::string_view scene) {
  if (last_ != nullptr && scene == lastName_) return *last_;
  lastName_.assign(scene);
  last_ = &scenes_[lastName_];
  return *last_;
}

bool SeenPlaces::Scene::Insert(int commandIndex) {
  const size_t word = static_cast<size_t>(commandIndex) / 64;
  if (word >= bits.size() && word < kWordsAPlace * (count + 1) + kFreeWords) {
    bits.resize(word + 1);
    // What now falls inside the bits moves there.
    for (auto it = far.begin(); it != far.end();) {
      if (static_cast<size_t>(*it) / 64 >= bits.size()) {
        ++it;
        continue;
      }
      bits[*it / 64] |= uint64_t{1} << (*it % 64);
      it = far.erase(it);
    }
  }
  if (word >= bits.size()) {
    const bool added = far.insert(commandIndex).second;
    count += added;
    return added;
  }
  const uint64_t bit = uint64_t{1} << (commandIndex % 64);
  const bool added = (bits[word] & bit) == 0;
  bits[word] |= bit;
  count += added;
  return added;
}

bool SeenPlaces::Insert(std::string_view scene, int commandIndex) {
  return commandIndex >= 0 && SceneNamed(scene).Insert(commandIndex);
}

void SeenPlaces::TakeLines(std::string_view text) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view scene;
    const int index = end <= kLongestLine ? IndexOf(text.substr(0, end), &scene) : -1;
    if (index >= 0) Insert(scene, index);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

void SeenPlaces::Merge(SeenPlaces&& other) {
  if (scenes_.empty()) {
    *this = std::move(other);
    last_ = nullptr;
    return;
  }
  for (const auto& [name, scene] : other.scenes_) {
    Scene& mine = SceneNamed(name);
    for (size_t word = 0; word < scene.bits.size(); ++word) {
      for (uint64_t bits = scene.bits[word]; bits != 0; bits &= bits - 1) {
        mine.Insert(static_cast<int>(word * 64 + __builtin_ctzll(bits)));
      }
    }
    for (const int index : scene.far) mine.Insert(index);
  }
}

// ---- The file ---------------------------------------------------------------------

SeenLines::SeenLines(PlayerStore& store) : store_(store), path_(store.DiskPathOf(kSeenFile)) {
  if (path_.empty()) return;
  try {
    reader_ = std::thread(&SeenLines::ReadFile, this);
  } catch (const std::system_error&) {
    ReadFile();  // no thread to be had: the first frame waits for the file
  }
}

void SeenLines::ReadFile() {
  FileTail tail = ReadSeenFile(path_, 0, true);
  if (Refused(tail.refusal)) return;
  fromFile_ = std::move(tail.places);
  readTo_ = tail.end;
  endsInLine_ = tail.endsInLine;
}

// A file that cannot be read is neither added to nor replaced: it may hold
// the player's lines in a form this run cannot take.
bool SeenLines::Refused(const std::string& refusal) {
  if (refusal.empty()) return false;
  offDisk_ = true;
  std::fprintf(stderr, "lirae: %s: %s; it is left as it is, and the lines read are kept for this run only\n",
               path_.c_str(), refusal.c_str());
  return true;
}

SeenLines::~SeenLines() { WaitForFile(); }

void SeenLines::WaitForFile() {
  if (read_) return;
  read_ = true;
  if (reader_.joinable()) reader_.join();
  places_.Merge(std::move(fromFile_));
}

bool SeenLines::Note(const std::string& scene, int commandIndex) {
  WaitForFile();
  if (!places_.Insert(scene, commandIndex)) return false;
  if (store_.OnDisk()) Append(scene + " " + std::to_string(commandIndex) + "\n");
  return true;
}

void SeenLines::TakeOthers() {
  WaitForFile();
  if (path_.empty() || !endsInLine_ || offDisk_) return;
  FileTail tail = ReadSeenFile(path_, readTo_, false);
  if (Refused(tail.refusal)) return;
  places_.Merge(std::move(tail.places));
  readTo_ = tail.end;
}

// One write of the whole line, so that lines of two writers never mix.
void SeenLines::Append(const std::string& line) {
  if (offDisk_) return;
  const std::string bytes = endsInLine_ ? line : "\n" + line;
  std::string error;
  if (!store_.Append(kSeenFile, bytes, &error)) {
    offDisk_ = true;
    std::fprintf(stderr, "lirae: %s; the lines read from now on are kept for this run only\n", error.c_str());
    return;
  }
  endsInLine_ = true;
}
