/*
 * Checks the application id, the bus probe and the folder claim against real folders, links and a
 * Unix socket inside a fresh temporary folder. The claim tests unset both variables that
 * session_bus_present() reads, so no claim registers on a bus and the outcome rests on the
 * folder's lock. Competing claims are taken within this one process, so the lock has to refuse a
 * second holder even there.
 */
#include "platform/single_instance.h"

#include "platform/two_folders_test_support.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr char kIdentifier[] = "com.quemarl.ordelin";

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) {
      // Copied before the variable changes, since setenv and unsetenv may invalidate the text
      // getenv points to.
      old_ = old;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass string
  // literals.
  const char* name_;
  // Empty when the variable was unset, which is restored by unsetting it; a variable that was set
  // but empty comes back as empty.
  std::optional<std::string> old_;
};

using SingleInstanceTest = testing::TwoFoldersTest;

TEST_F(SingleInstanceTest, OneFolderHasOneApplicationIdUnderEveryName) {
  ASSERT_EQ(::symlink(at("data").c_str(), at("link").c_str()), 0);
  const std::string id = instance_application_id(kIdentifier, at("data"));
  EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
  EXPECT_TRUE(id.starts_with("com.quemarl.ordelin.folder_")) << id;
  for (const std::string& same : {at("data/"), at("link"), at("other/../data")}) {
    SCOPED_TRACE(same);
    EXPECT_EQ(instance_application_id(kIdentifier, same), id);
  }
  // The missing folder cannot be resolved, so its path is hashed as given and still has to yield a
  // valid id.
  for (const std::string& different : {at("other"), dir.string(), at("missing")}) {
    SCOPED_TRACE(different);
    const std::string other = instance_application_id(kIdentifier, different);
    EXPECT_NE(other, id);
    EXPECT_TRUE(g_application_id_is_valid(other.c_str())) << other;
  }
}

TEST_F(SingleInstanceTest, ABusIsThereOnlyWhenTheSessionNamesOne) {
  fs::create_directories(at("runtime-socket"));
  fs::create_directories(at("runtime-file"));
  // A plain file named bus passes stat but not the socket check, so it must not count as a bus.
  std::ofstream(at("runtime-file/bus")) << "x";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = at("runtime-socket/bus");
  // The strict comparison leaves room for the terminating null that the copy below includes.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Binding alone creates the socket file; no listen is needed because the probe looks only at the
  // file's type.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  struct Case {
    const char* address;
    std::string runtime;  // "" for none
    bool present;
  };
  // In the first case nothing exists at the address: a non-empty value is enough, as the probe
  // does not connect.
  const Case cases[] = {
      {"unix:path=/nowhere", "", true},
      {nullptr, "", false},
      {"", "", false},
      {nullptr, at("runtime-socket"), true},
      {"", at("runtime-socket"), true},
      {nullptr, at("runtime-file"), false},
      {nullptr, at("missing"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address ? c.address : "(unset)") + " " + c.runtime);
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.address);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime.empty() ? nullptr : c.runtime.c_str());
    EXPECT_EQ(session_bus_present(), c.present);
  }
  ::close(listener);
}

// Without a bus the folder's lock alone decides: a second claim over the folder is refused as
// held, one over another folder is not, and the folder is free again once its claim ends.
TEST_F(SingleInstanceTest, WithoutABusASecondClaimOverTheFolderFindsItHeld) {
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ASSERT_EQ(::symlink(at("data").c_str(), at("link").c_str()), 0);

  auto first = InstanceClaim::take(kIdentifier, at("data"));
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->lock_failure(), std::nullopt);
  // The link leads to the same folder, so a lock tied to the spelling of the path would wrongly
  // let the second claim through.
  for (const std::string& same : {at("data"), at("link")}) {
    SCOPED_TRACE(same);
    auto second = InstanceClaim::take(kIdentifier, same);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), InstanceRefusal::held);
  }
  auto beside = InstanceClaim::take(kIdentifier, at("other"));
  ASSERT_TRUE(beside);
  EXPECT_EQ((*beside)->lock_failure(), std::nullopt);

  // Empties the unique_ptr inside the expected, which ends the claim and frees the folder before
  // the next take.
  first->reset();
  auto again = InstanceClaim::take(kIdentifier, at("data"));
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->lock_failure(), std::nullopt);
}

// A folder the system cannot lock is still claimed, with the reason kept for the caller to tell.
TEST_F(SingleInstanceTest, AFolderThatCannotBeLockedIsClaimedWithTheReason) {
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  auto claim = InstanceClaim::take(kIdentifier, at("missing"));
  ASSERT_TRUE(claim);
  EXPECT_EQ((*claim)->lock_failure(), std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace
}  // namespace platform
