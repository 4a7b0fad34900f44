// How the game walks through one scene: its conditional blocks as the game
// really runs them, and the next scene each way through the scene leads to.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/game_numbers.h"

#include "check/checked_scene.h"

class CheckReport;

// The orderings of one number against another.
inline constexpr unsigned kLess = 1, kEqual = 2, kGreater = 4;

// What the flow walk knows of one variable: the values it may hold, as
// sorted disjoint ranges. One value is a known value.
class Values {
 public:
  Values() : ranges_{{INT32_MIN, INT32_MAX}} {}
  static Values Any() { return Values(); }
  static Values Just(int64_t value) { return Values({{value, value}}); }

  bool Known() const { return ranges_.size() == 1 && ranges_[0].first == ranges_[0].second; }
  int32_t Value() const { return static_cast<int32_t>(ranges_[0].first); }
  bool Empty() const { return ranges_.empty(); }

  // The orderings of a value of this against a value of other that can
  // occur (kLess, kEqual, kGreater).
  unsigned Orderings(const Values& other) const {
    unsigned orderings = 0;
    if (ranges_.front().first < other.ranges_.back().second) orderings |= kLess;
    if (ranges_.back().second > other.ranges_.front().first) orderings |= kGreater;
    if (!Meet(other).Empty()) orderings |= kEqual;
    return orderings;
  }

  // The values that compare as accepted with the number right.
  Values Accepting(unsigned accepted, int64_t right) const {
    std::vector<std::pair<int64_t, int64_t>> allowed;
    if ((accepted & kLess) != 0) allowed.emplace_back(INT32_MIN, right - 1);
    if ((accepted & kEqual) != 0) allowed.emplace_back(right, right);
    if ((accepted & kGreater) != 0) allowed.emplace_back(right + 1, INT32_MAX);
    return Meet(Values(std::move(allowed)));
  }

  // The values after adding delta; a range that wraps past the 32-bit
  // ends may become anything.
  Values Plus(int64_t delta) const {
    std::vector<std::pair<int64_t, int64_t>> moved;
    for (const auto& [low, high] : ranges_) {
      if (low + delta < INT32_MIN || high + delta > INT32_MAX) {
        if (Known()) return Just(static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(delta)));
        return Any();
      }
      moved.emplace_back(low + delta, high + delta);
    }
    return Values(std::move(moved));
  }

  // The values either may hold; past a few ranges, all between.
  Values Join(const Values& other) const {
    std::vector<std::pair<int64_t, int64_t>> all = ranges_;
    all.insert(all.end(), other.ranges_.begin(), other.ranges_.end());
    std::sort(all.begin(), all.end());
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (const auto& range : all) {
      if (!merged.empty() && range.first <= merged.back().second + 1) {
        merged.back().second = std::max(merged.back().second, range.second);
      } else {
        merged.push_back(range);
      }
    }
    constexpr size_t kMostRanges = 8;
    if (merged.size() > kMostRanges) merged = {{merged.front().first, merged.back().second}};
    return Values(std::move(merged));
  }

  bool operator<(const Values& other) const { return ranges_ < other.ranges_; }
  bool operator==(const Values& other) const { return ranges_ == other.ranges_; }

 private:
  explicit Values(std::vector<std::pair<int64_t, int64_t>> ranges) : ranges_(std::move(ranges)) {}

  Values Meet(const Values& other) const {
    std::vector<std::pair<int64_t, int64_t>> both;
    for (const auto& [low, high] : ranges_) {
      for (const auto& [otherLow, otherHigh] : other.ranges_) {
        const int64_t from = std::max(low, otherLow);
        const int64_t to = std::min(high, otherHigh);
        if (from <= to) both.emplace_back(from, to);
      }
    }
    std::sort(both.begin(), both.end());
    return Values(std::move(both));
  }

  std::vector<std::pair<int64_t, int64_t>> ranges_;
};

using VariableValues = std::array<Values, kVariableCount>;

// What a scene may begin with when nothing is known of the scenes before:
// variable 1 is 0 (the game clears it to load the scene), the others may
// hold anything.
VariableValues UnknownEntry();
// The values any way from the scenes before leaves, gathered together.
VariableValues Joined(const VariableValues& a, const VariableValues& b);

// One way a scene can end: the next scene number left in variable 1, the
// line of the command that set it (0 for none), and what leads there when
// it can be told (a choice text or a condition, UTF-8; empty otherwise).
struct SceneEnding {
  int32_t next = 0;
  int setterLine = 0;
  int setterKind = 0;
  std::string label;
  VariableValues after;  // what the ways that end so leave in the variables
};

// Blocks that do not mean what they seem: nesting, strays, skips that run
// off the end of the file.
void CheckBlocks(const CheckedScene& scene, CheckReport& report);

struct SceneFlow {
  std::vector<SceneEnding> endings;  // distinct
  bool complete = true;              // false when there were too many ways to follow
};

// Follows every way through the scene with what it knows of the variables:
// the values the scene sets, each choice's index, and for a value set
// before the scene each outcome of its comparisons. A way on which the
// story would stand still is an error when it certainly occurs, else a
// warning that the check cannot tell.
SceneFlow FollowScene(const CheckedScene& scene, CheckReport& report, const VariableValues& entry = UnknownEntry());
