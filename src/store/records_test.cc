/*
 * Checks that a very deep node tree can be destroyed on little stack, and that a NodeList copies,
 * compares and moves like a vector of optional entries. The deep tree is built on the test's own
 * thread, and its release alone runs on the small one.
 */
#include "store/records.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <optional>
#include <string>

namespace domain {
namespace {

void run_on_small_thread(std::size_t stack_size, std::function<void()> work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_size), 0);
  pthread_t thread;
  auto entry = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  // The thread gets a pointer to the local `work`, which stays valid because the join below
  // finishes before this function returns.
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &work), 0);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// A tree as deep as a stored file can hold, with a sibling and an absent entry on every level
// so that the release has more than one list to take apart.
NodeList deep_tree(int levels) {
  Node node;
  node.id = "leaf";
  for (int level = 0; level < levels; ++level) {
    Node parent;
    parent.id = "n" + std::to_string(level);
    parent.children.push_back(std::move(node));
    parent.children.push_back(std::nullopt);
    Node sibling;
    sibling.id = "s" + std::to_string(level);
    sibling.children.push_back(Node{});
    parent.children.push_back(std::move(sibling));
    node = std::move(parent);
  }
  NodeList list;
  list.push_back(std::move(node));
  return list;
}

TEST(NodeListTest, DeepTreeIsReleasedOnASmallStack) {
  std::optional<Topic> topic{Topic{}};
  topic->nodes = deep_tree(4999);
  // The 5,000 nested nodes (4,999 parents and the leaf) share 262,144 bytes, about 52 a level, so
  // a release that recursed once per level would overrun the stack.
  run_on_small_thread(256 * 1024, [&] { topic.reset(); });
  EXPECT_FALSE(topic.has_value());
}

TEST(NodeListTest, BehavesAsAVectorOfEntries) {
  NodeList list{Node{.id = "a"}, std::nullopt};
  list.push_back(Node{.id = "b"});
  NodeList copy = list;
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0]->id, "a");
  EXPECT_FALSE(copy[1].has_value());
  EXPECT_EQ(copy, list);
  copy[1] = Node{.id = "c"};
  EXPECT_NE(copy, list);
  NodeList moved = std::move(copy);
  EXPECT_EQ(moved.size(), 3u);
}

}  // namespace
}  // namespace domain
