/*
 * Runs the topic functions against fake repositories from a ServiceFixture and checks both their
 * answers and the records left in the fake store. The tests cover the link type words, one topic's
 * life from creation to link removal, the order in which errors are reported, and two threads
 * changing one topic at once. Some records are written straight into the fake store to set up a
 * state without going through the functions under test.
 */
#include "service/topics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "service/testing/content_builders.h"
#include "service/testing/fake_repositories.h"

namespace service::topics {
namespace {

using namespace service::testing;

// Checks the words in both directions, so a word table out of step with the enumerators fails
// here. Wrong case, a leading space, an unknown word and the empty text must all give nullopt.
TEST(Topics, ResourceWords) {
  struct Case {
    const char* word;
    std::optional<TopicResourceType> type;
  };
  const Case cases[] = {{"wiki", TopicResourceType::Wiki},
                        {"meeting", TopicResourceType::Meeting},
                        {"actor", TopicResourceType::Actor},
                        {"task", TopicResourceType::Task},
                        {"deadline", TopicResourceType::Deadline},
                        {"Wiki", std::nullopt},
                        {" task", std::nullopt},
                        {"project", std::nullopt},
                        {"", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(parse_resource_type(c.word), c.type) << c.word;
    // Only a recognised word has a kind to turn back into a word.
    if (c.type) {
      EXPECT_EQ(resource_word(*c.type), c.word);
    }
  }
}

// Follows one topic through its changes in order; later steps rely on what earlier ones stored,
// such as the resolution that must survive both reopen and update.
TEST(Topics, LifeCycle) {
  ServiceFixture f;
  EXPECT_EQ(create(f.service, "p", "  ", "d").error().display(), "topic name cannot be empty");
  // No topic "ghost" exists, so this error shows that the name is checked before the topic is
  // looked up.
  EXPECT_EQ(update(f.service, "ghost", "", "").error().display(), "topic name cannot be empty");
  auto made = create(f.service, "p", " Budget ", "   ");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->name, "Budget");
  EXPECT_EQ(made->description, "");
  EXPECT_EQ(made->state, "open");
  EXPECT_EQ(made->resolution, "");
  EXPECT_FALSE(made->description_nodes.has_value());
  EXPECT_TRUE(made->links.empty());

  std::string id = made->id;
  ASSERT_TRUE(close(f.service, id, ""));
  EXPECT_EQ(f.store->topics_.records[id].state, "closed");
  // Set while the topic is closed and with outer spaces, to show that a resolution is stored
  // untrimmed.
  ASSERT_TRUE(set_resolution(f.service, id, " done "));
  ASSERT_TRUE(reopen(f.service, id));
  EXPECT_EQ(f.store->topics_.records[id].state, "open");
  EXPECT_EQ(f.store->topics_.records[id].resolution, " done ");

  auto link = add_link(f.service, id, "w1", "wiki", "Page");
  ASSERT_TRUE(link.has_value());
  // The same resource linked twice gives two links with different ids; duplicates are not merged.
  auto again = add_link(f.service, id, "w1", "wiki", "Page");
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(link->id, again->id);
  EXPECT_EQ(link->resource_type, "wiki");
  EXPECT_EQ(link->topic_id, id);
  ASSERT_TRUE(save_description_nodes(f.service, id, R"([{"type":"x"}])"));
  // Put into the record directly, because no topic function changes nodes.
  f.store->topics_.records[id].nodes = entries({node("n")});

  // The record now holds links, nodes, description nodes and a resolution, so the checks below
  // show that update replaces the name and description and keeps the rest.
  auto updated = update(f.service, id, "Budget 2", " text ");
  ASSERT_TRUE(updated.has_value());
  const domain::Topic& stored = f.store->topics_.records[id];
  EXPECT_EQ(stored.name, "Budget 2");
  EXPECT_EQ(stored.description, "text");
  EXPECT_EQ(stored.links.size(), 2u);
  EXPECT_EQ(stored.nodes.size(), 1u);
  EXPECT_EQ(stored.description_nodes->text, R"([{"type":"x"}])");
  EXPECT_EQ(stored.resolution, " done ");

  // An unknown link id on an existing topic counts as success and removes nothing.
  ASSERT_TRUE(remove_link(f.service, id, "no-such-link"));
  ASSERT_TRUE(remove_link(f.service, id, link->id));
  // Two links less the one removed: the duplicate to the same resource stays, since removal goes
  // by link id.
  EXPECT_EQ(f.store->topics_.records[id].links.size(), 1u);
}

// An unknown word is reported even for a missing topic. With a valid word the call gets as far as
// the store and answers "not found", as the other changes do.
TEST(Topics, AddLinkRefusesAnUnknownWordBeforeAnything) {
  ServiceFixture f;
  for (const char* word : {"WIKI", "page", "wiki "}) {
    auto refused = add_link(f.service, "ghost", "r", word, "t");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(), "invalid resource type: " + std::string(word));
  }
  EXPECT_EQ(add_link(f.service, "ghost", "r", "task", "t").error().display(), "not found");
  for (auto result : {close(f.service, "ghost", ""), reopen(f.service, "ghost"),
                      set_resolution(f.service, "ghost", "x"), remove_link(f.service, "ghost", "l"),
                      save_description_nodes(f.service, "ghost", "[]"), remove(f.service, "ghost")})
    EXPECT_EQ(result.error().display(), "not found");
}

// Two rules change one topic over and over at once, each read given time to go stale: every
// field each one sets is in the stored topic at the end.
TEST(Topics, ConcurrentChangesOfOneTopicKeepEachOthersFields) {
  using Change = std::function<ServiceResult<void>(const Service&, int)>;
  // Drops the topic from update's answer so that the rename fits the common Change signature.
  const Change rename = [](const Service& s, int i) {
    auto updated = update(s, "t", "name " + std::to_string(i), "about " + std::to_string(i));
    return updated ? ServiceResult<void>() : std::unexpected(updated.error());
  };
  struct Case {
    const char* what;
    Change other;
    const char* state;
    const char* resolution;
  };
  // Each case names the change that runs against the rename, and the state and resolution expected
  // at the end. Adding links touches neither, so they stay "open" and empty.
  const Case cases[] = {
      {"close", [](const Service& s, int i) { return close(s, "t", "r " + std::to_string(i)); },
       "closed", "r 30"},
      {"set_resolution",
       [](const Service& s, int i) { return set_resolution(s, "t", "r " + std::to_string(i)); },
       "open", "r 30"},
      {"add_link",
       [](const Service& s, int i) {
         auto added = add_link(s, "t", "w" + std::to_string(i), "wiki", "W");
         return added ? ServiceResult<void>() : std::unexpected(added.error());
       },
       "open", ""},
  };
  for (const Case& c : cases) {
    ServiceFixture f;
    f.store->topics_.records["t"] = domain::Topic{.id = "t", .name = "T", .state = "open"};
    // Widens the gap between read and write. Without the topic's lock, one thread could write back
    // a record read before the other's change and undo it.
    f.store->topics_.pause_after_get = std::chrono::microseconds(200);
    auto run = [&](const Change& change) {
      // Each thread makes its own changes in order, so its last value is number 30 however the two
      // interleave.
      for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(change(f.service, i)) << c.what;
    };
    std::thread names(run, rename);
    std::thread others(run, c.other);
    // Both threads must have ended before the record is read, since the test reads it without a
    // lock.
    names.join();
    others.join();
    const domain::Topic& topic = f.store->topics_.records["t"];
    EXPECT_EQ(topic.name, "name 30") << c.what;
    EXPECT_EQ(topic.description, "about 30") << c.what;
    EXPECT_EQ(topic.state, c.state) << c.what;
    EXPECT_EQ(topic.resolution, c.resolution) << c.what;
    // Thirty calls add one link each, so a single lost write would show as a smaller count.
    EXPECT_EQ(topic.links.size(), std::string_view(c.what) == "add_link" ? 30u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace service::topics
