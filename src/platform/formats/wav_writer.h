// Streams interleaved stereo float samples into a 16-bit PCM WAV file
// (the headless host's --audio-out).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A RIFF size field is 32 bits: the samples may fill what is left of 4 GB
// after the 44-byte header.
inline constexpr uint32_t kWavMaxDataBytes = 0xFFFFFFFFu - 44;

class WavWriter {
 public:
  explicit WavWriter(uint32_t maxDataBytes = kWavMaxDataBytes) : maxDataBytes_(maxDataBytes) {}
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // false with the reason in error.
  bool Open(const std::string& path, int sampleRate, std::string* error);
  // false when the samples could not be written, or would not fit under
  // the size limit (the file then ends before them, still whole); Error()
  // says why.
  bool Append(const float* interleavedStereo, int frames);
  // Fills in the sizes and closes the file; false when a write failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Error() const { return error_; }

 private:
  void FillHeader(uint8_t* header) const;
  void KeepWrittenFrames();
  void Fail();

  FILE* file_ = nullptr;
  int sampleRate_ = 0;
  uint32_t dataBytes_ = 0;
  uint32_t maxDataBytes_;
  bool failed_ = false;
  std::string error_;
};
