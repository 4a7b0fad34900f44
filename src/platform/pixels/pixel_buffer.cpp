/*
 * Translates pixel values between DirectDraw formats, with 8-bit-per-channel ARGB as the common
 * middle form. ChannelMask reduces a format to four masks, and the encode and decode helpers work
 * from those masks alone. PackRgb and UnpackRgb compute a single colour directly, while PixelCodec
 * tabulates the same arithmetic for runs of pixels. FormatConverter joins two codecs, or copies
 * bytes when the layouts match.
 */
#include "platform/pixels/pixel_buffer.h"

#include <bit>

namespace {

// The fixed 3-3-2 palette of 8-bit surfaces, expressed as masks.
constexpr uint32_t kPaletteRed = 0xE0;
constexpr uint32_t kPaletteGreen = 0x1C;
constexpr uint32_t kPaletteBlue = 0x03;

bool IsPalette(const DDPIXELFORMAT& format) { return (format.dwFlags & DDPF_PALETTEINDEXED8) != 0; }

bool IsContiguous(uint32_t mask) {
  // Returns early because countr_zero gives 32 for 0, and a 32-bit value cannot be shifted by that
  // much.
  if (mask == 0) return true;
  const uint32_t shifted = mask >> std::countr_zero(mask);
  // A solid run of ones plus one shares no bit with itself: 0x7E0 shifts down to 0x3F, and 0x3F &
  // 0x40 is 0. A mask with a gap, such as 5, leaves 5 & 6 = 4.
  return (shifted & (shifted + 1)) == 0;
}

bool RgbMasksValid(const DDPIXELFORMAT& format) {
  const uint32_t alpha = (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0;
  const uint32_t masks[] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask, alpha};
  // Taken in 64 bits so that a 32-bit format does not shift by the full width of its type.
  const uint64_t limit = (uint64_t{1} << format.dwRGBBitCount) - 1;
  uint32_t seen = 0;
  for (uint32_t mask : masks) {
    // Overlapping masks would make one channel's bits change another's when the encoded values are
    // joined.
    if (!IsContiguous(mask) || (seen & mask) != 0 || mask > limit) return false;
    seen |= mask;
  }
  return format.dwRBitMask && format.dwGBitMask && format.dwBBitMask;
}

// Widens an n-bit channel value to 8 bits by repeating its bits.
uint32_t Widen(uint32_t value, int bits) {
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  // The value goes to the top and its copies fill the rest, so 0 stays 0 and the maximum becomes
  // 255. Five bits 10110 become 10110000, then 10110101. Needs bits above 0, or shift would stay 0
  // and the loop never end.
  uint32_t result = value << (8 - bits);
  for (int shift = bits; shift < 8; shift *= 2) result |= result >> shift;
  return result & 0xFF;
}

}  // namespace

int BytesPerPixel(const DDPIXELFORMAT& format) {
  if (IsPalette(format)) return 1;
  // Rounds up to whole bytes, so 15 bits take 2.
  return static_cast<int>((format.dwRGBBitCount + 7) / 8);
}

bool IsSupportedPixelFormat(const DDPIXELFORMAT& format) {
  if (format.dwFlags & DDPF_FOURCC) return false;
  // Asked before the RGB test, so a palette format is judged by its bit count and never by its
  // masks. Depth formats likewise skip the mask check.
  if (IsPalette(format)) return format.dwRGBBitCount == 8;
  const DWORD bits = format.dwRGBBitCount;
  if (format.dwFlags & DDPF_ZBUFFER) return bits == 16 || bits == 24 || bits == 32;
  if (!(format.dwFlags & DDPF_RGB)) return false;
  if (bits != 16 && bits != 24 && bits != 32) return false;
  return RgbMasksValid(format);
}

