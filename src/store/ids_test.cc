/*
 * Checks the id text against fixed byte arrays, then the generator for shape and distinctness, and
 * last its failure path. That last test forks, because a seccomp filter cannot be removed once
 * installed: the child blocks getrandom, tries to make an id and sends the outcome through a pipe,
 * while the parent asserts on it.
 */
#include "store/ids.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace store {
namespace {

TEST(FormatUuidV4, SetsVersionAndVariantAndWritesLowerCaseGroups) {
  struct Case {
    std::array<std::uint8_t, 16> bytes;
    const char* id;
  };
  // In the last row both stamped bytes lose high bits: 0xc7 becomes 0x47 and 0x4a becomes 0x8a.
  const Case cases[] = {
      {{}, "00000000-0000-4000-8000-000000000000"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff},
       "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       "00010203-0405-4607-8809-0a0b0c0d0e0f"},
      {{0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0xc7, 0x89, 0x4a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56,
        0x78},
       "abcdef01-2345-4789-8abc-def012345678"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_uuid_v4(c.bytes), c.id);
}

TEST(RandomIds, GivesDistinctVersion4Ids) {
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const RandomIds ids;
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    auto id = ids.new_id();
    ASSERT_TRUE(id.has_value()) << id.error().display();
    ASSERT_TRUE(std::regex_match(*id, shape)) << *id;
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

// With the system's random source refused (as on a kernel without it, or in
// a sandbox that forbids it), no id may be made from anything weaker.
TEST(RandomIds, FailsWhenTheRandomSourceFails) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    // Loads the system call number; getrandom falls through to the return that fails it with
    // ENOSYS, any other call skips one instruction to the return that allows it.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // An unprivileged process must set no_new_privs before it may install a filter. Exit code 2
    // tells the parent that this setup failed.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      ::_exit(2);
    }
    auto id = RandomIds().new_id();
    const std::string report = id ? "id " + *id : id.error().display();
    ssize_t ignored = ::write(pipe_fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  // Reading ends at end of file, which needs the parent's own write end closed as well as the
  // child's.
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not install the system-call filter";
  EXPECT_EQ(report,
            "cannot make a new id: " + std::error_code(ENOSYS, std::generic_category()).message());
}

}  // namespace
}  // namespace store
