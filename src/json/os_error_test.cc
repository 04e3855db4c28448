/*
 * Compares full error texts from one table: system and generic codes gain a number, while a code
 * from a category defined here stays bare.
 */
#include "json/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace gocompat::strings {
namespace {

class OwnCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "own"; }
  std::string message(int) const override { return "not a regular file"; }
};

TEST(OsErrorText, SystemErrorsCarryTheirNumberOthersTheirMessageAlone) {
  // std::error_code keeps a pointer to its category, so this object must outlive the codes in the
  // table.
  static const OwnCategory own;
  const struct {
    std::error_code error;
    std::string want;
  } cases[] = {
      {std::error_code(EISDIR, std::system_category()), "Is a directory (os error 21)"},
      {std::error_code(EPERM, std::system_category()), "Operation not permitted (os error 1)"},
      {std::make_error_code(std::errc::not_a_directory), "Not a directory (os error 20)"},
      {std::error_code(2, own), "not a regular file"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os_error_text(c.error), c.want);
}

}  // namespace
}  // namespace gocompat::strings
