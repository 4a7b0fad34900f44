// Feeds arbitrary bytes to the BMP decoder; every byte of a decoded
// picture is touched so reads of uninitialised pixels would show. The
// measure from the headers must refuse and size exactly as decoding does.
#include <cstddef>
#include <cstdint>

#include "platform/formats/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<DecodedImage> image = DecodeBmp(data, size);
  std::optional<BmpSize> measured = MeasureBmp(data, size);
  if (measured.has_value() != image.has_value()) __builtin_trap();
  if (!image) return 0;
  if (measured->width != image->width || measured->height != image->height) __builtin_trap();
  if (image->pixels.size() != static_cast<size_t>(image->width) * image->height) __builtin_trap();
  uint32_t mix = 0;
  for (uint32_t pixel : image->pixels) mix ^= pixel;
  if (mix & 0xFF000000u) __builtin_trap();  // decoded pixels never carry alpha
  return 0;
}
