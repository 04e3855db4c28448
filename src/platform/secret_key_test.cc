#include "platform/secret_key.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

class SecretKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ordelin-key-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string at(const std::string& name) const { return (dir / name).string(); }

  static std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir;
};

// Anything but a regular file at the key's path is an error at once (a FIFO without a writer
// does not block the call, a device is not read), and it is never replaced by a new key.
TEST_F(SecretKeyTest, WhatIsNoRegularFileIsRefusedAtOnceAndKept) {
  fs::create_directories(at("folder"));
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", at("device").c_str()), 0);
  ASSERT_EQ(::symlink(at("folder").c_str(), at("to-folder").c_str()), 0);
  struct Case {
    const char* name;
    std::error_code error;
  };
  const std::error_code is_folder = std::make_error_code(std::errc::is_a_directory);
  for (const Case& c : {Case{"fifo", damaged_key_error()}, Case{"device", damaged_key_error()},
                        Case{"folder", is_folder}, Case{"to-folder", is_folder}}) {
    SCOPED_TRACE(c.name);
    auto loaded = load_secret_key(at(c.name));
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), c.error);
    auto created = load_or_create_secret_key(at(c.name));
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error(), c.error);
  }
  EXPECT_TRUE(fs::is_fifo(at("fifo")));
  EXPECT_TRUE(fs::is_symlink(at("device")));
  EXPECT_EQ(damaged_key_error().message(), "the key file is damaged");
}

// A new key goes into a file of our own: links planted at the names its temporary may take are
// removed, never written through, and the key file is a private regular file.
TEST_F(SecretKeyTest, ANewKeyIsNeverWrittenThroughAPlantedLink) {
  const std::string decoy = at("decoy");
  std::ofstream(decoy) << "outside";
  ::chmod(decoy.c_str(), 0644);
  const std::string key_file = at("keys/key");
  fs::create_directories(at("keys"));
  ::chmod(at("keys").c_str(), 0700);
  for (int n = 0; n < 8; ++n) {
    const std::string temporary =
        key_file + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    ASSERT_EQ(::symlink(decoy.c_str(), temporary.c_str()), 0);
  }

  auto created = load_or_create_secret_key(key_file);
  ASSERT_TRUE(created.has_value()) << created.error().message();
  EXPECT_EQ(text_of(decoy), "outside");
  EXPECT_EQ(fs::status(decoy).permissions(), static_cast<fs::perms>(0644));
  EXPECT_FALSE(fs::is_symlink(key_file));
  EXPECT_EQ(fs::file_size(key_file), kSecretKeySize);
  EXPECT_EQ(fs::status(key_file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(load_secret_key(key_file), created);
}

}  // namespace
}  // namespace platform
