/*
 * Exercises the reference adapter against a real attachment store in a temporary folder, checking
 * results through the store's own reads and the files on disk. The early tests call the adapter
 * directly; a later one goes through the service helper that logs failures, and the last drives
 * whole content updates through the domain services. Each test builds its own Fixture, so no
 * references or files carry over between them.
 */
#include "attachments/attachment_references.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "attachments/testing_support.h"
#include "json/go_any.h"
#include "json/scanner.h"
#include "service/attachment_refs_of_content.h"
#include "service/node_tree.h"
#include "service/projects.h"
#include "service/service.h"
#include "service/wiki.h"
#include "store/store.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"

namespace attachments {
namespace {

using service::ContextType;
using store::testing::file_text;
using store::testing::path_exists;
using store::testing::TempFolder;

// The member initialisers run before the constructor body, so the folder, clock and id source
// exist when the store is made. The last test hands the same clock and id source to the record
// store, which shares this folder with the attachments.
struct Fixture {
  Fixture() {
    auto made = AttachmentStore::create(folder.path(), clock, ids);
    if (!made)
      std::abort();
    attachments = *made;
    references = std::make_shared<AttachmentReferences>(attachments);
  }

  TempFolder folder;
  std::shared_ptr<const store::Clock> clock =
      std::make_shared<store::testing::TestClock>(testing::local_upload_instant());
  std::shared_ptr<const store::IdGenerator> ids = std::make_shared<store::RandomIds>();
  std::shared_ptr<AttachmentStore> attachments;
  std::shared_ptr<AttachmentReferences> references;
};

TEST(AttachmentReferencesTest, StoresEachContextTypeAsItsWord) {
  Fixture f;
  auto record = f.attachments->upload("p1", "a.png", "image/png", "bytes");
  ASSERT_TRUE(record);
  // The context id is "c" throughout, so these references differ in their type word alone. Each
  // add appends to the list, which is why back() is the reference just added.
  const std::pair<ContextType, const char*> words[] = {
      {ContextType::Wiki, "wiki"},   {ContextType::Meeting, "meeting"},
      {ContextType::Task, "task"},   {ContextType::Project, "project"},
      {ContextType::Topic, "topic"}, {ContextType::Standup, "standup"},
  };
  for (const auto& [type, word] : words) {
    ASSERT_TRUE(f.references->add(record->id, type, "c"));
    auto listed = f.attachments->list_references(record->id);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->back().context_type, word);
  }
}

TEST(AttachmentReferencesTest, AddAddRemoveRemoveLeavesNothing) {
  Fixture f;
  auto record = f.attachments->upload("p1", "a.png", "image/png", "bytes");
  ASSERT_TRUE(record);
  ASSERT_TRUE(f.references->add(record->id, ContextType::Topic, "t1"));
  ASSERT_TRUE(f.references->add(record->id, ContextType::Topic, "t1"));
  // The second add equalled the first and recorded nothing, so a single remove reaches zero and
  // deletes the files. Were the references counted per add, this would answer 1.
  EXPECT_EQ(f.references->remove(record->id, ContextType::Topic, "t1"), 0u);
  // With the meta file gone no project holds the id, so the repeated remove fails in the project
  // search before it reads a reference map.
  auto again = f.references->remove(record->id, ContextType::Topic, "t1");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().display(), "attachment \"" + record->id + "\" not found in any project");
  // The emptied entry is erased, not kept as an empty list, while refs.json itself stays.
  EXPECT_EQ(file_text(f.folder / "p1/attachments/refs.json"), "{}");
  EXPECT_FALSE(path_exists(f.folder / ("p1/attachments/" + record->id + ".png")));
}

