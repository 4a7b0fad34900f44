// Streams interleaved stereo float samples into a 16-bit PCM WAV file
// (the headless host's --audio-out).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  bool Open(const std::string& path, int sampleRate, std::string* error);
  void Append(const float* interleavedStereo, int frames);
  // Fills in the sizes and closes the file; false when a write failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  void WriteHeader();

  FILE* file_ = nullptr;
  int sampleRate_ = 0;
  uint32_t dataBytes_ = 0;
  bool failed_ = false;
};
