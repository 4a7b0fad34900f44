// One saved place of the story as the bytes of its file: a text header of
// one "word value" line each, then the small picture as raw RGB bytes.
//
//   LIRAE-SAVE 1
//   saved SECONDS YYYY-MM-DD HH:MM
//   scene scene\scn002.txt
//   command 12
//   initend 1
//   condition 0
//   variables V0 V1 ... V49
//   background data\bg_town.bmp     (nothing after the word: none)
//   song 3                           (-1: none)
//   hidden 0
//   character SLOT -                 (an empty slot)
//   character SLOT KIND X Y SHOWN MOUTH EYES CLOCK NAME   (NAME may be empty)
//   description TEXT
//   picture WIDTH HEIGHT            (128 96, or 0 0: no picture)
//   WIDTH*HEIGHT*3 bytes, rows top down, red green blue
//   end
//
// Texts are CP949 as the game keeps them; lines end in "\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "story/game_snapshot.h"

inline constexpr int kSaveFormatVersion = 1;
inline constexpr int kThumbnailWidth = 128;
inline constexpr int kThumbnailHeight = 96;
// The time as strftime writes it into its 32-byte buffer.
inline constexpr size_t kMaxSavedTextBytes = 31;

struct SaveRecord {
  GameSnapshot game;
  int64_t savedAt = 0;      // seconds since 1970
  std::string savedText;    // "YYYY-MM-DD HH:MM", local time
  std::string description;  // the scene's description line
  int thumbnailWidth = 0;
  int thumbnailHeight = 0;
  std::vector<uint8_t> thumbnail;  // RGB, width*height*3
};

std::string EncodeSave(const SaveRecord& record);
// False with the reason (one short phrase) for a file that is damaged,
// truncated, of another format or of another version.
bool DecodeSave(std::string_view bytes, SaveRecord* out, std::string* reason);
