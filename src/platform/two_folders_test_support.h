#pragma once
// A test fixture for the platform's per-folder tests: a fresh temporary folder holding two
// folders, "data" and "other", removed with everything in it after each test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace platform::testing {

class TwoFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ordelin-platform-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::create_directories(at("data"));
    std::filesystem::create_directories(at("other"));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // `name` inside the temporary folder.
  std::string at(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

}  // namespace platform::testing
