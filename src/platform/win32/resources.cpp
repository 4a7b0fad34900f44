/*
 * Loads pictures from the table built into the program or from files, and turns them into bitmaps,
 * sizes or icons. LoadImageA and MeasureImageA pick the source by LR_LOADFROMFILE: file names go
 * through PicturePath, which resolves them and reports a refusal on stderr, while the rest go
 * through ModuleResource, which demands this module's own handle. LoadIconA reads the table alone
 * and keeps the icons it makes. Failures come back as null or an empty optional.
 */
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include "base/ascii.h"
#include "platform/formats/bmp_decoder.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/services.h"
#include "platform/win32/icon_resource.h"
#include "platform/win32/resource_table.h"

struct ModuleInstance {};

namespace {

// Its address serves as the module handle: GetModuleHandleA hands it out for a null name, and the
// resource lookups compare against it.
ModuleInstance g_module;

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kKeyGreen = 0x0000FF00u;

// Numbers given as MAKEINTRESOURCEA does fit in 16 bits.
bool IsIntResource(const char* name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Resource names match in any letter case and with either slash.
char Fold(char c) { return c == '\\' ? '/' : ToLowerAscii(c); }

bool SameResourceName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

const ResourceEntry* ModuleResource(HINSTANCE instance, const char* name) {
  if (instance != &g_module) return nullptr;
  return FindResourceEntry(g_resourceTable, name);
}

std::optional<DecodedImage> DecodeResource(HINSTANCE instance, const char* name) {
  const ResourceEntry* entry = ModuleResource(instance, name);
  if (entry == nullptr) return std::nullopt;
  return DecodeBmp(entry->data, entry->size);
}

void SayUnread(const char* name, const std::string& reason) {
  std::fprintf(stderr, "lirae: %s: %s\n", Cp949ToUtf8(name).c_str(), reason.c_str());
}

// The file a picture's game name leads to; a refused name is said.
std::optional<std::string> PicturePath(const char* name) {
  // A number is not a pointer to text, so it is turned away before it can be used as a path.
  if (IsIntResource(name)) return std::nullopt;
  std::string reason;
  std::optional<std::string> path = ResolveGamePath(name, &reason);
  if (!path && !reason.empty()) SayUnread(name, reason);
  return path;
}

std::optional<DecodedImage> DecodeFile(const char* name) {
  const std::optional<std::string> path = PicturePath(name);
  if (!path) return std::nullopt;
  std::string reason;
  std::optional<DecodedImage> image = LoadBmpFile(*path, &reason);
  if (!image) SayUnread(name, reason);
  return image;
}

std::optional<BmpSize> MeasureFile(const char* name) {
  const std::optional<std::string> path = PicturePath(name);
  if (!path) return std::nullopt;
  std::string reason;
  std::optional<BmpSize> size = MeasureBmpFile(*path, &reason);
  if (!size) SayUnread(name, reason);
  return size;
}

// Green is the game's transparent colour, in the icon as in its pictures.
std::unique_ptr<IconResource> MakeIcon(const DecodedImage& image) {
  auto icon = std::make_unique<IconResource>();
  icon->width = image.width;
  icon->height = image.height;
  icon->argb.reserve(image.pixels.size());
  // The key is compared before the alpha is added: 0x0000FF00 becomes 0, fully transparent, while
  // 0x00FF0000 becomes 0xFFFF0000.
  for (uint32_t rgb : image.pixels) icon->argb.push_back(rgb == kKeyGreen ? 0 : (rgb | kOpaque));
  return icon;
}

}  // namespace

// Scans in table order, so the first match wins. A number is compared as a value and not read as a
// string. Refusing null also refuses the number 0, which would otherwise match the first
// unnumbered entry, whose id is 0.
const ResourceEntry* FindResourceEntry(const ResourceEntry* table, const char* nameOrId) {
  if (table == nullptr || nameOrId == nullptr) return nullptr;
  bool byId = IsIntResource(nameOrId);
  auto id = static_cast<unsigned>(reinterpret_cast<uintptr_t>(nameOrId));
  for (const ResourceEntry* entry = table; entry->name != nullptr; ++entry) {
    if (byId ? entry->id == id : SameResourceName(entry->name, nameOrId)) return entry;
  }
  return nullptr;
}

HMODULE GetModuleHandleA(const char* moduleName) { return moduleName == nullptr ? &g_module : nullptr; }

HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int, int, UINT flags) {
  if (name == nullptr || type != IMAGE_BITMAP) return nullptr;
  // For a file the instance plays no part; for a resource, any handle but this module's finds
  // nothing.
  std::optional<DecodedImage> image = (flags & LR_LOADFROMFILE) ? DecodeFile(name) : DecodeResource(instance, name);
  if (!image) return nullptr;
  return CreateGdiBitmap(image->width, image->height, std::move(image->pixels));
}

std::optional<ImageSize> MeasureImageA(HINSTANCE instance, const char* name, UINT flags) {
  if (name == nullptr) return std::nullopt;
  std::optional<BmpSize> size;
  if (flags & LR_LOADFROMFILE) {
    size = MeasureFile(name);
  } else if (const ResourceEntry* entry = ModuleResource(instance, name)) {
    size = MeasureBmp(entry->data, entry->size);
  }
  if (!size) return std::nullopt;
  return ImageSize{size->width, size->height};
}

// Icons are shared and live as long as the program, as loaded icons do.
HICON LoadIconA(HINSTANCE instance, const char* name) {
  // Keyed by table entry, not by name, so a number and a path that lead to the same entry share
  // one icon. Each icon has its own allocation, so handles given out stay valid as the map grows.
  static std::map<const ResourceEntry*, std::unique_ptr<IconResource>> icons;
  if (instance != &g_module) return nullptr;
  const ResourceEntry* entry = FindResourceEntry(g_resourceTable, name);
  if (entry == nullptr) return nullptr;
  auto found = icons.find(entry);
  if (found != icons.end()) return found->second.get();
  std::optional<DecodedImage> image = DecodeBmp(entry->data, entry->size);
  // A failed decode is not stored, so the next request tries again.
  if (!image) return nullptr;
  return icons.emplace(entry, MakeIcon(*image)).first->second.get();
}
