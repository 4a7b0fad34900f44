// Data file names in the game are Windows names ("data\yr.bmp"), written by
// story authors and shared with players. They resolve against the game
// directory (the current directory once the game has started).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Backslashes (and slashes) separate folders; a component whose exact name
// is missing matches an entry that differs only in ASCII letter case; "."
// and ".." resolve and trailing dots and spaces drop as on Windows. A name
// that ends outside the game directory, by ".." or a symbolic link, is
// refused. Returns the path to open, or nothing when the file cannot be
// found or is refused.
std::optional<std::string> ResolveGamePath(std::string_view windowsName);
// The same; when the name is refused rather than not found, *refusal says why.
std::optional<std::string> ResolveGamePath(std::string_view windowsName, std::string* refusal);

// The path with every link followed and "." and ".." gone, or nothing when
// it does not exist.
std::optional<std::string> RealPath(const std::string& path);
