// The one rule for reading a game's data files, for the rooms that may not
// see the public face; platform/services.h offers the same functions to
// the game and says what they do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int OpenDataFile(const std::string& path, uint64_t byteLimit, uint64_t* size, std::string* reason);
bool ReadDataFile(const std::string& path, uint64_t byteLimit, std::vector<uint8_t>* bytes, std::string* reason);
// Reads at most maxBytes from the start of path; *size gets the file's size.
bool ReadDataFileStart(const std::string& path, uint64_t byteLimit, size_t maxBytes, std::vector<uint8_t>* bytes,
                       uint64_t* size, std::string* reason);
bool IsReadableDataFile(const std::string& path, uint64_t byteLimit, std::string* reason);