TEST(AttachmentReferencesTest, AFailingChangeIsOneLineOnStandardError) {
  Fixture f;
  auto record = f.attachments->upload("p1", "a.png", "image/png", "bytes");
  ASSERT_TRUE(record);
  // The unknown id comes first, so the count of 1 below can only come from the loop going on after
  // a failure.
  const std::string ids[] = {"ghost", record->id};
  ::testing::internal::CaptureStderr();
  service::threads::add_embed_refs(*f.references, ids, ContextType::Topic, "t1");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "attachments: AddReference ghost: attachment \"ghost\" not found in any project\n");
  // The next id was still added.
  EXPECT_EQ(f.attachments->count_references(record->id), 1u);
}

// Content with one paragraph that embeds the attachment. The id is pasted into the JSON text as it
// is, so it must hold nothing that needs escaping there.
gocompat::json::ContentMap embedding(const std::string& id) {
  const std::string text =
      R"({"nodes":[{"type":"urn:qd:node:rtt:paragraph","children":[)"
      R"({"type":"urn:qd:node:rtt:attachment-embed","attrs":{"attachmentId":")" +
      id + R"("}}]}]})";
  auto tree = gocompat::json::scan::scan(text);
  auto map = gocompat::json::go_any_object_from_tree(*tree);
  return std::move(*map);
}

// Content with an empty node list: saving it over an embedding group takes that group's embed
// away.
gocompat::json::ContentMap no_embeds() {
  auto tree = gocompat::json::scan::scan(R"({"nodes":[]})");
  return std::move(*gocompat::json::go_any_object_from_tree(*tree));
}

// Through the services' own content rules: a page whose two blocks show one attachment.
TEST(AttachmentReferencesTest, AnAttachmentShownByTwoBlocksOutlivesOneOfThem) {
  Fixture f;
  auto records = store::Store::open(f.folder.path(), f.clock, f.ids);
  ASSERT_TRUE(records) << records.error().display();
  auto services = service::Service::with_attachment_references(
      service::Service(*records, f.clock, f.ids), f.references);

  auto project = service::projects::create(services, "Project");
  ASSERT_TRUE(project) << project.error().display();
  auto page = service::wiki::create(services, project->id, std::nullopt, "Page");
  ASSERT_TRUE(page) << page.error().display();
  auto record = f.attachments->upload(project->id, "a.png", "image/png", "bytes");
  ASSERT_TRUE(record);
  const std::string data = f.folder / (project->id + "/attachments/" + record->id + ".png");

  // The content group ids are kept so that each group can be emptied on its own further down.
  std::string groups[2];
  for (std::string& group : groups) {
    service::nodes::CreateNodeRequest request;
    request.type = "urn:qd:node:wiki-block";
    request.context_id = page->id;
    auto block = service::nodes::create(services, request);
    ASSERT_TRUE(block) << block.error().display();
    // The request is reused: the context id stays the page, and the new type and parent put the
    // content group under the block just made.
    request.type = "urn:qd:node:wiki-content-group";
    request.parent_id = block->id;
    auto content = service::nodes::create(services, request);
    ASSERT_TRUE(content) << content.error().display();
    group = content->id;
    ASSERT_TRUE(service::nodes::update_content(services, page->id, ContextType::Wiki, group,
                                               embedding(record->id)));
  }
  // Both groups belong to one page, so their references have the same type and context id and are
  // stored once.
  EXPECT_EQ(f.attachments->count_references(record->id), 1u);

  // The store holds one reference for the two blocks, so dropping it here would delete the file.
  // The services must therefore see that the other block still shows the attachment and leave the
  // reference alone.
  ASSERT_TRUE(service::nodes::update_content(services, page->id, ContextType::Wiki, groups[0],
                                             no_embeds()));
  EXPECT_TRUE(path_exists(data));
  EXPECT_EQ(f.attachments->count_references(record->id), 1u);

  // Now no block shows the attachment, so the reference goes, and the data file with it.
  ASSERT_TRUE(service::nodes::update_content(services, page->id, ContextType::Wiki, groups[1],
                                             no_embeds()));
  EXPECT_FALSE(path_exists(data));
  EXPECT_EQ(file_text(f.folder / (project->id + "/attachments/refs.json")), "{}");
}

}  // namespace
}  // namespace attachments
