// What the platform offers beyond the Windows interfaces: the code page
// of the game's texts, and where a game's file names lead on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// matches an entry that differs only in ASCII letter case. An absolute
// name, a drive letter, or a ".." component is refused. Returns the path to
// open, or nothing when the file cannot be found or is refused.
std::optional<std::string> ResolveGamePath(std::string_view windowsName);
