#include "platform/services.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/ascii.h"
#include "platform/text/cp949.h"
#include "platform/text/game_path.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// What a name on disk is, its link followed; a link that leads nowhere is
// not there, but still a link.
struct Entry {
  bool there = false;
  bool folder = false;
  bool link = false;
};

Entry Look(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  Entry entry;
  entry.link = S_ISLNK(info.st_mode);
  if (entry.link && stat(path.c_str(), &info) != 0) return entry;
  entry.there = true;
  entry.folder = S_ISDIR(info.st_mode);
  return entry;
}

// Windows drops the dots and spaces that end a component ("bg1.bmp. ").
std::string_view WithoutTrailingDotsAndSpaces(std::string_view component) {
  if (component == "." || component == "..") return component;
  while (!component.empty() && (component.back() == '.' || component.back() == ' ')) component.remove_suffix(1);
  return component;
}

// Splits a Windows name into its folder and file components, with "." and
// ".." resolved as Windows does. Refuses a name that ends outside the game
// directory.
std::optional<std::vector<std::string_view>> SplitRelativeName(std::string_view name, std::string* refusal) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (IsSeparator(name.front()) || (name.size() >= 2 && name[1] == ':')) {
    if (refusal != nullptr) *refusal = "the name leads outside the game folder";
    return std::nullopt;
  }
  std::vector<std::string_view> components;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view component = WithoutTrailingDotsAndSpaces(name.substr(start, end - start));
    start = end + 1;
    if (component == "..") {
      if (components.empty()) {
        if (refusal != nullptr) *refusal = "the name leads outside the game folder";
        return std::nullopt;
      }
      components.pop_back();
      continue;
    }
    if (!component.empty() && component != ".") components.push_back(component);
  }
  if (components.empty()) return std::nullopt;
  return components;
}

// True when path, its links followed, lies inside the game directory: a
// link in the game folder may not lead out of it.
bool StaysInsideGameDirectory(const std::string& path) {
  const std::optional<std::string> base = RealPath(".");
  const std::optional<std::string> target = RealPath(path);
  if (!base || !target) return false;
  const std::string prefix = *base == "/" ? "/" : *base + "/";
  return target->compare(0, prefix.size(), prefix) == 0;
}

// The entry of directory whose name equals component up to ASCII case;
// the first in byte order when several do, so the choice is repeatable.
std::optional<std::string> FindEntryIgnoringCase(const std::string& directory, std::string_view component) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    std::string_view entryName = entry->d_name;
    if (!EqualsIgnoringAsciiCase(entryName, component)) continue;
    if (!best || entryName < *best) best = std::string(entryName);
  }
  closedir(dir);
  return best;
}

// Tries a component as written, then its UTF-8 spelling (Korean names on
// disk here are UTF-8 while the game's texts are CP949), each exactly and
// then ignoring ASCII case.
std::optional<std::string> ResolveComponent(const std::string& directory, std::string_view component, Entry* entry) {
  std::vector<std::string> spellings{std::string(component)};
  const bool hasHighBytes = std::any_of(component.begin(), component.end(), IsHighByte);
  if (hasHighBytes && IsValidCp949(component)) spellings.push_back(Cp949ToUtf8(component));
  for (const std::string& spelling : spellings) {
    std::string exact = directory + "/" + spelling;
    *entry = Look(exact);
    if (entry->there) return exact;
  }
  for (const std::string& spelling : spellings) {
    if (std::optional<std::string> found = FindEntryIgnoringCase(directory, spelling)) {
      *entry = Look(directory + "/" + *found);
      return directory + "/" + *found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string result(real);
  std::free(real);
  return result;
}

std::optional<std::string> ResolveGamePath(std::string_view windowsName) {
  return ResolveGamePath(windowsName, nullptr);
}

std::optional<std::string> ResolveGamePath(std::string_view windowsName, std::string* refusal) {
  std::optional<std::vector<std::string_view>> components = SplitRelativeName(windowsName, refusal);
  if (!components) return std::nullopt;
  std::string path = ".";
  // Without a link on the way, the path is inside by its names alone:
  // the folders' real paths are asked for only past a link.
  bool linked = false;
  for (size_t i = 0; i < components->size(); ++i) {
    Entry entry;
    std::optional<std::string> next = ResolveComponent(path, (*components)[i], &entry);
    if (!next) return std::nullopt;
    bool isLast = i + 1 == components->size();
    if (!isLast && !entry.folder) return std::nullopt;
    linked = linked || entry.link;
    path = std::move(*next);
  }
  if (linked && !StaysInsideGameDirectory(path)) {
    if (refusal != nullptr) *refusal = "a symbolic link leads outside the game folder";
    return std::nullopt;
  }
  return path.substr(2);
}
