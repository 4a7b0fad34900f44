// How the 640x480 frame is enlarged onto the window: nearest neighbour,
// linear, or sharp (nearest neighbour by the smallest whole factor that
// reaches the target, then linear down to it, so pixels stay crisp and
// every stroke keeps its weight); which areas of a frame changed; the largest window
// scale that fits the desktop. Pixels are 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScaleFilter { kNearest, kSharp, kLinear };

// "nearest", "sharp" or "linear"; false for anything else.
bool ParseScaleFilter(const std::string& name, ScaleFilter* filter);

struct ImageView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // in pixels
};

struct ImageTarget {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // in pixels
};

struct PixelArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Fills the whole target with the whole source, enlarged (or shrunk) by
// filter.
void ScaleImage(ScaleFilter filter, const ImageView& source, const ImageTarget& target);

// Copies area of source, each pixel made factor x factor, to the same area
// times factor in target.
void EnlargeArea(const ImageView& source, const PixelArea& area, int factor, const ImageTarget& target);

// The bands of rows where after differs from before (same size), each
// with the columns from its first to its last change.
std::vector<PixelArea> ChangedAreas(const ImageView& before, const ImageView& after);

// The largest integer scale, at least 1, at which a client of that size
// fits in the usable desktop.
int LargestFittingScale(int clientWidth, int clientHeight, int usableWidth, int usableHeight);

// Where the client goes in a window of that size: centred, as large as
// fits with its shape. factor is its whole-number enlargement, drawn area
// by area; 0 when the picture must be scaled whole (the enlargement is not
// a whole number, or the filter is linear above 1x).
struct WindowPlacement {
  PixelArea area;
  int factor = 0;
};
WindowPlacement PlaceClient(int clientWidth, int clientHeight, int windowWidth, int windowHeight, ScaleFilter filter);