// The format's mask of ARGB channel i (0 blue, 1 green, 2 red, 3 alpha).
static uint32_t ChannelMask(const DDPIXELFORMAT& format, int i) {
  if (IsPalette(format)) {
    const uint32_t masks[] = {kPaletteBlue, kPaletteGreen, kPaletteRed, 0};
    return masks[i];
  }
  // The alpha mask counts only when the format's flags say it has alpha.
  const uint32_t alpha = (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0;
  const uint32_t masks[] = {format.dwBBitMask, format.dwGBitMask, format.dwRBitMask, alpha};
  return masks[i];
}

// The channel's raw value for an 8-bit level: the level's top bits, or the
// level shifted up for channels wider than 8 bits.
static uint32_t EncodeLevel(uint32_t level, int bits, int shift) {
  const uint32_t raw = bits >= 8 ? level << (bits - 8) : level >> (8 - bits);
  return raw << shift;
}

static uint32_t EncodeChannel(uint32_t mask, uint32_t level) {
  if (mask == 0) return 0;
  return EncodeLevel(level, std::popcount(mask), std::countr_zero(mask));
}

static uint32_t DecodeChannel(uint32_t mask, uint32_t value) {
  // Keeps an absent channel away from Widen, which cannot take 0 bits.
  if (mask == 0) return 0;
  const int bits = std::popcount(mask);
  return Widen((value & mask) >> std::countr_zero(mask), bits);
}

PixelCodec::PixelCodec(const DDPIXELFORMAT& format) : bytes_(BytesPerPixel(format)) {
  for (int i = 0; i < 4; ++i) {
    Channel& c = channels_[i];
    const uint32_t mask = ChannelMask(format, i);
    colourBits_ |= mask;
    if (mask == 0) continue;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    // Channels wider than 8 bits are tabulated by their top 8 only, which keeps widen to 256
    // entries. A 10-bit channel drops 2 and a 5-bit one none, giving raw masks of 255 and 31.
    c.dropped = c.bits > 8 ? c.bits - 8 : 0;
    c.rawMask = (1u << (c.bits - c.dropped)) - 1;
    for (uint32_t raw = 0; raw <= c.rawMask; ++raw) {
      // The raw value is put back in its place in the pixel, since DecodeChannel expects a whole
      // pixel value.
      c.widen[raw] = static_cast<uint8_t>(DecodeChannel(mask, (raw << c.dropped) << c.shift));
    }
    for (uint32_t level = 0; level < 256; ++level) c.encode[level] = EncodeLevel(level, c.bits, c.shift);
  }
}

uint32_t PixelCodec::FromArgb(uint32_t argb) const {
  // The table entries are already shifted into place, so joining them is enough.
  return channels_[0].encode[argb & 0xFF] | channels_[1].encode[(argb >> 8) & 0xFF] |
         channels_[2].encode[(argb >> 16) & 0xFF] | channels_[3].encode[argb >> 24];
}

uint32_t PackRgb(const DDPIXELFORMAT& format, uint8_t r, uint8_t g, uint8_t b) {
  // In ChannelMask's order, blue first. Alpha bits are left 0. In 5-6-5, red 255, green 128 and
  // blue 0 give 0xF800 | 0x0400 = 0xFC00.
  const uint32_t levels[] = {b, g, r};
  uint32_t value = 0;
  for (int i = 0; i < 3; ++i) value |= EncodeChannel(ChannelMask(format, i), levels[i]);
  return value;
}

void UnpackRgb(const DDPIXELFORMAT& format, uint32_t value, uint8_t* r, uint8_t* g, uint8_t* b) {
  // A null output pointer skips that channel.
  if (r) *r = static_cast<uint8_t>(DecodeChannel(ChannelMask(format, 2), value));
  if (g) *g = static_cast<uint8_t>(DecodeChannel(ChannelMask(format, 1), value));
  if (b) *b = static_cast<uint8_t>(DecodeChannel(ChannelMask(format, 0), value));
}

static bool InBuffer(const PixelBuffer& buffer, int x, int y) {
  return buffer.pixels && x >= 0 && y >= 0 && x < buffer.width && y < buffer.height;
}

uint32_t ReadPixel(const PixelBuffer& buffer, int x, int y) {
  // Outside the buffer reads as 0, which a caller cannot tell from a pixel of value 0.
  if (!InBuffer(buffer, x, y)) return 0;
  return LoadPixelValue(PixelAt(buffer, x, y), BytesPerPixel(buffer.format));
}

void WritePixel(const PixelBuffer& buffer, int x, int y, uint32_t value) {
  if (!InBuffer(buffer, x, y)) return;
  StorePixelValue(PixelAt(buffer, x, y), BytesPerPixel(buffer.format), value);
}

static bool SameLayout(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  if (BytesPerPixel(a) != BytesPerPixel(b) || IsPalette(a) != IsPalette(b)) return false;
  // Palette formats share the one fixed palette, so their mask fields do not matter.
  if (IsPalette(a)) return true;
  const uint32_t alphaA = (a.dwFlags & DDPF_ALPHAPIXELS) ? a.dwRGBAlphaBitMask : 0;
  const uint32_t alphaB = (b.dwFlags & DDPF_ALPHAPIXELS) ? b.dwRGBAlphaBitMask : 0;
  return a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
         alphaA == alphaB;
}

FormatConverter::FormatConverter(const DDPIXELFORMAT& from, const DDPIXELFORMAT& to)
    : same_(SameLayout(from, to)), fromBytes_(BytesPerPixel(from)) {
  // Equal layouts need no codecs, which spares filling their tables; Row then must not touch from_
  // or to_.
  if (same_) return;
  from_.emplace(from);
  to_.emplace(to);
}

void FormatConverter::Row(const uint8_t* source, uint8_t* dest, int count) const {
  if (same_) {
    // memmove allows source and dest to overlap.
    std::memmove(dest, source, static_cast<size_t>(count) * fromBytes_);
    return;
  }
  const int toBytes = to_->Bytes();
  for (int i = 0; i < count; ++i) {
    const uint32_t argb = from_->ToArgb(LoadPixelValue(source + i * fromBytes_, fromBytes_));
    StorePixelValue(dest + i * toBytes, toBytes, to_->FromArgb(argb));
  }
}

void ConvertRow(const DDPIXELFORMAT& from, const uint8_t* source, const DDPIXELFORMAT& to, uint8_t* dest, int count) {
  // Sets up a converter for this one row; for many rows, keeping one FormatConverter avoids
  // filling the tables each time.
  FormatConverter(from, to).Row(source, dest, count);
}
