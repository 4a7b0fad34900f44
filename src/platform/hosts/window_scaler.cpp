/*
 * Scales 32-bit pixel images, finds what changed between two frames and works out where the client
 * sits in a window. PlaceClient decides the route: a nonzero factor means EnlargeArea can repeat
 * pixels area by area, 0 means ScaleImage must do the whole picture. ScaleImage turns the filter
 * into one list of taps for columns and one for rows, then mixes pixels by them. The functions
 * keep no state between calls.
 */
#include "platform/hosts/window_scaler.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kWeightBits = 8;
constexpr int kWeightOne = 1 << kWeightBits;

// One target column (or row) of a linear pass: the two source pixels it
// mixes and the weight of the second.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;  // of second, in 1/256
};

// Linear from a source of size enlarged by factor (nearest neighbour) to
// size target, pixel centres on pixel centres.
std::vector<Tap> LinearTaps(int source, int factor, int target) {
  std::vector<Tap> taps(static_cast<size_t>(target));
  const int enlarged = source * factor;
  for (int i = 0; i < target; ++i) {
    // Maps the centre of target pixel i back to the enlarged source, clamped so the edges repeat
    // the border pixel. From 2 pixels to 4 at factor 1, the positions are 0, 0.25, 0.75 and 1, so
    // i = 1 mixes pixels 0 and 1 with weight 64.
    const double at = std::clamp((i + 0.5) * enlarged / target - 0.5, 0.0, enlarged - 1.0);
    const int low = static_cast<int>(at);
    const int high = std::min(low + 1, enlarged - 1);
    const int weight = static_cast<int>((at - low) * kWeightOne + 0.5);
    // Dividing by factor turns enlarged positions into source pixels. Inside one enlarged pixel
    // both taps name the same source pixel, so no blending shows there.
    taps[static_cast<size_t>(i)] = Tap{low / factor, high / factor, weight};
  }
  return taps;
}

std::vector<Tap> NearestTaps(int source, int target) {
  std::vector<Tap> taps(static_cast<size_t>(target));
  for (int i = 0; i < target; ++i) {
    // Rounds down, and stays below source because i is below target. The product is taken in 64
    // bits so that large sizes do not overflow.
    const int at = static_cast<int>(static_cast<int64_t>(i) * source / target);
    taps[static_cast<size_t>(i)] = Tap{at, at, 0};
  }
  return taps;
}

std::vector<Tap> TapsFor(ScaleFilter filter, int source, int target) {
  if (filter == ScaleFilter::kNearest) return NearestTaps(source, target);
  // Sharp: the smallest whole enlargement that reaches the target, then
  // linear down to it, so each edge blends over one target pixel at most.
  const int factor = filter == ScaleFilter::kSharp ? std::max(1, (target + source - 1) / source) : 1;
  // For sharp from 640 to 1000 the factor is (1000 + 639) / 640 = 2, so 1280 enlarged pixels are
  // mixed down to 1000. At a target of exactly 1280 the weights are all 0 and the result is plain
  // nearest neighbour.
  return LinearTaps(source, factor, target);
}

// Blends the three colour channels separately; a real blend leaves the top byte 0. Mixing 0 with
// 255 at weight 64 gives (255 * 64 + 128) >> 8 = 64.
uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>(a >> shift & 0xFF);
    const int cb = static_cast<int>(b >> shift & 0xFF);
    // Exact at the ends, rounded in between.
    const int mixed = (ca * (kWeightOne - weight) + cb * weight + kWeightOne / 2) >> kWeightBits;
    out |= static_cast<uint32_t>(mixed) << shift;
  }
  return out;
}

}  // namespace

bool ParseScaleFilter(const std::string& name, ScaleFilter* filter) {
  if (name == "nearest") {
    *filter = ScaleFilter::kNearest;
  } else if (name == "sharp") {
    *filter = ScaleFilter::kSharp;
  } else if (name == "linear") {
    *filter = ScaleFilter::kLinear;
  } else {
    // An unknown name leaves *filter as it was.
    return false;
  }
  return true;
}

// Columns first into each of the two rows a target row needs, then the two
// rows into the target row.
void ScaleImage(ScaleFilter filter, const ImageView& source, const ImageTarget& target) {
  if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) return;
  const std::vector<Tap> columns = TapsFor(filter, source.width, target.width);
  const std::vector<Tap> rows = TapsFor(filter, source.height, target.height);
  std::vector<uint32_t> buffers[2] = {std::vector<uint32_t>(static_cast<size_t>(target.width)),
                                      std::vector<uint32_t>(static_cast<size_t>(target.width))};
  // -1 is no source row, so both buffers start out empty.
  int cached[2] = {-1, -1};
  // The source row scaled across, kept while the next target rows need it.
  auto across = [&](int row, int keep) -> const uint32_t* {
    for (int i = 0; i < 2; ++i) {
      if (cached[i] == row) return buffers[i].data();
    }
    // Never overwrites the buffer holding row keep: upper still points into it while lower is
    // being made.
    const int slot = cached[0] == keep ? 1 : 0;
    const uint32_t* line = source.pixels + static_cast<size_t>(row) * source.pitch;
    uint32_t* out = buffers[slot].data();
    for (size_t x = 0; x < columns.size(); ++x) {
      out[x] = Mix(line[columns[x].first], line[columns[x].second], columns[x].weight);
    }
    cached[slot] = row;
    return out;
  };
  for (int y = 0; y < target.height; ++y) {
    const Tap& tap = rows[static_cast<size_t>(y)];
    const uint32_t* upper = across(tap.first, -1);
    // At weight 0 Mix returns the upper pixel, so the second row need not be scaled.
    const uint32_t* lower = tap.weight == 0 ? upper : across(tap.second, tap.first);
    uint32_t* out = target.pixels + static_cast<size_t>(y) * target.pitch;
    for (int x = 0; x < target.width; ++x) out[x] = Mix(upper[x], lower[x], tap.weight);
  }
}

