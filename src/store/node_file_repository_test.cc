/*
 * Checks the file repositories' bulk reads by comparing two answers of one store. Each test opens
 * a store over its own temporary folder, fills it through create and set_nodes, then compares
 * list_whole with list plus get, get_each with the interface's one-by-one default, or list with
 * whole records stripped of their nodes. Two equal answers can share a mistake, so separate
 * expectations pin non-empty nodes, link counts and a few literal results.
 */
#include "store/node_file_repository.h"

#include <unistd.h>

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

// The node's ids carry the record's own, for example "pr1-n" in context "pr1", so a record given
// another's nodes compares unequal.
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
  // The loop indexes `whole` by positions in `listed`, so a length mismatch has to stop here.
  ASSERT_EQ(whole->size(), listed->size());
  for (std::size_t i = 0; i < listed->size(); ++i) {
    auto read = repository.get((*listed)[i].id);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((*whole)[i], *read);
    // Equality alone would hold if both reads dropped the nodes; callers give every record one.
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
  // Ids run downwards, r2, r1, r0, with positions 0, 1, 0, so creation order differs from id order
  // and two pages of a project share a position.
  for (int i = 0; i < 3; ++i) {
    const std::string id = "r" + std::to_string(2 - i);
    for (const char* project : {"p", "q"}) {
      // set_nodes and get find a record by id alone, so the project is part of the id: "pr2" and
      // "qr2". With a shared id the lookup would stop at p's record and q's would never get its
      // nodes.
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
      // A topic listing leaves links out as well; one per topic lets the count below tell a whole
      // topic from a listed one.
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
  // pr1 has been read successfully by now, so the listing must notice the changed file instead of
  // answering from a kept record.
  put_file(broken, "{\"id\": 7");
  auto listed = store->wiki().list_whole("p");
  ASSERT_FALSE(listed.has_value());
  ASSERT_TRUE(listed.error().is<StoreError::Decode>());
  EXPECT_EQ(listed.error().get_if<StoreError::Decode>()->path, broken);
  expect_listed_then_read(store->wiki(), "q");
}

// A store over a temporary data folder, with the clock and ids of these tests.
std::shared_ptr<Store> open_store(const TempFolder& dir) {
  return *Store::open(
      dir / "data",
      std::make_shared<TestClock>(TestClock::kDefaultStart, TestClock::Readings::kStep),
      std::make_shared<TestIds>("id", 0, TestIds::Counting::kNone));
}

// The error's text, or the records: what a caller of either gets, side by side.
std::string outcome(const StoreResult<std::vector<domain::WikiPage>>& result) {
  if (!result)
    return "error: " + result.error().display();
  // Gives for example "held@q p1@p ". The project tells which of two records with one id was
  // found; titles and nodes do not show.
  std::string ids;
  for (const domain::WikiPage& page : *result)
    ids += page.id + "@" + page.project_id + " ";
  return ids;
}

// get_each against the interface's default, a get of every id in turn, over project folders
// that hold the same id twice, a link to nothing, a folder that is no project, a project without
// a wiki folder and ids that are missing or no path element.
TEST(GetEach, AnswersAsAGetOfEveryIdInTurn) {
  TempFolder dir;
  auto store = open_store(dir);
  // n gets no page and so stays without a wiki folder; create makes that folder for the others.
  for (const char* project : {"a", "n", "p", "q"}) {
    domain::Project made;
    made.id = project;
    ASSERT_TRUE(store->projects().create(made));
  }
  const auto page = [&](const std::string& id, const std::string& project) {
    domain::WikiPage made;
    made.id = id;
    made.project_id = project;
    made.title = id + " in " + project;
    ASSERT_TRUE(store->wiki().create(made));
    ASSERT_TRUE(store->wiki().set_nodes(id, one_node(id), std::nullopt));
  };
  for (const char* id : {"p1", "p2", "p3", "twice", "ghost"})
    page(id, "p");
  // Made after p's copy: set_nodes goes to the first project holding the id, so in the reverse
  // order its second call would land on a's record again and leave p's without nodes.
  page("twice", "a");
  page("qonly", "q");
  // The link needs data/a/wiki, which creating a's "twice" has made. The search meets it in a
  // before the real "ghost" in p.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "data/a/wiki/ghost.json").c_str()), 0);
  // '0' sorts before 'a', so this folder's p1.json would be found first if the absent project.json
  // did not rule the folder out.
  put_file(dir / "data/0-not-a-project/wiki/p1.json", "{}");

  const std::vector<std::vector<std::string>> cases = {
      {},
      {"p1", "p2", "p3"},
      {"twice", "p1"},
      {"ghost"},
      {"qonly", "p2", "qonly"},
      {"p1", "none", "p2"},
      {"p1", "../p/wiki/p2"},
      {""},
  };
  const store::NodeRepository<domain::WikiPage>& wiki = store->wiki();
  for (const std::vector<std::string>& ids : cases) {
    SCOPED_TRACE(::testing::PrintToString(ids));
    const auto each = wiki.get_each(ids);
    // The qualified name bypasses virtual dispatch and runs the interface's own loop, whose get
    // calls still reach the file repository.
    EXPECT_EQ(outcome(each), outcome(wiki.NodeRepository<domain::WikiPage>::get_each(ids)));
    if (each) {
      // outcome shows only ids and projects; this compares the records whole, with a repeated id
      // such as "qonly" checked at both places.
      for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ((*each)[i], *wiki.get(ids[i]));
    }
  }
  // Fixes the answer itself: a precedes p in byte order, so a's record wins.
  EXPECT_EQ(outcome(wiki.get_each(std::vector<std::string>{"twice"})), "twice@a ");

  // A page written inside a batch is found before its file exists.
  ASSERT_TRUE(store->write_in_one_batch([&]() -> StoreResult<void> {
    page("held", "q");
    const std::vector<std::string> ids = {"held", "p1"};
    EXPECT_EQ(outcome(wiki.get_each(ids)), "held@q p1@p ");
    return {};
  }));

  const std::string broken = dir / "data/p/wiki/p2.json";
  put_file(broken, "{\"id\": 7");
  // p1 still reads, but one bad record fails the whole call.
  const std::vector<std::string> ids = {"p1", "p2"};
  const auto each = wiki.get_each(ids);
  ASSERT_FALSE(each.has_value());
  EXPECT_EQ(outcome(each), outcome(wiki.NodeRepository<domain::WikiPage>::get_each(ids)));
}

// The lists that leave the nodes out (and a topic's links) copy every other field: a listing
// equals the whole records with those emptied, for records with every field set.
TEST(ListWithoutNodes, KeepsEveryOtherField) {
  TempFolder dir;
  auto store = open_store(dir);
  domain::Project project;
  project.id = "p";
  project.name = "Project";
  project.image_data_url = "data:image/png;base64,AAAA";
  project.deadline_id = "d1";
  project.sections = std::vector<std::string>{"wiki", "tasks"};
  ASSERT_TRUE(store->projects().create(project));
  ASSERT_TRUE(store->projects().set_nodes("p", one_node("p"), std::nullopt));

  domain::WikiPage page{
      .id = "w", .project_id = "p", .parent_page_id = "top", .title = "Page", .position = 7};
  ASSERT_TRUE(store->wiki().create(page));
  ASSERT_TRUE(store->wiki().set_nodes("w", one_node("w"), std::nullopt));
  domain::MeetingNote note{
      .id = "m", .project_id = "p", .title = "Meeting", .date = {86400, 5, 3600}};
  ASSERT_TRUE(store->meetings().create(note));
  ASSERT_TRUE(store->meetings().set_nodes("m", one_node("m"), std::nullopt));
  domain::Standup standup{.id = "s", .project_id = "p", .day = "2024-05-01"};
  ASSERT_TRUE(store->standups().create(standup));
  ASSERT_TRUE(store->standups().set_nodes("s", one_node("s")));
  domain::Topic topic{.id = "t",
                      .project_id = "p",
                      .name = "Topic",
                      .description = "About it",
                      .description_nodes = gocompat::json::RawJson{"[{\"type\":\"x\"}]"},
                      .state = "closed",
                      .resolution = "Settled"};
  ASSERT_TRUE(store->topics().create(topic));
  ASSERT_TRUE(store->topics().set_nodes("t", one_node("t"), std::nullopt));
  ASSERT_TRUE(store->topics().add_link({"l", "t", "w", "wiki", "Page"}));

  // Takes a copy, so the caller's record stays whole. The emptiness checks prove that clearing
  // removed something; a store that lost the nodes everywhere would otherwise pass. `links` is
  // named only for types that have it, since it would not compile for others.
  const auto without = [](auto record) {
    EXPECT_FALSE(record.nodes.empty());
    record.nodes.clear();
    if constexpr (requires { record.links; }) {
      EXPECT_FALSE(record.links.empty());
      record.links.clear();
    }
    return record;
  };
  auto projects = store->projects().list();
  ASSERT_TRUE(projects && projects->size() == 1);
  EXPECT_EQ(projects->front(), without(*store->projects().get("p")));
  // Compared with the value put in, since the equality above would hold if listing and get both
  // lost the image.
  EXPECT_EQ(store->projects().get("p")->image_data_url, project.image_data_url);
  const auto expect_listed = [&](const auto& repository) {
    auto listed = repository.list("p");
    auto whole = repository.list_whole("p");
    ASSERT_TRUE(listed && whole && listed->size() == 1 && whole->size() == 1);
    EXPECT_EQ(listed->front(), without(whole->front()));
  };
  expect_listed(store->wiki());
  expect_listed(store->meetings());
  expect_listed(store->standups());
  expect_listed(store->topics());
  // Proves that the description's raw nodes were stored, so the equality above did not compare two
  // absent values.
  EXPECT_TRUE(store->topics().get("t")->description_nodes.has_value());
}

}  // namespace
}  // namespace store
