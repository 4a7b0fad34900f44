/*
 * Keeps the places in one deque and marks the one the story stands at by its index. Note cuts off
 * what lies after that index and appends; BackTarget and Find hand out an id and its place, and
 * Arrived moves the index once the story is rebuilt there. The next Note may then meet the same
 * place without adding it again.
 */
#include "player/rollback.h"

namespace {

bool SamePlace(const GameSnapshot& a, const GameSnapshot& b) {
  return a.sceneName == b.sceneName && a.commandIndex == b.commandIndex;
}

}  // namespace

bool Rollback::Note(const GameSnapshot& place) {
  const bool arriving = arriving_;
  arriving_ = false;
  if (arriving && SamePlace(kept_[static_cast<size_t>(standing_)].place, place)) return false;
  kept_.erase(kept_.begin() + (standing_ + 1), kept_.end());
  if (!kept_.empty()) nextId_ = kept_.back().id + 1;  // the forgotten places' ids are free again
  kept_.push_back(Kept{nextId_++, place});
  // The oldest goes first, so the ids stay gapless; standing_ is set afterwards, since this shifts
  // the indexes.
  if (kept_.size() > kKeptPlaces) kept_.pop_front();
  standing_ = static_cast<int>(kept_.size()) - 1;
  return true;
}

int Rollback::BackTarget(bool resting) const {
  const int target = resting ? standing_ - 1 : standing_;
  return target >= 0 ? kept_[static_cast<size_t>(target)].id : -1;
}

const GameSnapshot* Rollback::Find(int id) const {
  const int index = IndexOf(id);
  return index >= 0 ? &kept_[static_cast<size_t>(index)].place : nullptr;
}

void Rollback::Arrived(int id) {
  const int index = IndexOf(id);
  if (index < 0) return;
  standing_ = index;
  arriving_ = true;
}

int Rollback::PlacesBack() const { return static_cast<int>(kept_.size()) - 1 - standing_; }

void Rollback::Clear() {
  kept_.clear();
  standing_ = -1;
  arriving_ = false;
}

// The ids rise along kept_ without gaps.
int Rollback::IndexOf(int id) const {
  if (kept_.empty()) return -1;
  const int index = id - kept_.front().id;
  return index >= 0 && index < static_cast<int>(kept_.size()) ? index : -1;
}
