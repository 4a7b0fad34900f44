/*
 * Converts between CP949 text and Unicode through iconv, falling back to ASCII when no converter
 * can be opened. Conversions run through Converter::Convert, which hands each undecodable spot to
 * a handler; the handler may append a substitute and says how far to skip, so bad input does not
 * end the conversion. The descriptors belong to one thread each and carry state, which Convert
 * resets before use. Cp949DrawnLength and MultiByteToWideChar build on the same decoder, so they
 * agree with it on what forms a character.
 */
#include "platform/text/cp949.h"

#include <iconv.h>

#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/win32.h"

namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence a lead byte announces; 1 for a stray byte.
size_t Utf8SequenceLength(unsigned char lead) {
  // Continuation bytes and leads from 0xF8 up count as stray. The length is only what the lead
  // promises; the text may end sooner.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// One iconv descriptor per direction and thread, opened on first use:
// opening one costs far more than converting a line.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts text; at each undecodable spot calls onError(rest) which
  // returns how many input bytes to skip. Returns false if any were met.
  template <typename OnError>
  bool Convert(std::string_view text, std::string& out, OnError onError) {
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    bool clean = true;
    // The descriptor is reused between calls, so any state left by the previous text must be
    // cleared first.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char buffer[1024];
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      // Must come before onError: the text converted ahead of the bad spot has to precede the
      // substitute the handler appends.
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      // E2BIG only means that the buffer is full. iconv has moved in and inLeft past what it
      // consumed, so the next round carries on from there.
      if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
      clean = false;
      size_t skip = onError(std::string_view(in, inLeft));
      // Guarantees progress and stays within the text. A three-byte lead with one byte left asks
      // for 3 and skips 1.
      if (skip == 0 || skip > inLeft) skip = inLeft;
      in += skip;
      inLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return clean;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp949ToUtf32() {
  // Naming the byte order keeps a byte-order mark out of the output and matches what
  // Utf32LeToCodePoints expects.
  thread_local Converter converter("UTF-32LE", "CP949");
  return converter;
}

Converter& FromCp949ToUtf8() {
  thread_local Converter converter("UTF-8", "CP949");
  return converter;
}

Converter& FromUtf8ToCp949() {
  thread_local Converter converter("CP949", "UTF-8");
  return converter;
}

std::u32string Utf32LeToCodePoints(const std::string& bytes) {
  std::u32string result;
  result.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    uint32_t value = 0;
    // Starts from the highest byte, so FD FF 00 00 becomes 0xFFFD whatever the byte order of the
    // machine.
    for (int b = 3; b >= 0; --b) value = (value << 8) | static_cast<unsigned char>(bytes[i + b]);
    result.push_back(static_cast<char32_t>(value));
  }
  return result;
}

// Without a converter only ASCII survives.
std::u32string AsciiOnly(std::string_view text) {
  std::u32string result;
  for (char c : text) result.push_back(IsHighByte(c) ? U'\uFFFD' : static_cast<char32_t>(c));
  return result;
}

// Which pairs of a high lead byte and an ASCII trail byte the converter
// reads as one character, asked once for all of them.
class LowTrailPairs {
 public:
  LowTrailPairs() {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      for (int trail = 0; trail < 0x80; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const std::u32string decoded = Cp949ToCodePoints(std::string_view(pair, 2));
        // One code point means that both bytes were taken together; a bad lead followed by its own
        // ASCII character gives two. Without a converter no pair is set.
        pairs_[Bit(pair[0], pair[1])] = decoded.size() == 1 && decoded[0] != U'\uFFFD';
      }
    }
  }
  bool Has(char lead, char trail) const { return pairs_[Bit(lead, trail)]; }

 private:
  static size_t Bit(char lead, char trail) {
    // Seven bits of lead above seven of trail: 0x81 and 0x41 give 128 + 65 = 193. The trail must
    // be below 0x80 to stay in its half.
    return (static_cast<size_t>(static_cast<unsigned char>(lead) & 0x7F) << 7) | static_cast<unsigned char>(trail);
  }
  std::bitset<128 * 128> pairs_;
};

}  // namespace

