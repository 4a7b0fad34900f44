// The saved places of one game: the slots, the quick save and the autosave,
// as records read from and written to the player's store.
#pragma once

#include <optional>
#include <string>

#include "player/player_store.h"
#include "player/save_file.h"

inline constexpr const char kQuickSaveName[] = "quick.sav";
inline constexpr const char kAutoSaveName[] = "auto.sav";

// "slot1.sav" for slot 0: the first nine are the files of the single page of old.
std::string SlotFileName(int slot);

class PlayerSaves {
 public:
  explicit PlayerSaves(PlayerStore& store) : store_(store) {}

  enum class Found { Nothing, Damaged, Record };
  // problem names the file and says why it cannot be loaded (Damaged).
  Found Read(const std::string& name, SaveRecord* record, std::string* problem) const;
  // False with the reason, which names the file, in error.
  bool Write(const std::string& name, const SaveRecord& record, std::string* error);
  bool Remove(const std::string& name, std::string* error) { return store_.Remove(name, error); }
  // The newest of the slots, the quick save and the autosave, and its file.
  std::optional<SaveRecord> Newest(std::string* name) const;

 private:
  PlayerStore& store_;
};
