/*
 * Runs create and update against fake repositories, checking both the returned results and the
 * records that the fake holds.
 */
#include "service/actors.h"

#include <gtest/gtest.h>

#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::actors {
namespace {

using namespace service::testing;

TEST(Actors, NamesAreTrimmedAndRequired) {
  ServiceFixture f;
  EXPECT_EQ(create(f.service, "p", "   ", "Smith").error().display(), "name cannot be empty");
  EXPECT_EQ(update(f.service, "ghost", "\t", "", std::nullopt).error().display(),
            "name cannot be empty");
  // The blank name was refused before update read any record.
  EXPECT_EQ(f.store->actors_.gets, 0);

  auto made = create(f.service, "p", " Ada ", "");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->name, "Ada");
  EXPECT_EQ(made->last_name, "");
  EXPECT_EQ(json_of(made->attributes), "{}");
  // The same id as above, but a valid name lets the call get as far as the store, which has no
  // such actor.
  EXPECT_EQ(update(f.service, "ghost", "x", "", std::nullopt).error().display(), "not found");
}

TEST(Actors, UpdateReplacesAttributesWhole) {
  ServiceFixture f;
  auto made = create(f.service, "p", "Ada", "Lovelace");
  ASSERT_TRUE(made.has_value());
  // Written straight into the fake. The key x must be gone after the update, which tells replacing
  // from merging.
  f.store->actors_.records[made->id].attributes = content(R"({"role":"lead","x":1})");
  ASSERT_TRUE(update(f.service, made->id, "Ada", " King ", content(R"({"role":"chair"})")));
  EXPECT_EQ(json_of(f.store->actors_.records[made->id].attributes), R"({"role":"chair"})");
  EXPECT_EQ(f.store->actors_.records[made->id].last_name, "King");
  // Starts from absent attributes, so the {} below can only come from the update.
  f.store->actors_.records[made->id].attributes = std::nullopt;
  ASSERT_TRUE(update(f.service, made->id, "Ada", "", std::nullopt));
  EXPECT_EQ(json_of(f.store->actors_.records[made->id].attributes), "{}");
  // Not a parameter of update, so it has to survive from the record that was read.
  EXPECT_EQ(f.store->actors_.records[made->id].project_id, "p");
}

}  // namespace
}  // namespace service::actors
