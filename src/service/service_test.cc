/*
 * Attaches a reference object to a Service twice and checks that the second one stays while the
 * first is released. The Service is moved through both calls, and the checks are made on the value
 * that comes out last.
 */
#include "service/service.h"

#include <gtest/gtest.h>

#include <memory>

#include "service/testing/fake_repositories.h"

namespace service {
namespace {

// Adding succeeds and removing reports zero, without recording anything, so the test depends on
// which object is held and not on what it does.
struct NoReferences final : AttachmentReferences {
  std::expected<void, AttachmentReferenceError> add(std::string_view, ContextType,
                                                    std::string_view) override {
    return {};
  }
  std::expected<std::size_t, AttachmentReferenceError> remove(std::string_view, ContextType,
                                                              std::string_view) override {
    return 0;
  }
};

TEST(Service, AttachingReferencesTwiceKeepsOnlyTheSecondAndReleasesTheFirst) {
  testing::ServiceFixture fx;
  Service plain(fx.store, fx.clock, fx.ids);
  EXPECT_EQ(plain.attachment_references(), nullptr);
  auto first = std::make_shared<NoReferences>();
  auto second = std::make_shared<NoReferences>();
  // Watches the first object without owning it. `first` is moved into the call below, so the
  // object can expire once the services let go of it.
  std::weak_ptr<NoReferences> first_watch = first;
  Service with_first = Service::with_attachment_references(std::move(plain), std::move(first));
  Service with_second = Service::with_attachment_references(std::move(with_first), second);
  EXPECT_EQ(with_second.attachment_references(), second.get());
  EXPECT_TRUE(first_watch.expired());
  // The locks travel with the value.
  EXPECT_TRUE(with_second.move_lock().try_lock());
  with_second.move_lock().unlock();
}

}  // namespace
}  // namespace service
