/*
 * Packs 3-byte RGB pixels into 32-bit ones for the PNG writer, after checking that the buffer's
 * length fits the given size.
 */
#include "platform/desktop.h"
#include "platform/formats/png_writer.h"

bool WritePicturePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
                     std::string* error) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width <= 0 || height <= 0 || rgb.size() != count * 3) {
    *error = "no picture to write";
    return false;
  }
  std::vector<uint32_t> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    // Bytes 0x12, 0x34, 0x56 become 0x00123456; the top byte stays 0.
    pixels[i] = static_cast<uint32_t>(rgb[i * 3]) << 16 | static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  }
  return WritePng(path, pixels.data(), width, height, error);
}
