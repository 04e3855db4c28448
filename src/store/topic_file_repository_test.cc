// Topics with their links, and the threads and messages found through them.

#include "store/topic_file_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/kind_repository_test_support.h"
#include "store/message_file_repository.h"
#include "store/thread_file_repository.h"

namespace store {
namespace {

using testing::at_seconds;
using testing::DataFolder;
using testing::file_text;
using testing::ids_of;
using testing::path_exists;
using testing::put_file;

// Every link built here names topic "t", so a test that needs another topic overwrites topic_id.
// An empty id leaves the choice to add_link.
domain::TopicLink link(std::string id, std::string resource) {
  domain::TopicLink l;
  l.id = std::move(id);
  l.topic_id = "t";
  l.resource_id = std::move(resource);
  l.resource_type = "wiki";
  return l;
}

// Runs three repositories over one data folder, each with its own KindStore, so they see each
// other's records only through the files. The stores are declared before the repositories because
// these hold references to them and must be destroyed first.
class TopicsTest : public ::testing::Test {
 protected:
  DataFolder folder;
  std::unique_ptr<KindStore> topics_kind = folder.kind("");
  std::unique_ptr<KindStore> threads_kind = folder.kind("");
  std::unique_ptr<KindStore> messages_kind = folder.kind("");
  TopicFileRepository topics{*topics_kind};
  ThreadFileRepository threads{*threads_kind};
  MessageFileRepository messages{*messages_kind};

  void SetUp() override {
    // The project.json file is what makes a sub-folder count as a project when an owner or an id
    // is searched for.
    for (const char* p : {"A", "B"})
      put_file(folder.at(std::string(p) + "/project.json"), "{}");
  }
  // Writes the file directly instead of calling create, which would stamp its own time. This lets
  // a test choose createdAt and start with one link, one node and a description.
  domain::Topic put_topic(std::string id, std::string project, std::int64_t created) {
    domain::Topic t;
    t.id = std::move(id);
    t.project_id = std::move(project);
    t.name = "topic " + t.id;
    t.description_nodes = gocompat::json::RawJson{"[{\"a\":1}]"};
    t.created_at = at_seconds(created);
    t.links.push_back(link("l1", "r1"));
    domain::Node n;
    n.id = "n1";
    t.nodes.push_back(n);
    folder.put(t.project_id + "/topics/" + t.id + ".json", t);
    return t;
  }
  // Also bypasses create, so the thread's topic need not exist and its time can be chosen.
  void put_thread(std::string id, std::string project, std::string topic, std::int64_t created) {
    domain::Thread t;
    t.id = std::move(id);
    t.topic_id = std::move(topic);
    t.created_at = at_seconds(created);
    folder.put(project + "/threads/" + t.id + ".json", t);
  }
};

TEST_F(TopicsTest, ListDropsNodesAndLinksButKeepsTheDescription) {
  // t1 and t2 tie at 5 seconds and fall back to id order. t0 has the smallest id but the latest
  // time, so it comes last only if time is compared first.
  put_topic("t2", "A", 5);
  put_topic("t1", "A", 5);
  put_topic("t0", "A", 9);
  auto list = topics.list("A");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"t1", "t2", "t0"}));
  for (const auto& t : *list) {
    EXPECT_TRUE(t.nodes.empty());
    EXPECT_TRUE(t.links.empty());
    EXPECT_TRUE(t.description_nodes.has_value());
  }
  // The file itself still holds what the list left out.
  auto whole = topics.get("t1");
  EXPECT_EQ(whole->links.size(), 1u);
  EXPECT_EQ(whole->nodes.size(), 1u);
}

TEST_F(TopicsTest, UpdateChangesOnlyTheTopicsOwnWords) {
  put_topic("t", "A", 5);
  const auto description = topics.get("t")->description_nodes;
  ASSERT_TRUE(description.has_value());
  // Nodes, links, description nodes and createdAt stay at their defaults here, so the values seen
  // after the update can only come from the stored file.
  domain::Topic change;
  change.id = "t";
  change.project_id = "A";
  change.name = "new name";
  change.state = "closed";
  change.resolution = "done";
  change.description = "d";
  ASSERT_TRUE(topics.update(change).has_value());
  auto now = topics.get("t");
  EXPECT_EQ(now->name, "new name");
  EXPECT_EQ(now->state, "closed");
  EXPECT_EQ(now->links.size(), 1u);
  EXPECT_EQ(now->nodes.size(), 1u);
  EXPECT_EQ(now->description_nodes, description);
  EXPECT_EQ(now->created_at, at_seconds(5));
  EXPECT_EQ(now->updated_at, DataFolder::reading(0));
  // The file lies in A. Update looks only in the project the topic names, so naming B gives
  // NotFound and does not move the topic.
  change.project_id = "B";
  EXPECT_TRUE(topics.update(change).error().is<StoreError::NotFound>());
}

