/*
 * Exercises token protection against real key files, because permissions, missing keys and races
 * between first seals only show on a file system. The fixture gives each of its tests a fresh
 * directory and removes it afterwards, so no key made by one test is found by the next. Those
 * tests seal first, which makes the key, and then vary the key or the sealed bytes before opening.
 * The base64 test at the end touches no files.
 */
#include "settings/token_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/secret_key.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

class TokenProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array. The
    // assertion is fatal, and a fatal failure in SetUp keeps the test body from running without a
    // directory.
    char pattern[] = "/tmp/token-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static unsigned mode_of(const fs::path& path) {
    // The zeroed struct makes the result 0 when stat fails. The mask drops the file type but keeps
    // the set-id and sticky bits, so comparing with 0600 also catches those.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  fs::path dir_;
};

TEST_F(TokenProtectionTest, SealedTokenOpensOnlyUnderItsOwnKey) {
  // Neither parent directory exists yet, so the first seal has to make both, and their modes are
  // checked below as well as the key's.
  const fs::path key = dir_ / "local" / "brindlecastward" / "token.key";
  const KeyFileCipher cipher(key.string());
  ::umask(0);  // the modes must not depend on the caller's mask
  auto stored = protect_token(cipher, "ATATT-secret/+=");
  ::umask(022);
  ASSERT_TRUE(stored.has_value()) << stored.error();
  EXPECT_TRUE(is_protected_token(*stored));
  EXPECT_EQ(stored->find("secret"), std::string::npos);
  EXPECT_EQ(mode_of(key), 0600u);
  EXPECT_EQ(mode_of(key.parent_path()), 0700u);
  EXPECT_EQ(mode_of(key.parent_path().parent_path()), 0700u);
  EXPECT_EQ(fs::file_size(key), platform::kSecretKeySize);

  auto plain = unprotect_token(cipher, *stored);
  ASSERT_TRUE(plain.has_value()) << plain.error();
  EXPECT_EQ(*plain, "ATATT-secret/+=");
  // Two seals of one token differ: every seal has its own nonce.
  EXPECT_NE(*protect_token(cipher, "ATATT-secret/+="), *stored);

  // Another user's key (another file) does not open it, nor does a changed byte.
  const KeyFileCipher other((dir_ / "other.key").string());
  // This seal creates the second key file. Without it the refusal below would report a missing key
  // instead of a wrong one.
  ASSERT_TRUE(protect_token(other, "x").has_value());
  auto refused = unprotect_token(other, *stored);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "the protected value does not open under this user's key");
  std::string tampered = *stored;
  // The token gives 12 + 15 + 16 = 43 sealed bytes, hence 60 base64 characters ending in "==". The
  // sixth from the end is therefore data within the tag, and swapping in A or B keeps the base64
  // valid, so the refusal comes from the cipher and not from the decoder.
  tampered[tampered.size() - 6] = tampered[tampered.size() - 6] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(unprotect_token(cipher, tampered).has_value());

  // A plain token and the empty token pass as they are.
  EXPECT_EQ(*unprotect_token(cipher, "plain"), "plain");
  EXPECT_EQ(*protect_token(cipher, ""), "");
}

TEST_F(TokenProtectionTest, MissingOrDamagedKeyIsNeverReplaced) {
  const fs::path key = dir_ / "token.key";
  const KeyFileCipher cipher(key.string());
  auto sealed = cipher.seal("t");
  ASSERT_TRUE(sealed.has_value());

  fs::remove(key);
  auto opened = cipher.open(*sealed);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(),
            "the key " + key.string() + " cannot be read: No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(key)) << "opening must not make a key";

  // The temporary stream closes at the end of the statement, so the five bytes are in the file
  // before seal() reads it. The size check afterwards shows that the file was left as it was.
  std::ofstream(key) << "short";
  EXPECT_EQ(cipher.seal("t").error(),
            "the key " + key.string() + " cannot be had: the key file is damaged");
  EXPECT_EQ(fs::file_size(key), 5u);

  const KeyFileCipher none("");
  EXPECT_FALSE(none.seal("t").has_value());
  EXPECT_FALSE(none.open(*sealed).has_value());
  EXPECT_FALSE(cipher.open("too short").has_value());
}

TEST_F(TokenProtectionTest, ConcurrentFirstSealsAgreeOnOneKey) {
  const std::string key = (dir_ / "k" / "token.key").string();
  constexpr int kThreads = 8;
  // Sized before the threads start, so each thread writes only its own element and no lock is
  // needed. A failed seal is stored as the empty text, which then fails to open below.
  std::vector<std::string> sealed(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] { sealed[i] = KeyFileCipher(key).seal("token").value_or(""); });
  for (auto& thread : threads)
    thread.join();
  // Each text must open under the one key file that remains. A thread that had sealed under a key
  // which lost the race would be found here.
  for (int i = 0; i < kThreads; ++i) {
    auto opened = KeyFileCipher(key).open(sealed[i]);
    ASSERT_TRUE(opened.has_value()) << i << ": " << opened.error();
    EXPECT_EQ(*opened, "token");
  }
  // Only the key itself is left; no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "k"), fs::directory_iterator()), 1);
}

TEST(Base64Test, EncodesAndDecodesOneCanonicalForm) {
  // The lengths cover no, one and two padding characters. The last pair needs an explicit length
  // because of its zero byte, and its bits give both '+' and '/'.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [bytes, text] : pairs) {
    EXPECT_EQ(base64_encode(bytes), text);
    auto decoded = base64_decode(text);
    ASSERT_TRUE(decoded.has_value()) << text;
    EXPECT_EQ(*decoded, bytes);
  }
  // "Zh==" and "Zm9=" are refused because their unused low bits are not zero; a lax decoder would
  // read them as "f" and "fo", giving one value two spellings. The others have wrong or misplaced
  // padding, a line break or a character of the URL alphabet.
  for (std::string bad : {"Zg", "Zg=", "Zm9=", "Zh==", "Zg==Zg==", "Zm9v\n", "Z===", "Zm-v"})
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
}

}  // namespace
}  // namespace settings
