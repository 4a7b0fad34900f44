/*
 * Encodes a frame with libpng, one row at a time through a single reused buffer. A local PngFile
 * owns the stdio and libpng handles, so an early return releases whatever had been made by then.
 * libpng reports errors by jumping back to the setjmp in WritePng, which turns the jump into a
 * false return with a reason.
 */
#include "platform/formats/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct PngFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

void FillRgbRow(const uint32_t* source, int width, png_byte* row) {
  for (int x = 0; x < width; ++x) {
    // Shifts pick the channels by value, so host byte order does not matter: 0x00123456 becomes
    // 0x12, 0x34, 0x56.
    row[x * 3] = static_cast<png_byte>(source[x] >> 16);
    row[x * 3 + 1] = static_cast<png_byte>(source[x] >> 8);
    row[x * 3 + 2] = static_cast<png_byte>(source[x]);
  }
}

// The caller says what went wrong, in one line: libpng's own words on
// standard error would be a second.
void JumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
  if (!pixels || width <= 0 || height <= 0) {
    *error = "no frame to write";
    return false;
  }
  PngFile out;
  out.file = std::fopen(path.c_str(), "wb");
  if (!out.file) {
    *error = std::strerror(errno);
    return false;
  }
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
  if (out.png) out.info = png_create_info_struct(out.png);
  if (!out.info) {
    *error = "out of memory";
    return false;
  }
  // Made before setjmp: libpng's error jump must not skip a destructor.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // Cleared so that the handler below can tell a system error, such as a full disk, from a libpng
  // failure that leaves errno alone.
  errno = 0;
  if (setjmp(png_jmpbuf(out.png))) {
    *error = errno != 0 ? std::strerror(errno) : "write failed";
    return false;
  }
  png_init_io(out.png, out.file);
  png_set_IHDR(out.png, out.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(out.png, out.info);
  for (int y = 0; y < height; ++y) {
    FillRgbRow(pixels + static_cast<size_t>(y) * width, width, row.data());
    png_write_row(out.png, row.data());
  }
  png_write_end(out.png, nullptr);
  // What stdio still holds is written only now.
  const int closed = std::fclose(out.file);
  // Cleared even when fclose failed: the stream is gone either way, and the destructor must not
  // close it again.
  out.file = nullptr;
  if (closed == 0) return true;
  *error = std::strerror(errno);
  return false;
}
