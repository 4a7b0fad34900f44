// A scratch game directory made current for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_files.h"

class GameDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    root_ = MakeScratchDirectory("lirae-gamedir");
    ASSERT_FALSE(root_.empty());
    std::filesystem::current_path(root_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Writes bytes to a path relative to the game directory, making folders.
  void WriteFile(const std::string& relative, const std::vector<unsigned char>& bytes) {
    WriteFileBytes(root_ / relative, bytes);
  }

  void WriteFile(const std::string& relative, const std::string& text) { WriteFileText(root_ / relative, text); }

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};
