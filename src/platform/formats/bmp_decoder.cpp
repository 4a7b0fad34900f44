/*
 * Decodes BMP pictures, uncompressed, bit-field or run-length coded, into 0x00RRGGBB pixels with
 * the top row first, and measures them without decoding where it can. The entry points all rely on
 * Parse, which checks the headers, the room for the pixels and the palette before any pixel memory
 * is taken. Uncompressed rows are then read without further tests, on the strength of those
 * checks. A run-length stream can only be judged by decoding it, so measuring such a picture runs
 * the whole decoder.
 */
#include "platform/formats/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/formats/data_file.h"

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kMaxInfoHeaderSize = 124;
// The largest bitmap allowed, at 32 bits, plus room for headers.
constexpr uint64_t kMaxFileSize = kMaxBitmapPixels * 4 + 64 * 1024;

// Little-endian reads that fail instead of running past the end.
class ByteView {
 public:
  // Holds a pointer and owns nothing, so the bytes have to outlive the view and every Sub made
  // from it.
  ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Size() const { return size_; }
  // Subtracts instead of adding, because offset + count could wrap round and pass the test.
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  // This and the readers below test nothing themselves: the caller has to know, from Has or an
  // earlier size check, that the bytes are there.
  uint8_t U8(size_t offset) const { return data_[offset]; }
  uint16_t U16(size_t offset) const { return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8)); }
  uint32_t U32(size_t offset) const { return U16(offset) | (static_cast<uint32_t>(U16(offset + 2)) << 16); }
  int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  ByteView Sub(size_t offset, size_t count) const { return ByteView(data_ + offset, count); }

 private:
  const uint8_t* data_;
  size_t size_;
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
class Channel {
 public:
  explicit Channel(uint32_t mask) : mask_(mask) {
    // A mask of 0 has no lowest bit for the loop to find; max_ stays 0 and Extract gives 0. For
    // 0x7C00 the shift comes to 10 and max_ to 31.
    if (mask == 0) return;
    while (((mask >> shift_) & 1) == 0) ++shift_;
    max_ = mask >> shift_;
  }

  uint32_t Extract(uint32_t pixel) const {
    if (max_ == 0) return 0;
    // Scales with rounding: 16 out of 31 gives (4080 + 15) / 31 = 132. It takes 64 bits because a
    // wide mask times 255 would overflow 32.
    uint64_t value = (pixel & mask_) >> shift_;
    return static_cast<uint32_t>((value * 255 + max_ / 2) / max_);
  }

 private:
  uint32_t mask_;
  int shift_ = 0;
  uint32_t max_ = 0;
};

// A core header sets only the size and the bit count, so the defaults here make it uncompressed,
// bottom-up and with a full palette.
struct BmpHeader {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t imageSize = 0;
  uint32_t coloursUsed = 0;
  size_t infoSize = 0;
  size_t pixelOffset = 0;
  std::array<uint32_t, 3> masks{};  // red, green, blue
};

bool IsBitfields(uint32_t compression) { return compression == kBiBitfields || compression == kBiAlphaBitfields; }

bool ReadCoreHeader(const ByteView& file, BmpHeader& header) {
  if (!file.Has(kFileHeaderSize, kCoreHeaderSize)) return false;
  // Both sides are unsigned 16-bit values in this header, so there is no negative height to mark a
  // top-down picture.
  header.width = file.U16(18);
  header.height = file.U16(20);
  header.bitCount = file.U16(24);
  return true;
}

bool ReadInfoHeader(const ByteView& file, BmpHeader& header) {
  if (!file.Has(kFileHeaderSize, header.infoSize)) return false;
  // Held in 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits. A
  // negative height means that the rows run from the top down.
  int64_t height = file.I32(22);
  header.width = file.I32(18);
  header.topDown = height < 0;
  // Checked before the value is narrowed to int.
  if (std::abs(height) > kMaxBitmapSide) return false;
  header.height = static_cast<int>(std::abs(height));
  header.bitCount = file.U16(28);
  header.compression = file.U32(30);
  header.imageSize = file.U32(34);
  header.coloursUsed = file.U32(46);
  if (!IsBitfields(header.compression)) return true;
  // The masks sit in the larger headers, or just after a 40-byte one.
  if (!file.Has(54, 12)) return false;
  header.masks = {file.U32(54), file.U32(58), file.U32(62)};
  return true;
}

