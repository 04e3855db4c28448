/*
 * Checks the display text of the StoreError alternatives and the typed access to them, on plain
 * values without touching the disk.
 */
#include "store/store_error.h"

#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace store {
namespace {

using gocompat::json::JsonError;

TEST(StoreErrorDisplay, ShowsTheFixedTexts) {
  // This local hides the store's not_found() helper within the test. The wording of message()
  // differs between platforms, so the expected texts are built from it.
  const std::error_code not_found = std::make_error_code(std::errc::no_such_file_or_directory);
  struct Case {
    StoreError error;
    std::string text;
  };
  // The lone byte FF in a path comes out as the three bytes EF BF BD, which encode U+FFFD. An
  // empty domain message gives an empty text, with no prefix added.
  const Case cases[] = {
      {StoreError::NotFound{}, "not found"},
      {StoreError::AlreadyExists{}, "already exists"},
      {StoreError::Other{{"a standup belongs to a project"}}, "a standup belongs to a project"},
      {StoreError::Io{"/d/tasks", not_found}, "/d/tasks: " + not_found.message()},
      {StoreError::Decode{"/d/tasks/a.json", JsonError::type("struct", "array")},
       "/d/tasks/a.json: cannot read array into struct"},
      {StoreError::Encode{"/d/tasks/b.json", JsonError::unsupported("NaN")},
       "/d/tasks/b.json: unsupported value: NaN"},
      {StoreError::TooDeep{}, "content is nested too deeply: a record holds at most 10000 levels"},
      // A path that is not UTF-8 still shows as valid text.
      {StoreError::Io{"/d/\xff.json", not_found}, "/d/\xef\xbf\xbd.json: " + not_found.message()},
      {StoreError::Other{{""}}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.error.display(), c.text);
}

TEST(StoreErrorAccess, TellsAlternativesApart) {
  const StoreError error = StoreError::Io{"/p", std::make_error_code(std::errc::io_error)};
  EXPECT_TRUE(error.is<StoreError::Io>());
  EXPECT_FALSE(error.is<StoreError::NotFound>());
  ASSERT_NE(error.get_if<StoreError::Io>(), nullptr);
  // The pointer leads into error itself, so it is good for as long as error lives and keeps its
  // alternative.
  EXPECT_EQ(error.get_if<StoreError::Io>()->path, "/p");
  EXPECT_EQ(error.get_if<StoreError::Decode>(), nullptr);

  // The helper's result names no value type, so it converts to a StoreResult of any T, here int.
  const StoreResult<int> missing = not_found();
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is<StoreError::NotFound>());
}

}  // namespace
}  // namespace store
