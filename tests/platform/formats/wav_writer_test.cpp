// The WAV capture stops whole at its size limit and names a write that
// fails.
#include "platform/formats/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 100;
constexpr uint32_t kChunkBytes = kFrames * 4;  // stereo, 16 bits

uint32_t LittleEndianAt(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(WavWriterTest, StopsWholeAtItsLimit) {
  const fs::path dir = MakeScratchDirectory("lirae-wav");
  ASSERT_FALSE(dir.empty());
  const float samples[kFrames * 2] = {0.5f};
  // Room for two chunks and a half: the third does not fit.
  WavWriter wav(kChunkBytes * 5 / 2);
  std::string error;
  ASSERT_TRUE(wav.Open((dir / "a.wav").string(), 44100, &error)) << error;
  EXPECT_TRUE(wav.Append(samples, kFrames));
  EXPECT_TRUE(wav.Append(samples, kFrames));
  EXPECT_FALSE(wav.Append(samples, kFrames));
  EXPECT_EQ(wav.Error(), "a WAV file holds at most 1000 bytes of samples; the capture ends here");
  EXPECT_TRUE(wav.Close()) << "the file written so far is whole";

  const std::string bytes = ReadFileText(dir / "a.wav");
  ASSERT_EQ(bytes.size(), 44u + 2 * kChunkBytes);
  EXPECT_EQ(LittleEndianAt(bytes, 4), 36u + 2 * kChunkBytes) << "RIFF size";
  EXPECT_EQ(LittleEndianAt(bytes, 40), 2 * kChunkBytes) << "data size";
  fs::remove_all(dir);
}

TEST(WavWriterTest, AFullDeviceIsNamedAsTheReason) {
  const float samples[kFrames * 2] = {};
  WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.Open("/dev/full", 44100, &error)) << error;
  bool appended = true;
  // stdio holds the first few kilobytes before it writes.
  for (int i = 0; i < 100 && appended; ++i) appended = wav.Append(samples, kFrames);
  EXPECT_FALSE(appended);
  EXPECT_EQ(wav.Error(), "No space left on device");
  EXPECT_FALSE(wav.Close());
}

}  // namespace
