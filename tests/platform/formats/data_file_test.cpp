// The one rule every data file is read by: a regular file, opened without
// waiting, no larger than its kind allows.
#include "platform/formats/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// SetUp gives each test its own directory and TearDown deletes it with everything inside, so the
// fifo and the sparse file never outlive the test that made them.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = MakeScratchDirectory("lirae-datafile"); }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(DataFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
  WriteFileText(root_ / "scene.txt", "##SceneDescriptor\n");
  // Nothing ever opens the fifo for writing, so a plain blocking open for reading would hang the
  // test here instead of failing it.
  ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(root_ / "folder");
  // Sparse: four gigabytes claimed, nothing written, refused from its size.
  WriteFileText(root_ / "huge.txt", "");
  fs::resize_file(root_ / "huge.txt", uint64_t{4} << 30);
  // The text is 18 bytes long with its newline, so a limit of 18 is the last that admits it and 17
  // the first that refuses it. The reason doubles as the expected result: an empty one means the
  // read succeeds and leaves the reason empty too.
  struct Case {
    const char* name;
    uint64_t limit;
    const char* reason;  // empty: read
  } cases[] = {
      {"scene.txt", 18, ""},
      {"scene.txt", 17, "larger than 17 bytes"},
      {"fifo", 1 << 20, "not a regular file"},
      {"folder", 1 << 20, "not a regular file"},
      {"huge.txt", uint64_t{128} << 20, "larger than 128 MB"},
      {"missing.txt", 1 << 20, "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string reason;
    const bool read = ReadDataFile((root_ / c.name).string(), c.limit, &bytes, &reason);
    EXPECT_EQ(read, *c.reason == '\0') << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    if (read) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "##SceneDescriptor\n");
    }
  }
}

TEST_F(DataFileTest, AnOpenedFileReadsToItsEnd) {
  WriteFileText(root_ / "a.bmp", std::string(100000, 'x'));
  uint64_t size = 0;
  std::string reason;
  const int fd = OpenDataFile((root_ / "a.bmp").string(), 1 << 20, &size, &reason);
  ASSERT_GE(fd, 0) << reason;
  EXPECT_EQ(size, 100000u);
  // Twice the file's size, so a count of 100000 means the read stopped at the end of the file and
  // not at the end of the buffer.
  std::vector<char> buffer(200000);
  EXPECT_EQ(read(fd, buffer.data(), buffer.size()), 100000);
  close(fd);
  EXPECT_TRUE(IsReadableDataFile((root_ / "a.bmp").string(), 1 << 20, &reason));
  EXPECT_FALSE(IsReadableDataFile((root_ / "a.bmp").string(), 99999, &reason));
}

}  // namespace
