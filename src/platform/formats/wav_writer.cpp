#include "platform/formats/wav_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr uint32_t kHeaderBytes = 44;
// A RIFF size field is 32 bits: stop appending before it would wrap.
constexpr uint32_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderBytes;

void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

int16_t ToPcm(float sample) {
  if (!(sample == sample)) return 0;  // NaN
  const float clamped = std::fmax(-1.0f, std::fmin(1.0f, sample));
  return static_cast<int16_t>(std::lrint(clamped * 32767.0f));
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int sampleRate, std::string* error) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  sampleRate_ = sampleRate;
  dataBytes_ = 0;
  failed_ = false;
  WriteHeader();
  return true;
}

void WavWriter::WriteHeader() {
  uint8_t header[kHeaderBytes];
  std::memcpy(header, "RIFF", 4);
  PutLe(header + 4, 36 + dataBytes_, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLe(header + 16, 16, 4);
  PutLe(header + 20, 1, 2);  // PCM
  PutLe(header + 22, kChannels, 2);
  PutLe(header + 24, static_cast<uint32_t>(sampleRate_), 4);
  PutLe(header + 28, static_cast<uint32_t>(sampleRate_ * kChannels * kBytesPerSample), 4);
  PutLe(header + 32, kChannels * kBytesPerSample, 2);
  PutLe(header + 34, 8 * kBytesPerSample, 2);
  std::memcpy(header + 36, "data", 4);
  PutLe(header + 40, dataBytes_, 4);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) failed_ = true;
}

void WavWriter::Append(const float* interleavedStereo, int frames) {
  if (!file_ || frames <= 0) return;
  const uint32_t bytes = static_cast<uint32_t>(frames) * kChannels * kBytesPerSample;
  if (bytes > kMaxDataBytes - dataBytes_) return;
  std::vector<uint8_t> pcm(bytes);
  for (int i = 0; i < frames * kChannels; ++i) {
    PutLe(pcm.data() + i * kBytesPerSample, static_cast<uint16_t>(ToPcm(interleavedStereo[i])), kBytesPerSample);
  }
  if (std::fwrite(pcm.data(), 1, pcm.size(), file_) != pcm.size()) failed_ = true;
  dataBytes_ += bytes;
}

bool WavWriter::Close() {
  if (!file_) return !failed_;
  if (std::fseek(file_, 0, SEEK_SET) == 0) {
    WriteHeader();
  } else {
    failed_ = true;
  }
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}
