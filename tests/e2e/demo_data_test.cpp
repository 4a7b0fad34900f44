// The bundled game's pictures and songs as the engine relies on them: sizes,
// transparent green only where a colour key applies, overlays that meet
// their faces without a seam, and songs that loop on a bar line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ddraw/driver_profile.h"
#include "platform/pixels/pixel_buffer.h"
#include "support/scratch_files.h"

namespace demo_test {
namespace {

constexpr uint32_t kKey = 0x00FF00;

uint32_t Le(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | d.at(at + i);
  return value;
}

uint32_t Be(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | d.at(at + i);
  return value;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::string DataPath(const std::string& name) { return std::string(LIRAE_SOURCE_DIR) + "/demo/data/" + name + ".bmp"; }

// The bundled pictures are 24-bit, uncompressed, bottom-up.
::testing::AssertionResult ReadPicture(const std::string& name, Picture* out) {
  const std::vector<uint8_t> d = ReadFileBytes(DataPath(name));
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return ::testing::AssertionFailure() << name << ": not a BMP";
  if (Le(d, 28, 2) != 24 || Le(d, 30, 4) != 0) return ::testing::AssertionFailure() << name << ": not plain 24-bit";
  out->width = static_cast<int>(Le(d, 18, 4));
  out->height = static_cast<int>(Le(d, 22, 4));
  const size_t offset = Le(d, 10, 4);
  const size_t row = (static_cast<size_t>(out->width) * 3 + 3) & ~size_t{3};
  if (d.size() < offset + row * out->height) return ::testing::AssertionFailure() << name << ": pixels cut short";
  out->pixels.clear();
  for (int y = 0; y < out->height; ++y) {
    const size_t line = offset + row * (out->height - 1 - y);
    for (int x = 0; x < out->width; ++x) {
      const size_t p = line + 3 * static_cast<size_t>(x);
      out->pixels.push_back((uint32_t{d[p + 2]} << 16) | (uint32_t{d[p + 1]} << 8) | d[p]);
    }
  }
  return ::testing::AssertionSuccess();
}

int Count(const Picture& picture, bool (*match)(uint32_t)) {
  int count = 0;
  for (uint32_t pixel : picture.pixels) count += match(pixel) ? 1 : 0;
  return count;
}

bool IsKey(uint32_t pixel) { return pixel == kKey; }

// Greens close enough to the key to look like a fringe around a keyed shape.
bool IsNearKey(uint32_t pixel) {
  const uint32_t r = pixel >> 16, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return pixel != kKey && g >= 200 && r <= 80 && b <= 80;
}

struct PictureFacts {
  const char* name;
  int width;
  int height;
  bool keyed;  // drawn with the green colour key
};

void PrintTo(const PictureFacts& facts, std::ostream* out) { *out << facts.name; }

const PictureFacts kPictures[] = {
    {"yr", 169, 420, true},         {"hr", 272, 400, true},
    {"em", 198, 366, true},         {"yr_e", 3 * 76, 31, false},
    {"yr_m", 3 * 26, 20, false},    {"hr_e", 3 * 81, 32, false},
    {"hr_m", 3 * 25, 21, false},    {"textwnd", 580, 114, true},
    {"textwnd_btn", 34, 14, true},  {"textwnd_wait", 6 * 29, 24, true},
    {"selwnd", 520, 50, true},      {"selcheck", 28, 32, true},
    {"title", 640, 480, false},     {"menuitem", 261, 152, false},
    {"op_bg00s", 512, 512, false},  {"op_bg01s", 512, 512, false},
    {"op_bg02s", 512, 512, false},  {"bg_town", 640, 480, false},
    {"bg_room", 640, 480, false},   {"bg_observatory", 640, 480, false},
    {"bg_hill", 640, 480, false},   {"bg_glimpse", 640, 480, false},
    {"bg_meteor", 640, 480, false},
};

class DemoPicture : public testing::TestWithParam<PictureFacts> {};

TEST_P(DemoPicture, HasItsSizeAndGreenOnlyWhereKeyed) {
  const PictureFacts& facts = GetParam();
  Picture picture;
  ASSERT_TRUE(ReadPicture(facts.name, &picture));
  EXPECT_EQ(picture.width, facts.width);
  EXPECT_EQ(picture.height, facts.height);
  if (facts.keyed) {
    EXPECT_GT(Count(picture, IsKey), 0) << "a keyed picture with nothing transparent";
  } else {
    EXPECT_EQ(Count(picture, IsKey), 0) << "green would show: this picture is drawn without a key";
  }
  EXPECT_EQ(Count(picture, IsNearKey), 0);
}

INSTANTIATE_TEST_SUITE_P(Bundled, DemoPicture, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureFacts>& info) { return std::string(info.param.name); });

// The opening draws its backgrounds as 16-bit (5-6-5) textures. Their skies
// are smooth gradients, dithered to that grid in the files: down any column
// the texture changes value every few pixels instead of falling into broad
// bands (plain rounding of the same skies holds one value for 40 to 75).
TEST(DemoOpening, BackgroundsShowNoBandsIn16Bits) {
  constexpr int kSkyRows = 250;  // above the sea, the hills and the town in all three
  constexpr int kWidestBand = 14;
  const DDPIXELFORMAT format = PixelFormatRgb565();
  for (const char* name : {"op_bg00s", "op_bg01s", "op_bg02s"}) {
    Picture picture;
    ASSERT_TRUE(ReadPicture(name, &picture));
    ASSERT_GE(picture.height, kSkyRows);
    for (int x = 0; x < 16; ++x) {  // every place in the dither pattern
      int widest = 0;
      for (int y = 0, run = 0; y < kSkyRows; ++y) {
        const auto texel = [&](int row) {
          const uint32_t pixel = picture.At(x, row);
          return PackRgb(format, pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF);
        };
        run = y > 0 && texel(y) == texel(y - 1) ? run + 1 : 1;
        widest = std::max(widest, run);
      }
      EXPECT_LE(widest, kWidestBand) << name << " column " << x;
    }
  }
}

struct OverlayFacts {
  const char* body;
  const char* strip;
  int left;  // offset on the body
  int top;
  int width;  // of one frame
  int height;
};

void PrintTo(const OverlayFacts& facts, std::ostream* out) { *out << facts.strip; }

const OverlayFacts kOverlays[] = {
    {"yr", "yr_e", 42, 49, 76, 31},
    {"yr", "yr_m", 58, 89, 26, 20},
    {"hr", "hr_e", 101, 61, 81, 32},
    {"hr", "hr_m", 129, 103, 25, 21},
};

class DemoOverlay : public testing::TestWithParam<OverlayFacts> {};

// Overlays are painted opaque over the body: every frame must lie on the
// figure and match the body along its edge, or a box shows around the face.
TEST_P(DemoOverlay, FramesMeetTheFaceWithoutASeam) {
  const OverlayFacts& facts = GetParam();
  Picture body, strip;
  ASSERT_TRUE(ReadPicture(facts.body, &body));
  ASSERT_TRUE(ReadPicture(facts.strip, &strip));
  for (int frame = 0; frame < 3; ++frame) {
    int differing = 0;
    for (int y = 0; y < facts.height; ++y) {
      for (int x = 0; x < facts.width; ++x) {
        const bool edge = x == 0 || y == 0 || x == facts.width - 1 || y == facts.height - 1;
        const uint32_t over = strip.At(frame * facts.width + x, y);
        const uint32_t under = body.At(facts.left + x, facts.top + y);
        ASSERT_NE(under, kKey) << "the overlay reaches past the figure at " << x << "," << y;
        if (edge && over != under) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "frame " << frame;
  }
  // The three frames are three different looks.
  for (int frame = 1; frame < 3; ++frame) {
    int differing = 0;
    for (int y = 0; y < facts.height; ++y) {
      for (int x = 0; x < facts.width; ++x) {
        differing += strip.At(frame * facts.width + x, y) != strip.At((frame - 1) * facts.width + x, y) ? 1 : 0;
      }
    }
    EXPECT_GT(differing, 20) << "frames " << frame - 1 << " and " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Bundled, DemoOverlay, testing::ValuesIn(kOverlays),
                         [](const testing::TestParamInfo<OverlayFacts>& info) {
                           return std::string(info.param.strip);
                         });

// The title's highlight strips are cut from the title itself: away from the
// word and its glow, a strip equals the title where it is drawn.
TEST(DemoTitle, HighlightStripsSitOnTheTitle) {
  Picture title, strips;
  ASSERT_TRUE(ReadPicture("title", &title));
  ASSERT_TRUE(ReadPicture("menuitem", &strips));
  const int hitLeft[4] = {491, 453, 416, 380};
  for (int item = 0; item < 4; ++item) {
    const int top = 285 + 38 * item;
    int same = 0, changed = 0;
    for (int y = 0; y < 38; ++y) {
      for (int x = 0; x < 261; ++x) {
        const bool onWord = 352 + x >= hitLeft[item] - 12 && 352 + x < hitLeft[item] + 124;
        const bool equal = strips.At(x, 38 * item + y) == title.At(352 + x, top + y);
        if (!onWord) same += equal ? 1 : 0;
        if (onWord) changed += equal ? 0 : 1;
      }
    }
    EXPECT_GT(same, 38 * 100) << "item " << item;
    EXPECT_GT(changed, 200) << "item " << item << " shows no highlight";
  }
}

struct Song {
  const char* name;
};

void PrintTo(const Song& song, std::ostream* out) { *out << song.name; }

const Song kSongs[] = {{"m_op"}, {"m_menu"}, {"m_room"}, {"m_normal"}, {"m_ba"}, {"m_ed"}};

class DemoSong : public testing::TestWithParam<Song> {};

uint32_t VariableLength(const std::vector<uint8_t>& d, size_t* at) {
  uint32_t value = 0;
  uint8_t byte = 0;
  do {
    byte = d.at((*at)++);
    value = (value << 7) | (byte & 0x7F);
  } while (byte & 0x80);
  return value;
}

// Every track ends on the same tick, on a bar line, with no note left
// sounding: the song loops back to its start without a jolt.
TEST_P(DemoSong, LoopsOnItsLastBarLine) {
  const std::vector<uint8_t> d =
      ReadFileBytes(std::string(LIRAE_SOURCE_DIR) + "/demo/midi/" + GetParam().name + ".mid");
  ASSERT_GE(d.size(), 14u);
  ASSERT_EQ(Be(d, 0, 4), 0x4D546864u);  // "MThd"
  const uint32_t ticksPerQuarter = Be(d, 12, 2);
  const uint32_t tracks = Be(d, 10, 2);
  size_t at = 14;
  uint32_t tempo = 500000, beatsPerBar = 4;
  std::vector<uint32_t> ends;
  for (uint32_t track = 0; track < tracks; ++track) {
    ASSERT_EQ(Be(d, at, 4), 0x4D54726Bu);  // "MTrk"
    const size_t end = at + 8 + Be(d, at + 4, 4);
    at += 8;
    uint32_t tick = 0;
    std::map<int, int> sounding;
    bool ended = false;
    while (at < end && !ended) {
      tick += VariableLength(d, &at);
      const uint8_t status = d.at(at++);
      if (status == 0xFF) {
        const uint8_t type = d.at(at++);
        const uint32_t length = VariableLength(d, &at);
        if (type == 0x51) tempo = Be(d, at, 3);
        if (type == 0x58) beatsPerBar = d.at(at);
        ended = type == 0x2F;
        at += length;
        continue;
      }
      const int kind = status & 0xF0;
      const int key = (status & 0x0F) * 128 + d.at(at);
      const bool on = kind == 0x90 && d.at(at + 1) > 0;
      if (on) ++sounding[key];
      if (kind == 0x80 || (kind == 0x90 && !on)) --sounding[key];
      at += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    }
    ASSERT_TRUE(ended) << "track " << track << " has no end";
    for (const auto& [note, count] : sounding) EXPECT_EQ(count, 0) << "track " << track << " note " << note;
    ends.push_back(tick);
    at = end;
  }
  ASSERT_FALSE(ends.empty());
  for (uint32_t tick : ends) EXPECT_EQ(tick, ends[0]);
  EXPECT_EQ(ends[0] % (ticksPerQuarter * beatsPerBar), 0u);
  const double seconds = ends[0] / static_cast<double>(ticksPerQuarter) * tempo / 1e6;
  EXPECT_GE(seconds, 30.0);
  EXPECT_LE(seconds, 90.0);
}

INSTANTIATE_TEST_SUITE_P(Bundled, DemoSong, testing::ValuesIn(kSongs),
                         [](const testing::TestParamInfo<Song>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demo_test
