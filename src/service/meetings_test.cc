/*
 * Runs create, update and list on meeting notes against the fixture's fake store and clock: first
 * the refused titles, then two notes of which the earlier one is redated past the later.
 */
#include "service/meetings.h"

#include <gtest/gtest.h>

#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::meetings {
namespace {

using namespace service::testing;

TEST(Meetings, CreateAndUpdate) {
  ServiceFixture f;
  EXPECT_EQ(create(f.service, "p", " \n", {}).error().display(), "title cannot be empty");
  EXPECT_EQ(update(f.service, "ghost", "", {}).error().display(), "title cannot be empty");
  // The refused update of "ghost" must not have read the store, which shows that the title is
  // checked before the id.
  EXPECT_EQ(f.store->meetings_.gets, 0);

  auto made = create(f.service, "p", "  Kick-off ", {1600000000, 0, 3600});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->title, "Kick-off");
  EXPECT_EQ(made->date, (gocompat::json::GoTime{1600000000, 0, 3600}));
  EXPECT_FALSE(made->id.empty());
  auto later = create(f.service, "p", "Later", {1700000000, 0, 0});
  ASSERT_TRUE(later.has_value());

  // Nodes are put straight into the fake's record, so the update below has something to lose.
  f.store->meetings_.records[made->id].nodes = entries({node("n")});
  f.clock->set({1800000000, 0, 0});
  ASSERT_TRUE(update(f.service, made->id, " Moved ", {1750000000, 0, 0}));
  const domain::MeetingNote& stored = f.store->meetings_.records[made->id];
  EXPECT_EQ(stored.title, "Moved");
  EXPECT_EQ(stored.nodes.size(), 1u);
  EXPECT_EQ(stored.created_at, made->created_at);
  auto listed = list(f.service, "p");
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 2u);
  // Redating moved this note from 1600000000 to 1750000000, past the other note's 1700000000.
  EXPECT_EQ((*listed)[0].id, made->id);  // now the newest date
  EXPECT_EQ(update(f.service, "ghost", "x", {}).error().display(), "not found");
}

}  // namespace
}  // namespace service::meetings
