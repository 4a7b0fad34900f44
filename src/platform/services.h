// What the platform offers beyond the Windows interfaces: the code page
// of the game's texts, and where a game's file names lead on this machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

// CP949 (Unified Hangul Code) text; undecodable bytes become U+FFFD.
std::string Cp949ToUtf8(std::string_view text);
// Characters without a CP949 code become '?'.
std::string Utf8ToCp949(std::string_view text);
// True when every byte sequence of text is valid CP949.
bool IsValidCp949(std::string_view text);

// Data file names in the game are Windows names ("data\yr.bmp"), written by
// story authors and shared with players. They resolve against the game
// directory (the current directory once the game has started): backslashes
// (and slashes) separate folders; a component whose exact name is missing
// matches an entry that differs only in ASCII letter case; the dots and
// spaces that end a component are dropped, and "." and ".." resolve as on
// Windows. An absolute name, a drive letter, or a name that ends outside the
// game directory (by ".." or by following a symbolic link) is refused.
// Returns the path to open, or nothing when the file cannot be found or is
// refused.
std::optional<std::string> ResolveGamePath(std::string_view windowsName);
// The same; when the name is refused rather than not found, *refusal says
// why ("a symbolic link leads outside the game folder").
std::optional<std::string> ResolveGamePath(std::string_view windowsName, std::string* refusal);

// Every data file of a game (scene, picture, song, font, SoundFont, save,
// settings) is read through these, so one rule serves them all: only a
// regular file is read, opened without blocking (a FIFO or a device is
// refused before anything waits on it), and a file larger than byteLimit is
// refused from its size, unread. On failure *reason says why in a few words
// ("not a regular file", "larger than 16 MB", the system's reason).
//
// Opens path for reading; the descriptor (the caller closes it), or -1.
// *size, when given, receives the file's size.
int OpenDataFile(const std::string& path, uint64_t byteLimit, uint64_t* size, std::string* reason);
// Reads the whole of path into *bytes; false (and *reason) when refused.
bool ReadDataFile(const std::string& path, uint64_t byteLimit, std::vector<uint8_t>* bytes, std::string* reason);
// True when path could be read by the rule above; for files a library
// opens by name itself (fonts, SoundFonts), checked just before it does.
bool IsReadableDataFile(const std::string& path, uint64_t byteLimit, std::string* reason);

// The width and height of the bitmap LoadImageA would load with the same
// instance, name and flags, read from its headers rather than decoded (the
// checker measures every picture of a game); nothing where it would load
// none, a refused file said on standard error as it is there.
struct ImageSize {
  int width = 0;
  int height = 0;
};
std::optional<ImageSize> MeasureImageA(HINSTANCE instance, const char* name, UINT flags);