TEST_F(TopicsTest, LinksAreAddedAndRemovedInsideTheTopicFile) {
  put_topic("t", "A", 5);
  // Two links to the same resource draw separate ids, and the third repeats the existing l1. With
  // the link from put_topic that makes 1 + 3 = 4.
  ASSERT_TRUE(topics.add_link(link("", "r2")).has_value());
  ASSERT_TRUE(topics.add_link(link("", "r2")).has_value());
  ASSERT_TRUE(topics.add_link(link("l1", "r3")).has_value());
  auto now = topics.get("t");
  ASSERT_EQ(now->links.size(), 4u);
  EXPECT_EQ(now->links[1].id, "id-1");
  EXPECT_EQ(now->links[2].id, "id-2");
  EXPECT_EQ(now->links[2].resource_id, "r2");

  // Both links called l1 go at once, which leaves the two with generated ids.
  ASSERT_TRUE(topics.remove_link("t", "l1").has_value());
  EXPECT_EQ(ids_of(topics.get("t")->links), (std::vector<std::string>{"id-1", "id-2"}));
  // Removing an unknown id changes no link but still stamps updatedAt.
  const auto before = topics.get("t")->updated_at;
  ASSERT_TRUE(topics.remove_link("t", "nothing").has_value());
  EXPECT_NE(topics.get("t")->updated_at, before);
  EXPECT_EQ(topics.get("t")->links.size(), 2u);

  domain::TopicLink stray = link("", "r");
  stray.topic_id = "ghost";
  EXPECT_TRUE(topics.add_link(stray).error().is<StoreError::NotFound>());
  EXPECT_TRUE(topics.remove_link("ghost", "x").error().is<StoreError::NotFound>());
}

TEST_F(TopicsTest, DescriptionNodesAreReplacedOrCleared) {
  put_topic("t", "A", 5);
  ASSERT_TRUE(topics.set_description_nodes("t", gocompat::json::RawJson{"[ ]"}).has_value());
  // Written back compacted.
  EXPECT_EQ(topics.get("t")->description_nodes->text, "[]");
  ASSERT_TRUE(topics.set_description_nodes("t", std::nullopt).has_value());
  EXPECT_FALSE(topics.get("t")->description_nodes.has_value());
  // Cleared nodes leave no key in the file at all, not even a null.
  EXPECT_EQ(file_text(folder.at("A/topics/t.json"))->find("descriptionNodes"), std::string::npos);

  // Compares the raw text, so even a changed updatedAt would show that the refused write had
  // touched the file.
  const std::string before = *file_text(folder.at("A/topics/t.json"));
  auto refused = topics.set_description_nodes("t", gocompat::json::RawJson{"{not json"});
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().is<StoreError::Encode>()) << refused.error().display();
  EXPECT_EQ(*file_text(folder.at("A/topics/t.json")), before);
}

TEST_F(TopicsTest, ThreadsAreListedPerTopicFromTheSharedFolder) {
  put_topic("t1", "A", 1);
  put_topic("t2", "A", 1);
  // c is oldest and leads; a and b tie at 10 seconds and go by id. x belongs to t2 although it
  // shares the folder.
  put_thread("b", "A", "t1", 10);
  put_thread("a", "A", "t1", 10);
  put_thread("c", "A", "t1", 5);
  put_thread("x", "A", "t2", 1);
  // Unlike a broken topic file, a broken thread file is skipped and does not fail the list.
  put_file(folder.at("A/threads/broken.json"), "{");
  auto list = threads.list("t1");
  ASSERT_TRUE(list.has_value()) << list.error().display();
  EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(ids_of(*threads.list("t2")), (std::vector<std::string>{"x"}));
  // An unknown owner, a path element that is not plain and an empty id all give an empty list, not
  // an error.
  for (const std::string& no_owner : {std::string("ghost"), std::string(".."), std::string("")}) {
    auto none = threads.list(no_owner);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
  }
}

