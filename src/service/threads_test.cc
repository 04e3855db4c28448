#include "service/threads.h"

#include <gtest/gtest.h>

#include "service/testing/fake_repositories.h"

namespace service::threads {
namespace {

using namespace service::testing;
using Strings = std::vector<std::string>;

const char* kTwoEmbeds =
    R"({"type":"doc","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":"a1"}},
        {"type":"paragraph","content":[{"type":"attachmentEmbed","attrs":{"attachmentId":"a2"}}]}]})";

struct Threads : ::testing::Test {
  ServiceFixture f;
  void SetUp() override { f.store->topics_.records["t"] = domain::Topic{.id = "t"}; }
};

TEST_F(Threads, NamesAsGivenOnCreateTrimmedOnRename) {
  auto made = create(f.service, "t", "  ");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->name, "  ");
  EXPECT_EQ(rename(f.service, made->id, " \t").error().display(), "name cannot be empty");
  ASSERT_TRUE(rename(f.service, made->id, " Plans "));
  EXPECT_EQ(f.store->threads_.records[made->id].name, "Plans");
  EXPECT_EQ(create(f.service, "ghost", "x").error().display(),
            "topic \"ghost\" not found in any project");
  EXPECT_EQ(rename(f.service, "ghost", "x").error().display(), "not found");
}

TEST_F(Threads, MessagesRecordTheirEmbedsAfterTheyAreStored) {
  auto thread = create(f.service, "t", "T");
  ASSERT_TRUE(thread.has_value());
  auto message = add_message(f.service, thread->id, kTwoEmbeds, "me");
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(f.refs->take(),
            (Strings{"add a1 topic " + message->id, "add a2 topic " + message->id}));
  auto plain = add_message(f.service, thread->id, "", std::nullopt);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->body, "");
  EXPECT_FALSE(plain->author.has_value());
  EXPECT_EQ(f.refs->take(), Strings{});

  auto orphan = add_message(f.service, "ghost", kTwoEmbeds, std::nullopt);
  ASSERT_FALSE(orphan.has_value());
  EXPECT_EQ(orphan.error().display(), "thread \"ghost\" not found in any project");
  EXPECT_EQ(f.refs->take(), Strings{});
}

TEST_F(Threads, ReferencesGoOnlyWithTheMessage) {
  auto thread = create(f.service, "t", "T");
  auto message = add_message(f.service, thread->id, kTwoEmbeds, std::nullopt);
  ASSERT_TRUE(message.has_value());
  f.refs->take();

  f.store->messages_.fail_remove.insert(message->id);
  auto failed = remove_message(f.service, message->id);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(f.refs->take(), Strings{});
  EXPECT_TRUE(f.store->messages_.records.contains(message->id));

  f.store->messages_.fail_remove.clear();
  ASSERT_TRUE(remove_message(f.service, message->id));
  EXPECT_EQ(f.refs->take(),
            (Strings{"remove a1 topic " + message->id, "remove a2 topic " + message->id}));

  auto missing = remove_message(f.service, "ghost");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "not found");
  EXPECT_EQ(f.refs->take(), Strings{});
}

TEST_F(Threads, DeletingAThreadLeavesItsMessages) {
  auto thread = create(f.service, "t", "T");
  auto message = add_message(f.service, thread->id, "hi", std::nullopt);
  ASSERT_TRUE(message.has_value());
  ASSERT_EQ(list_messages(f.service, thread->id)->size(), 1u);
  ASSERT_TRUE(remove(f.service, thread->id));
  EXPECT_TRUE(f.store->messages_.records.contains(message->id));
  EXPECT_EQ(list_messages(f.service, thread->id).error().display(),
            "thread \"" + thread->id + "\" not found in any project");
}

}  // namespace
}  // namespace service::threads
