/*
 * Checks the texts users read and the implicit conversions that turn store and domain errors into
 * a service error. The first test compares only what `display` returns, while the second looks
 * inside the variant.
 */
#include "service/service_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace service {
namespace {

TEST(ServiceErrorDisplay, ShowsEachVariantsText) {
  struct Case {
    ServiceError error;
    std::string expected;
  };
  // The rows built from a `StoreError` or `DomainError` reach the `error` field through the
  // converting constructors, so they exercise the conversion as well as the text.
  const Case cases[] = {
      {ServiceError::Invalid{"title cannot be empty"}, "title cannot be empty"},
      {ServiceError::NullNode{ContextType::Task, "t1"}, "the nodes of task t1 hold a null entry"},
      {ServiceError::NullNode{ContextType::Standup, "s"},
       "the nodes of standup s hold a null entry"},
      {store::StoreError(store::StoreError::NotFound{}), "not found"},
      {store::StoreError(store::StoreError::Io{"/d/tasks/a.json",
                                               std::error_code(ENOENT, std::generic_category())}),
       "/d/tasks/a.json: No such file or directory"},
      {domain::DomainError{"2999-01-01 has not happened yet"}, "2999-01-01 has not happened yet"},
      {ServiceError::Io{"/pics/a.png", std::error_code(EACCES, std::generic_category())},
       "/pics/a.png: Permission denied"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.error.display(), c.expected);
}

TEST(ServiceErrorConversion, StoreErrorsArriveUnchangedAndDomainErrorsBecomeInvalid) {
  ServiceError from_store =
      store::StoreError(store::StoreError::Other{{"a standup belongs to a project"}});
  ASSERT_TRUE(from_store.is<ServiceError::Store>());
  EXPECT_TRUE(from_store.get_if<ServiceError::Store>()->error.is<store::StoreError::Other>());
  // `Other` sits in the same `Store` alternative as `NotFound`, so `is_not_found` has to look at
  // the inner error too.
  EXPECT_FALSE(from_store.is_not_found());

  ServiceError from_rule = domain::DomainError{"bad day"};
  ASSERT_TRUE(from_rule.is<ServiceError::Invalid>());
  EXPECT_EQ(from_rule.get_if<ServiceError::Invalid>()->message, "bad day");

  // The helper returns a `std::unexpected`, hence the step through `error()`.
  EXPECT_TRUE(not_found().error().is_not_found());
}

}  // namespace
}  // namespace service
