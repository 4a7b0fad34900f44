// The screenshot key's files: where the player's pictures go and how each
// is named, by the game and the time it was taken.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// $XDG_PICTURES_DIR, else the folder the user-dirs file names for
// pictures (configHome/user-dirs.dirs, as xdg-user-dirs writes it), else
// home/Pictures; empty when none is known. Null arguments are unset.
std::string PicturesFolder(const char* xdgPictures, const char* home, const char* configHome);

// Writes the 640x480 RGB frame into folder (made when missing) as
// GAME-YYYY-MM-DD-HH-MM-SS.png in local time, GAME-...-2.png and on when
// that is taken, a long GAME cut to keep the name within 255 bytes. The
// file's name, or empty with the reason in *error.
std::string WriteScreenshot(const std::string& folder, const std::string& game, std::time_t now,
                            const std::vector<uint8_t>& rgb, std::string* error);