TEST_F(TopicsTest, ThreadsAndMessagesAreCreatedBesideTheirOwner) {
  // The topic lives in B while project A also exists, so the paths checked below show that the
  // owner's project was really looked up.
  put_topic("t", "B", 1);
  domain::Thread thread;
  thread.topic_id = "t";
  thread.name = "first";
  auto made = threads.create(thread);
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->created_at, DataFolder::reading(0));
  EXPECT_TRUE(path_exists(folder.at("B/threads/" + made->id + ".json")));

  // The message names only its thread, so its project is found through the thread file just
  // written.
  domain::Message message;
  message.thread_id = made->id;
  message.body = "hello";
  auto said = messages.create(message);
  ASSERT_TRUE(said.has_value());
  EXPECT_TRUE(path_exists(folder.at("B/messages/" + said->id + ".json")));
  EXPECT_EQ(messages.get(said->id)->body, "hello");
  EXPECT_EQ(ids_of(*messages.list(made->id)), (std::vector<std::string>{said->id}));

  // A rename rewrites the file but must leave createdAt alone, since lists are ordered by it.
  ASSERT_TRUE(threads.rename(made->id, "renamed").has_value());
  EXPECT_EQ(threads.list("t")->front().name, "renamed");
  EXPECT_EQ(threads.list("t")->front().created_at, made->created_at);

  struct Case {
    std::string owner;
    std::string text;
  } orphans[] = {{"ghost", "topic \"ghost\" not found in any project"}};
  for (const Case& c : orphans) {
    domain::Thread t;
    t.topic_id = c.owner;
    auto failed = threads.create(t);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().is<StoreError::Other>());
    EXPECT_EQ(failed.error().display(), c.text);
  }
  domain::Message lost;
  lost.thread_id = "gone";
  EXPECT_EQ(messages.create(lost).error().display(), "thread \"gone\" not found in any project");
  // An id that is not a plain path element is turned down as NotFound, whereas a well-formed but
  // unknown owner gives Other with a text.
  lost.thread_id = "../x";
  EXPECT_TRUE(messages.create(lost).error().is<StoreError::NotFound>());
  // A failed create must not leave an empty messages folder behind.
  EXPECT_FALSE(path_exists(folder.at("A/messages")));
}

TEST_F(TopicsTest, OwnerOfALeftoverFolderIsNoOwner) {
  // This folder holds a matching topic but no project.json, so the search passes it over: create
  // fails, the list is empty and no threads folder appears.
  put_file(folder.at("_backup/topics/t.json"), "{}");
  domain::Thread thread;
  thread.topic_id = "t";
  EXPECT_TRUE(threads.create(thread).error().is<StoreError::Other>());
  EXPECT_FALSE(path_exists(folder.at("_backup/threads")));
  EXPECT_TRUE(threads.list("t")->empty());
}

TEST_F(TopicsTest, OwnerSearchOverAnUnlistableDataFolderIsAnIoError) {
  // Puts a plain file where the data folder was, so listing the projects fails. That must surface
  // as Io with the data folder's path, and not be mistaken for an owner that does not exist.
  std::filesystem::remove_all(folder.data);
  put_file(folder.data, "x");
  domain::Thread thread;
  thread.topic_id = "t";
  domain::Message message;
  message.thread_id = "h";
  for (const StoreError& error : {threads.list("t").error(), threads.create(thread).error(),
                                  messages.list("h").error(), messages.create(message).error()}) {
    const auto* io = error.get_if<StoreError::Io>();
    ASSERT_NE(io, nullptr) << error.display();
    EXPECT_EQ(io->path, folder.data);
  }
}

// Sets the two policies side by side: a message list leaves out what it cannot decode, while a
// topic list fails on the first such file.
TEST_F(TopicsTest, BrokenMessageIsLeftOutWhileABrokenTopicFailsItsList) {
  put_topic("t", "A", 1);
  put_thread("h", "A", "t", 1);
  domain::Message m;
  m.id = "m";
  m.thread_id = "h";
  folder.put("A/messages/m.json", m);
  put_file(folder.at("A/messages/bad.json"), "[");
  EXPECT_EQ(ids_of(*messages.list("h")), (std::vector<std::string>{"m"}));
  put_file(folder.at("A/topics/bad.json"), "[");
  EXPECT_TRUE(topics.list("A").error().is<StoreError::Decode>());
}

TEST_F(TopicsTest, RemovingATopicOrThreadTakesOnlyItsOwnFile) {
  put_topic("t", "A", 1);
  put_thread("h", "A", "t", 1);
  // Nothing cascades: the thread file outlives its topic and can still be removed, because it is
  // found by its own id without the topic. A second removal of either gives NotFound.
  ASSERT_TRUE(topics.remove("t").has_value());
  EXPECT_TRUE(path_exists(folder.at("A/threads/h.json")));
  EXPECT_TRUE(topics.remove("t").error().is<StoreError::NotFound>());
  ASSERT_TRUE(threads.remove("h").has_value());
  EXPECT_TRUE(threads.remove("h").error().is<StoreError::NotFound>());
  EXPECT_TRUE(messages.remove("nothing").error().is<StoreError::NotFound>());
}

}  // namespace
}  // namespace store