// Run-length data is tied to its one depth, so the 256 or 16 palette entries cover each index a
// stream can hold. ReadPalette also counts on the depth being checked, since it shifts by it.
bool HasSupportedFormat(const BmpHeader& header) {
  switch (header.compression) {
    case kBiRgb:
      return header.bitCount == 1 || header.bitCount == 4 || header.bitCount == 8 || header.bitCount == 16 ||
             header.bitCount == 24 || header.bitCount == 32;
    case kBiRle8:
      return header.bitCount == 8;
    case kBiRle4:
      return header.bitCount == 4;
    case kBiBitfields:
    case kBiAlphaBitfields:
      return header.bitCount == 16 || header.bitCount == 32;
    default:
      return false;
  }
}

// head holds the file's first bytes (all of them, or at least kBmpHeadBytes);
// fileSize is the whole file's.
std::optional<BmpHeader> ReadHeader(const ByteView& file, uint64_t fileSize) {
  // Eighteen bytes take in the info header's own size field, which decides the layout of what
  // follows.
  if (!file.Has(0, kFileHeaderSize + 4) || file.U8(0) != 'B' || file.U8(1) != 'M') return std::nullopt;
  BmpHeader header;
  header.pixelOffset = file.U32(10);
  header.infoSize = file.U32(14);
  bool read = false;
  if (header.infoSize == kCoreHeaderSize) {
    read = ReadCoreHeader(file, header);
  } else if (header.infoSize >= kInfoHeaderSize && header.infoSize <= kMaxInfoHeaderSize) {
    read = ReadInfoHeader(file, header);
  }
  if (!read || !HasSupportedFormat(header)) return std::nullopt;
  if (header.width <= 0 || header.height <= 0 || header.width > kMaxBitmapSide) return std::nullopt;
  // The product is made in 64 bits, so it cannot overflow before it is compared.
  if (int64_t{header.width} * header.height > kMaxBitmapPixels) return std::nullopt;
  // PixelDataFits and RleStream subtract this offset from the file size and rely on it being
  // smaller.
  if (header.pixelOffset >= fileSize) return std::nullopt;
  // Uncompressed 16-bit pixels carry no masks of their own: they have five bits each of red, green
  // and blue, with the top bit unused.
  if (header.compression == kBiRgb && header.bitCount == 16) header.masks = {0x7C00, 0x03E0, 0x001F};
  return header;
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// The colour table; indices past its end draw black.
std::optional<std::vector<uint32_t>> ReadPalette(const ByteView& file, const BmpHeader& header) {
  // Core headers are followed by three-byte entries, the larger ones by four-byte entries whose
  // last byte is ignored. An 8-bit core file with pixels at 410 has (410 - 26) / 3 = 128 colours.
  size_t entrySize = header.infoSize == kCoreHeaderSize ? 3 : 4;
  size_t maxColours = size_t{1} << header.bitCount;
  size_t colours = header.coloursUsed == 0 ? maxColours : std::min<size_t>(header.coloursUsed, maxColours);
  size_t offset = kFileHeaderSize + header.infoSize;
  // A table cut short by the pixel data (usual for OS/2 files) holds what fits.
  if (header.pixelOffset >= offset) colours = std::min(colours, (header.pixelOffset - offset) / entrySize);
  if (!file.Has(offset, colours * entrySize)) return std::nullopt;
  // Sized for the bit depth and not for the entries present, so that an index from the pixels
  // needs no range check.
  std::vector<uint32_t> palette(maxColours, 0);
  for (size_t i = 0; i < colours; ++i) {
    size_t entry = offset + i * entrySize;
    // Entries are stored as blue, green, red.
    palette[i] = Rgb(file.U8(entry + 2), file.U8(entry + 1), file.U8(entry));
  }
  return palette;
}

class PixelSink {
 public:
  PixelSink(DecodedImage& image, bool topDown) : image_(image), topDown_(topDown) {}

  // Writes at column x of the row'th row in file order; outside is dropped.
  void Put(int64_t x, int64_t row, uint32_t colour) {
    if (x < 0 || x >= image_.width || row < 0 || row >= image_.height) return;
    // Files usually start with the bottom row: in a picture 10 high, file row 0 goes to y 9.
    int64_t y = topDown_ ? row : image_.height - 1 - row;
    image_.pixels[static_cast<size_t>(y * image_.width + x)] = colour;
  }

 private:
  DecodedImage& image_;
  bool topDown_;
};

// The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at bit 12,
// which is byte 1 with a shift of 0, the low half.
uint32_t ReadPaletteIndex(const ByteView& row, int x, int bitCount) {
  int bitOffset = x * bitCount;
  uint8_t byte = row.U8(static_cast<size_t>(bitOffset / 8));
  int shift = 8 - bitCount - bitOffset % 8;
  return (byte >> shift) & ((1u << bitCount) - 1);
}

class DirectColour {
 public:
  explicit DirectColour(const BmpHeader& header)
      : bitCount_(header.bitCount),
        plain_(header.compression == kBiRgb),
        red_(header.masks[0]),
        green_(header.masks[1]),
        blue_(header.masks[2]) {}

  uint32_t At(const ByteView& row, int x) const {
    if (bitCount_ == 24) {
      size_t offset = static_cast<size_t>(x) * 3;
      return Rgb(row.U8(offset + 2), row.U8(offset + 1), row.U8(offset));
    }
    uint32_t value = bitCount_ == 16 ? row.U16(static_cast<size_t>(x) * 2) : row.U32(static_cast<size_t>(x) * 4);
    // An uncompressed 32-bit pixel is already in the output's order; only its top byte has to go.
    if (bitCount_ == 32 && plain_) return value & 0x00FFFFFF;
    return Rgb(red_.Extract(value), green_.Extract(value), blue_.Extract(value));
  }

 private:
  int bitCount_;
  bool plain_;
  Channel red_;
  Channel green_;
  Channel blue_;
};

// Rows are padded to whole 32-bit units: 5 pixels at 24 bits fill 15 bytes and take 16.
size_t RowStride(const BmpHeader& header) {
  return (static_cast<size_t>(header.width) * header.bitCount + 31) / 32 * 4;
}

size_t RowPixelBytes(const BmpHeader& header) { return (static_cast<size_t>(header.width) * header.bitCount + 7) / 8; }

// The last row's padding may be missing; its pixels may not.
bool UncompressedDataFits(uint64_t fileSize, const BmpHeader& header) {
  // Every row but the last counts with its padding: three rows of 5 pixels at 24 bits need 16 * 2
  // + 15 = 47 bytes.
  const uint64_t bytes = uint64_t{RowStride(header)} * (header.height - 1) + RowPixelBytes(header);
  return header.pixelOffset <= fileSize && bytes <= fileSize - header.pixelOffset;
}

void DecodeUncompressed(const ByteView& file, const BmpHeader& header, const std::vector<uint32_t>& palette,
                        DecodedImage& image) {
  DirectColour direct(header);
  PixelSink sink(image, header.topDown);
  for (int row = 0; row < header.height; ++row) {
    // Needs no bounds test because Parse has compared the same stride and row length with the file
    // size. The view leaves the padding out.
    ByteView rowBytes = file.Sub(header.pixelOffset + RowStride(header) * row, RowPixelBytes(header));
    for (int x = 0; x < header.width; ++x) {
      uint32_t colour =
          header.bitCount <= 8 ? palette[ReadPaletteIndex(rowBytes, x, header.bitCount)] : direct.At(rowBytes, x);
      sink.Put(x, row, colour);
    }
  }
}

// Run-length streams of 8-bit or 4-bit indices. Runs may overshoot a row
// or the image; what falls outside is dropped, and pixels the stream skips
// keep colour 0, as in a zeroed indexed bitmap.
class RleDecoder {
 public:
  RleDecoder(const ByteView& stream, const std::vector<uint32_t>& palette, const BmpHeader& header, DecodedImage& image)
      : stream_(stream),
        palette_(palette),
        width_(header.width),
        height_(header.height),
        nibbles_(header.compression == kBiRle4),
        sink_(image, header.topDown) {}

  // Reads pairs of bytes: a count above 0 repeats the second byte, a count of 0 makes it an
  // escape. Only escapes move to another row, so a stream that fills its last row still needs an
  // end of line or the end marker, or it fails for lack of bytes.
  bool Decode() {
    while (row_ < height_) {
      if (!stream_.Has(pos_, 2)) return false;
      uint8_t count = stream_.U8(pos_);
      uint8_t value = stream_.U8(pos_ + 1);
      pos_ += 2;
      if (count > 0) {
        Run(count, value);
      } else if (!Escape(value)) {
        return done_;
      }
    }
    return true;
  }

 private:
  void Put(uint32_t index) {
    sink_.Put(x_, row_, palette_[index]);
    // Stopping at the width keeps the rest of an overlong run outside the picture, where the sink
    // drops it.
    x_ = std::min<int64_t>(x_ + 1, width_);
  }

  void Run(uint8_t count, uint8_t value) {
    // At 4 bits the two halves of the byte take turns, high one first: count 5 with 0x12 draws 1,
    // 2, 1, 2, 1.
    for (int i = 0; i < count; ++i) Put(nibbles_ ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
  }

  // Returns false when decoding must stop: the end marker (done_ set) or
  // a stream that ends inside an escape.
  bool Escape(uint8_t code) {
    switch (code) {
      case 0:
        x_ = 0;
        ++row_;
        return true;
      case 1:
        done_ = true;
        return false;
      case 2:
        if (!stream_.Has(pos_, 2)) return false;
        // Moves right and onward by rows without drawing; the pixels passed over keep the
        // background.
        x_ = std::min<int64_t>(x_ + stream_.U8(pos_), width_);
        row_ += stream_.U8(pos_ + 1);
        pos_ += 2;
        return true;
      default:
        return Absolute(code);
    }
  }

  bool Absolute(uint8_t count) {
    // At 4 bits, 5 pixels take 3 bytes and the position moves by 4. The padding byte need not
    // exist: a position past the end just makes the next Has fail.
    size_t bytes = nibbles_ ? (count + 1) / 2 : count;
    if (!stream_.Has(pos_, bytes)) return false;
    for (int i = 0; i < count; ++i) {
      uint8_t byte = stream_.U8(pos_ + (nibbles_ ? i / 2 : i));
      Put(nibbles_ ? ((i % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte);
    }
    pos_ += (bytes + 1) & ~size_t{1};  // runs are padded to 16 bits
    return true;
  }

  ByteView stream_;
  const std::vector<uint32_t>& palette_;
  int width_;
  int height_;
  bool nibbles_;
  PixelSink sink_;
  size_t pos_ = 0;
  int64_t x_ = 0;
  int64_t row_ = 0;
  bool done_ = false;
};

bool IsRle(const BmpHeader& header) { return header.compression == kBiRle8 || header.compression == kBiRle4; }

// Everything that can be checked before the pixels are allocated.
bool PixelDataFits(uint64_t fileSize, const BmpHeader& header) {
  if (!IsRle(header)) return UncompressedDataFits(fileSize, header);
  // A size of 0 passes here, and RleStream then takes everything up to the end of the file.
  return header.imageSize <= fileSize - header.pixelOffset;
}

struct ParsedBmp {
  BmpHeader header;
  std::vector<uint32_t> palette;  // empty above 8 bits a pixel
};

// All that decides whether a file decodes, short of a run-length stream:
// the headers, the palette and the room for the pixels. Every byte it reads
// lies within the first kBmpHeadBytes.
std::optional<ParsedBmp> Parse(const ByteView& head, uint64_t fileSize) {
  std::optional<BmpHeader> header = ReadHeader(head, fileSize);
  if (!header || !PixelDataFits(fileSize, *header)) return std::nullopt;
  ParsedBmp parsed{*header, {}};
  // From here on an empty palette means direct colour, which DecodeBmp uses to choose the
  // background.
  if (header->bitCount > 8) return parsed;
  std::optional<std::vector<uint32_t>> palette = ReadPalette(head, *header);
  if (!palette) return std::nullopt;
  parsed.palette = std::move(*palette);
  return parsed;
}

// Parses from no more than the first kBmpHeadBytes, as a measure does.
std::optional<ParsedBmp> ParseHead(const uint8_t* head, size_t headSize, uint64_t fileSize) {
  // Capping the view makes a picture in memory get the same verdict as a file of which only the
  // start was read.
  return Parse(ByteView(head, std::min(headSize, kBmpHeadBytes)), fileSize);
}

// Wants the whole file, not just its head, since the pixels may start beyond the head.
ByteView RleStream(const ByteView& file, const BmpHeader& header) {
  size_t available = file.Size() - header.pixelOffset;
  return file.Sub(header.pixelOffset, header.imageSize == 0 ? available : header.imageSize);
}

}  // namespace

std::optional<DecodedImage> DecodeBmp(const uint8_t* data, size_t size) {
  if (data == nullptr) return std::nullopt;
  ByteView file(data, size);
  std::optional<ParsedBmp> parsed = Parse(file, size);
  if (!parsed) return std::nullopt;
  const BmpHeader& header = parsed->header;
  const std::vector<uint32_t>& palette = parsed->palette;
  DecodedImage image;
  image.width = header.width;
  image.height = header.height;
  // Fills with colour 0 first, because a run-length stream may skip pixels or end early.
  image.pixels.assign(static_cast<size_t>(header.width) * header.height, palette.empty() ? 0 : palette[0]);
  if (!IsRle(header)) {
    DecodeUncompressed(file, header, palette, image);
    return image;
  }
  RleDecoder decoder(RleStream(file, header), palette, header, image);
  // A broken stream gives no picture at all, not the part drawn so far.
  if (!decoder.Decode()) return std::nullopt;
  return image;
}

std::optional<BmpSize> MeasureBmp(const uint8_t* data, size_t size) {
  if (data == nullptr) return std::nullopt;
  std::optional<ParsedBmp> parsed = ParseHead(data, size, size);
  if (!parsed) return std::nullopt;
  // The header alone cannot promise that the stream holds, so the picture counts as measured only
  // if it also decodes.
  if (IsRle(parsed->header) && !DecodeBmp(data, size)) return std::nullopt;
  return BmpSize{parsed->header.width, parsed->header.height};
}

constexpr char kNotShown[] = "not a BMP picture this engine can show, or its pixels are not in the file";

// reason has to point to a string: it is written without a null check when decoding fails.
std::optional<DecodedImage> LoadBmpFile(const std::string& path, std::string* reason) {
  std::vector<uint8_t> bytes;
  if (!ReadDataFile(path, kMaxFileSize, &bytes, reason)) return std::nullopt;
  std::optional<DecodedImage> image = DecodeBmp(bytes.data(), bytes.size());
  if (!image) *reason = kNotShown;
  return image;
}

std::optional<BmpSize> MeasureBmpFile(const std::string& path, std::string* reason) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (!ReadDataFileStart(path, kMaxFileSize, kBmpHeadBytes, &head, &size, reason)) return std::nullopt;
  // The whole file's size goes in beside the head, so the room for the pixels is checked without
  // reading them.
  std::optional<ParsedBmp> parsed = ParseHead(head.data(), head.size(), size);
  if (!parsed) {
    *reason = kNotShown;
    return std::nullopt;
  }
  if (!IsRle(parsed->header)) return BmpSize{parsed->header.width, parsed->header.height};
  // Reads the file again in full for a run-length picture; LoadBmpFile gives the reason if that
  // fails.
  std::optional<DecodedImage> image = LoadBmpFile(path, reason);
  if (!image) return std::nullopt;
  return BmpSize{image->width, image->height};
}
