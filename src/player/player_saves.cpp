/*
 * Turns named files of the player's store into save records and back, and finds the latest by
 * putting each known name through Read, so that an absent or damaged file is passed over.
 */
#include "player/player_saves.h"

#include <vector>

#include "base/game_numbers.h"

std::string SlotFileName(int slot) { return "slot" + std::to_string(slot + 1) + ".sav"; }

PlayerSaves::Found PlayerSaves::Read(const std::string& name, SaveRecord* record, std::string* problem) const {
  std::string bytes;
  // A file that is there but cannot be read also ends here, with problem left untouched.
  if (!store_.Read(name, &bytes)) return Found::Nothing;
  std::string reason;
  if (DecodeSave(bytes, record, &reason)) return Found::Record;
  *problem = "save file '" + store_.PathOf(name) + "' cannot be loaded: " + reason;
  return Found::Damaged;
}

bool PlayerSaves::Write(const std::string& name, const SaveRecord& record, std::string* error) {
  return store_.Write(name, EncodeSave(record), error);
}

std::optional<SaveRecord> PlayerSaves::Newest(std::string* name) const {
  std::vector<std::string> names = {kQuickSaveName, kAutoSaveName};
  for (int slot = 0; slot < kSaveSlotCount; ++slot) names.push_back(SlotFileName(slot));
  std::optional<SaveRecord> newest;
  for (const std::string& file : names) {
    SaveRecord record;
    std::string problem;
    if (Read(file, &record, &problem) != Found::Record) continue;
    // On equal times the later name wins: a slot over the autosave, slot 5 over slot 4.
    if (newest && record.savedAt < newest->savedAt) continue;
    newest = std::move(record);
    *name = file;
  }
  return newest;
}