// Builds the first target row of each source row, then copies it to the factor - 1 rows below.
// Nothing is clipped: the area must lie inside source, and its enlargement inside target.
void EnlargeArea(const ImageView& source, const PixelArea& area, int factor, const ImageTarget& target) {
  const int width = area.width * factor;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const uint32_t* line = source.pixels + static_cast<size_t>(y) * source.pitch + area.x;
    uint32_t* first = target.pixels + static_cast<size_t>(y) * factor * target.pitch + area.x * factor;
    if (factor == 1) {
      std::memcpy(first, line, static_cast<size_t>(width) * sizeof(uint32_t));
      continue;
    }
    for (int x = 0; x < area.width; ++x) std::fill_n(first + x * factor, factor, line[x]);
    for (int copy = 1; copy < factor; ++copy) {
      std::memcpy(first + static_cast<size_t>(copy) * target.pitch, first,
                  static_cast<size_t>(width) * sizeof(uint32_t));
    }
  }
}

std::vector<PixelArea> ChangedAreas(const ImageView& before, const ImageView& after) {
  std::vector<PixelArea> areas;
  const size_t rowBytes = static_cast<size_t>(after.width) * sizeof(uint32_t);
  for (int y = 0; y < after.height; ++y) {
    const uint32_t* a = before.pixels + static_cast<size_t>(y) * before.pitch;
    const uint32_t* b = after.pixels + static_cast<size_t>(y) * after.pitch;
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    // The rows differ somewhere, so both scans stop at a changed pixel before leaving the row.
    int left = 0;
    while (a[left] == b[left]) ++left;
    int right = after.width - 1;
    while (a[right] == b[right]) --right;
    PixelArea* band = areas.empty() ? nullptr : &areas.back();
    if (band && band->y + band->height == y) {
      // The old right end is worked out before x moves. A band over columns 5 to 8 joined by a row
      // changed in 2 to 6 becomes x 2, width 7. An unchanged row in between starts a new band.
      const int end = std::max(band->x + band->width, right + 1);
      band->x = std::min(band->x, left);
      band->width = end - band->x;
      ++band->height;
    } else {
      areas.push_back(PixelArea{left, y, right + 1 - left, 1});
    }
  }
  return areas;
}

int LargestFittingScale(int clientWidth, int clientHeight, int usableWidth, int usableHeight) {
  if (clientWidth <= 0 || clientHeight <= 0) return 1;
  // The tighter direction decides: 640x480 in 1920x1080 gives min(3, 2) = 2. A desktop too small
  // for the client still gets 1.
  return std::max(1, std::min(usableWidth / clientWidth, usableHeight / clientHeight));
}

WindowPlacement PlaceClient(int clientWidth, int clientHeight, int windowWidth, int windowHeight, ScaleFilter filter) {
  WindowPlacement placement;
  if (clientWidth <= 0 || clientHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return placement;
  // Compares the two shapes by cross-multiplying, without fractions and in 64 bits. For 640x480 in
  // 1920x1080, across is 921600 and down 691200, so the height limits: the area is 1440x1080 at x
  // 240.
  const int64_t across = static_cast<int64_t>(windowWidth) * clientHeight;
  const int64_t down = static_cast<int64_t>(windowHeight) * clientWidth;
  PixelArea& area = placement.area;
  if (across <= down) {
    area.width = windowWidth;
    area.height = static_cast<int>(across / clientWidth);
  } else {
    area.height = windowHeight;
    area.width = static_cast<int>(down / clientHeight);
  }
  area.x = (windowWidth - area.width) / 2;
  area.y = (windowHeight - area.height) / 2;
  const int whole = area.width / clientWidth;
  // Both sides must match, as each area side was rounded down. 1440 / 640 gives whole 2, but 2 *
  // 640 is not 1440, so factor stays 0; a 1280x1024 window gives 1280x960 and factor 2.
  const bool integral = whole >= 1 && whole * clientWidth == area.width && whole * clientHeight == area.height;
  if (integral && (filter != ScaleFilter::kLinear || whole == 1)) placement.factor = whole;
  return placement;
}
