#include "store/node_file_repository.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/store.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace store {
namespace {

using ::store::testing::put_file;
using ::store::testing::TempFolder;
using ::store::testing::TestClock;
using ::store::testing::TestIds;

domain::NodeList one_node(const std::string& id) {
  domain::Node node;
  node.id = id + "-n";
  node.type = "urn:qd:node:paragraph";
  node.context_id = id;
  return domain::NodeList{std::optional<domain::Node>(std::move(node))};
}

// The store's whole listing against what the interface's default gives: the
// listing, then each listed id read whole.
template <class Repository>
void expect_listed_then_read(const Repository& repository, std::string_view project_id) {
  SCOPED_TRACE(project_id);
  auto whole = repository.list_whole(project_id);
  auto listed = repository.list(project_id);
  ASSERT_TRUE(whole.has_value()) << whole.error().display();
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(whole->size(), listed->size());
  for (std::size_t i = 0; i < listed->size(); ++i) {
    auto read = repository.get((*listed)[i].id);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((*whole)[i], *read);
    EXPECT_FALSE((*whole)[i].nodes.empty());
  }
}

// The store's whole listing reads each file once, and gives what the listing
// and a read of every listed id would give; a file that no longer decodes
// fails it as it fails the listing.
TEST(ListWhole, GivesTheListingWithEveryRecordWhole) {
  TempFolder dir;
  auto store = *Store::open(
      dir / "data",
      std::make_shared<TestClock>(TestClock::kDefaultStart, TestClock::Readings::kStep),
      std::make_shared<TestIds>("id", 0, TestIds::Counting::kNone));
  for (const char* project : {"p", "q"}) {
    domain::Project made;
    made.id = project;
    ASSERT_TRUE(store->projects().create(made));
  }
  for (int i = 0; i < 3; ++i) {
    const std::string id = "r" + std::to_string(2 - i);
    for (const char* project : {"p", "q"}) {
      const std::string own = std::string(project) + id;
      domain::WikiPage page;
      page.id = own;
      page.project_id = project;
      page.position = i % 2;
      ASSERT_TRUE(store->wiki().create(page));
      ASSERT_TRUE(store->wiki().set_nodes(own, one_node(own), std::nullopt));
      domain::MeetingNote note;
      note.id = own;
      note.project_id = project;
      ASSERT_TRUE(store->meetings().create(note));
      ASSERT_TRUE(store->meetings().set_nodes(own, one_node(own), std::nullopt));
      domain::Topic topic;
      topic.id = own;
      topic.project_id = project;
      ASSERT_TRUE(store->topics().create(topic));
      ASSERT_TRUE(store->topics().set_nodes(own, one_node(own), std::nullopt));
      ASSERT_TRUE(store->topics().add_link({"l" + own, own, "x", "wiki", "X"}));
      domain::Standup standup;
      standup.id = own;
      standup.project_id = project;
      standup.day = "2024-05-0" + std::to_string(i + 1);
      ASSERT_TRUE(store->standups().create(standup));
      ASSERT_TRUE(store->standups().set_nodes(own, one_node(own)));
    }
  }

  expect_listed_then_read(store->wiki(), "p");
  expect_listed_then_read(store->meetings(), "p");
  expect_listed_then_read(store->topics(), "p");
  expect_listed_then_read(store->standups(), "p");
  ASSERT_EQ(store->topics().list_whole("p")->front().links.size(), 1u);
  EXPECT_EQ(store->wiki().list_whole("p")->size(), 3u);
  EXPECT_TRUE(store->wiki().list_whole("none")->empty());

  const std::string broken = dir / "data/p/wiki/pr1.json";
  put_file(broken, "{\"id\": 7");
  auto listed = store->wiki().list_whole("p");
  ASSERT_FALSE(listed.has_value());
  ASSERT_TRUE(listed.error().is<StoreError::Decode>());
  EXPECT_EQ(listed.error().get_if<StoreError::Decode>()->path, broken);
  expect_listed_then_read(store->wiki(), "q");
}

}  // namespace
}  // namespace store
