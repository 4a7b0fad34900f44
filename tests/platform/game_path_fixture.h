// A scratch game directory made current for the length of a test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class GameDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "lirae-gamedir-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern must be a writable string, and afterwards
    // it holds the name of the new directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::current_path(root_);
  }

  void TearDown() override {
    // Goes back before deleting, so the process is never left in a directory that no longer
    // exists.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }

  // Writes bytes to a path relative to the game directory, making folders.
  void WriteFile(const std::string& relative, const std::vector<unsigned char>& bytes) {
    // The path must be relative: joining an absolute one would discard root_ and write outside the
    // scratch directory.
    std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  void WriteFile(const std::string& relative, const std::string& text) {
    // Copies the characters as they are, with no terminator and no newline conversion.
    WriteFile(relative, std::vector<unsigned char>(text.begin(), text.end()));
  }

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};
