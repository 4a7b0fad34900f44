/*
 * Streams float samples to disk under a header whose sizes are known only at the end. Open writes
 * a provisional header, Append converts and writes blocks while dataBytes_ counts them, and Close
 * flushes and then overwrites the header with the final count. The first write failure sets
 * failed_, which stops further Appends and makes Close trim the file before it fixes the header.
 */
#include "platform/formats/wav_writer.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr uint32_t kHeaderBytes = 44;

void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

int16_t ToPcm(float sample) {
  // fmin and fmax return the other operand when one is NaN, so without this test a NaN would come
  // out as 32767, full scale.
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
    *error = std::strerror(errno);
    return false;
  }
  sampleRate_ = sampleRate;
  dataBytes_ = 0;
  failed_ = false;
  error_.clear();
  uint8_t header[kHeaderBytes];
  FillHeader(header);
  errno = 0;
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) Fail();
  return true;
}

// The first failure's reason is the one kept.
void WavWriter::Fail() {
  if (!failed_) error_ = errno != 0 ? std::strerror(errno) : "write failed";
  failed_ = true;
}

void WavWriter::FillHeader(uint8_t* header) const {
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out the file's first 8 bytes, hence 44 - 8 = 36 plus the samples: 100
  // frames are 400 bytes, giving 436 here and 400 in the data chunk.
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
}

bool WavWriter::Append(const float* interleavedStereo, int frames) {
  if (!file_ || failed_) return false;
  if (frames <= 0) return true;
  const uint32_t bytes = static_cast<uint32_t>(frames) * kChannels * kBytesPerSample;
  // Reaching the limit is not a write failure: failed_ stays false, and Close can still succeed.
  if (bytes > maxDataBytes_ - dataBytes_) {
    error_ = "a WAV file holds at most " + std::to_string(maxDataBytes_) + " bytes of samples; the capture ends here";
    return false;
  }
  std::vector<uint8_t> pcm(bytes);
  for (int i = 0; i < frames * kChannels; ++i) {
    PutLe(pcm.data() + i * kBytesPerSample, static_cast<uint16_t>(ToPcm(interleavedStereo[i])), kBytesPerSample);
  }
  errno = 0;
  if (std::fwrite(pcm.data(), 1, pcm.size(), file_) != pcm.size()) {
    Fail();
    return false;
  }
  dataBytes_ += bytes;
  return true;
}

// After a failed write stdio may have dropped samples it had taken: the
// file keeps, and its header claims, only the whole frames it holds.
void WavWriter::KeepWrittenFrames() {
  // Dropped so that fclose cannot write the leftover buffer after the cut made below.
  __fpurge(file_);
  struct stat info;
  const int descriptor = fileno(file_);
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < kHeaderBytes) return;
  constexpr uint32_t kFrameBytes = kChannels * kBytesPerSample;
  // Rounds down to whole 4-byte frames: a 1051-byte file has 1007 bytes after its header, of which
  // 1004 are kept.
  const uint64_t held = (static_cast<uint64_t>(info.st_size) - kHeaderBytes) / kFrameBytes * kFrameBytes;
  if (held < dataBytes_) dataBytes_ = static_cast<uint32_t>(held);
  if (ftruncate(descriptor, kHeaderBytes + dataBytes_) != 0) Fail();
}

bool WavWriter::Close() {
  if (!file_) return !failed_;
  errno = 0;
  // Flushed first because pwrite goes around stdio's buffer: a provisional header still waiting
  // there would later land on top of the final one.
  if (std::fflush(file_) != 0) Fail();
  if (failed_) KeepWrittenFrames();
  uint8_t header[kHeaderBytes];
  FillHeader(header);
  errno = 0;
  if (pwrite(fileno(file_), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) Fail();
  errno = 0;
  if (std::fclose(file_) != 0) Fail();
  file_ = nullptr;
  return !failed_;
}
