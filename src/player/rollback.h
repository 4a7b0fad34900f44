// The story's last resting places (its lines and open choices), kept in
// memory so that the player may step back to one and read on from there.
// Each place kept has an id, rising along the places kept (the ids of
// places forgotten are given again); the story stands at one of them, the
// newest unless it stepped back.
#pragma once

#include <deque>

#include "story/game_snapshot.h"

class Rollback {
 public:
  // Under 1 KB a place: 608 bytes of snapshot and its names longer than 15 bytes.
  static constexpr size_t kKeptPlaces = 200;

  // The story came to rest. False when it is the place just stepped back
  // to, resting there again; true for a new place, kept as the newest
  // after the places later than the one the story stood at are forgotten.
  bool Note(const GameSnapshot& place);
  // The place one step back goes to: the one before the place the story
  // stands at while it rests there, else that place itself (the story
  // moved on from it). -1 when none is kept.
  int BackTarget(bool resting) const;
  // The place kept with the id, or null when it is gone.
  const GameSnapshot* Find(int id) const;
  // The story was rebuilt at the place with the id: it stands there now.
  void Arrived(int id);
  // How many places the story stands back from the newest kept.
  int PlacesBack() const;
  int NewestId() const { return nextId_ - 1; }
  void Clear();

 private:
  struct Kept {
    int id;
    GameSnapshot place;
  };
  int IndexOf(int id) const;

  std::deque<Kept> kept_;
  int standing_ = -1;  // index in kept_, -1 when nothing is kept
  bool arriving_ = false;
  int nextId_ = 0;
};