size_t Cp949DrawnLength(std::string_view text, size_t pos) {
  const size_t bytes = Cp949CharLength(text, pos);
  // Only a high byte followed by an ASCII one, counted as a single byte so far, is in doubt; other
  // cases keep the length already found.
  if (bytes != 1 || pos + 1 >= text.size() || !IsHighByte(text[pos]) || IsHighByte(text[pos + 1])) return bytes;
  // Built on the first doubtful pair, since filling it takes 16384 conversions, and shared by all
  // threads afterwards.
  static const LowTrailPairs pairs;
  return pairs.Has(text[pos], text[pos + 1]) ? 2 : 1;
}

std::u32string Cp949ToCodePoints(std::string_view text) {
  Converter& converter = FromCp949ToUtf32();
  if (!converter.IsOpen()) return AsciiOnly(text);
  std::string utf32;
  converter.Convert(text, utf32, [&utf32](std::string_view) {
    utf32.append("\xFD\xFF\x00\x00", 4);
    // Skips a single byte, so the one after it gets its own chance to start a character.
    return size_t{1};
  });
  return Utf32LeToCodePoints(utf32);
}

std::string Cp949ToUtf8(std::string_view text) {
  Converter& converter = FromCp949ToUtf8();
  std::string result;
  if (!converter.IsOpen()) {
    for (char c : text) IsHighByte(c) ? result.append(kUtf8Replacement) : result.append(1, c);
    return result;
  }
  converter.Convert(text, result, [&result](std::string_view) {
    result.append(kUtf8Replacement);
    return size_t{1};
  });
  return result;
}

std::string Utf8ToCp949(std::string_view text) {
  Converter& converter = FromUtf8ToCp949();
  std::string result;
  if (!converter.IsOpen()) {
    // Replaces byte by byte, so a three-byte character leaves three question marks here but one
    // when the converter is open.
    for (char c : text) result.append(1, IsHighByte(c) ? '?' : c);
    return result;
  }
  converter.Convert(text, result, [&result](std::string_view rest) {
    result.append(1, '?');
    // Skips the whole character, so that its remaining bytes do not each add another question
    // mark.
    return Utf8SequenceLength(static_cast<unsigned char>(rest.front()));
  });
  return result;
}

bool IsValidCp949(std::string_view text) {
  Converter& converter = FromCp949ToUtf32();
  if (!converter.IsOpen()) {
    for (char c : text) {
      if (IsHighByte(c)) return false;
    }
    return true;
  }
  std::string ignored;
  // Convert returns false once a bad spot was met; the converted text itself is not needed.
  return converter.Convert(text, ignored, [](std::string_view) { return size_t{1}; });
}

// CP_ACP is the Korean code page here, as on the machines the game was made
// for; 949 names it explicitly.
int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int byteCount, wchar_t* wide, int wideCount) {
  if (codePage != CP_ACP && codePage != 949) return 0;
  if (text == nullptr || byteCount == 0 || byteCount < -1 || wideCount < 0) return 0;
  // With -1 the terminating null is converted and counted too, so "A" needs 2. With an explicit
  // count no terminator is added.
  size_t length = byteCount == -1 ? std::strlen(text) + 1 : static_cast<size_t>(byteCount);
  std::u32string codePoints = Cp949ToCodePoints(std::string_view(text, length));
  int needed = static_cast<int>(codePoints.size());
  // A wideCount of 0 asks for the size and leaves wide untouched, so it may be null. A buffer that
  // is too small gets nothing written and returns 0.
  if (wideCount == 0) return needed;
  if (wide == nullptr || wideCount < needed) return 0;
  for (int i = 0; i < needed; ++i) wide[i] = static_cast<wchar_t>(codePoints[i]);
  return needed;
}
