// What the platform offers the player's layer on the player's desktop:
// pictures written as PNG files, and lines read aloud by the machine's
// speech service when it has one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// rgb: width x height pixels of 3 bytes, rows top down. False with the
// reason in *error when the file cannot be written.
bool WritePicturePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
                     std::string* error);

// Sends text to be read aloud; a new text cuts the one still being read.
class Speaker {
 public:
  virtual ~Speaker() = default;
  // UTF-8 text; language as "ko" or "en". False when it could not be sent.
  virtual bool Say(const std::string& textUtf8, const std::string& language) = 0;
};

// A connection to speech-dispatcher, its library loaded only now, so the
// program runs on a machine without it; nullptr with *reason when the
// library is missing or the connection fails.
std::unique_ptr<Speaker> OpenSpeechDispatcher(std::string* reason);
