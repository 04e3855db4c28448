// The common pattern of the per-project kinds, shown on wiki pages, meeting
// notes and actors, with each kind's list order.

#include "store/per_project_file_repository.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "store/actor_file_repository.h"
#include "store/kind_repository_test_support.h"
#include "store/meeting_file_repository.h"
#include "store/wiki_file_repository.h"
#include "store/wiki_repository.h"

namespace store {
namespace {

using testing::at_seconds;
using testing::DataFolder;
using testing::file_text;
using testing::ids_of;
using testing::paragraph;
using testing::path_exists;
using testing::put_file;
using testing::put_folder;

// Derives the title and the single node from the id and sets both times to second 100, so a test
// can tell stored values from those a repository stamps: page("p", "A", 7) is titled "T p" and
// holds node "n-p".
domain::WikiPage page(std::string id, std::string project, std::int64_t position) {
  domain::WikiPage p;
  p.id = std::move(id);
  p.project_id = std::move(project);
  p.title = "T " + p.id;
  p.position = position;
  p.created_at = at_seconds(100);
  p.updated_at = at_seconds(100);
  p.nodes.push_back(paragraph("n-" + p.id));
  return p;
}

class PerProjectTest : public ::testing::Test {
 protected:
  // Members are built in this order: the kinds come from the folder and the repositories from the
  // kinds, so the folder must stay first.
  DataFolder folder;
  std::unique_ptr<KindStore> wiki_kind = folder.kind("");
  std::unique_ptr<KindStore> meetings_kind = folder.kind("");
  std::unique_ptr<KindStore> actors_kind = folder.kind("");
  WikiFileRepository wiki{*wiki_kind};
  MeetingFileRepository meetings{*meetings_kind};
  ActorFileRepository actors{*actors_kind};

  // Only the project.json files are written, since a folder without one is passed over by searches
  // by id and takes no new record. The kind folders are left to each test.
  void SetUp() override {
    for (const char* p : {"A", "B"})
      put_file(folder.at(std::string(p) + "/project.json"), "{\"id\":\"" + std::string(p) + "\"}");
  }
  // Writes the file directly instead of through `wiki.create`, so the id, position and times stay
  // as given and no clock reading is used up.
  void put(const domain::WikiPage& p) { folder.put(p.project_id + "/wiki/" + p.id + ".json", p); }
};

TEST_F(PerProjectTest, ListOrdersAndEmptiesNodes) {
  put(page("c", "A", 2));
  put(page("b", "A", 1));
  put(page("a", "A", 1));
  // Positions sort as signed numbers, with ties broken by id: -1, then the two pages at 1 as "a",
  // "b", then 2.
  put(page("neg", "A", -1));
  put(page("other", "B", 0));
  auto pages = wiki.list("A");
  ASSERT_TRUE(pages.has_value()) << pages.error().display();
  EXPECT_EQ(ids_of(*pages), (std::vector<std::string>{"neg", "a", "b", "c"}));
  for (const auto& p : *pages)
    EXPECT_TRUE(p.nodes.empty());
  EXPECT_TRUE(wiki.list("B").has_value());
  // The id is plain but names no folder at all, and the answer is an empty list. NotFound is kept
  // for ids that are not plain.
  auto none = wiki.list("nowiki");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());

  auto note = [&](std::string id, std::int64_t day) {
    domain::MeetingNote n;
    n.id = std::move(id);
    n.project_id = "A";
    // Whole days in seconds. Notes list the latest day first and equal days by id, so day 3 gives
    // "c", "x" before "a" of day 1.
    n.date = at_seconds(day * 86400);
    folder.put("A/meetings/" + n.id + ".json", n);
  };
  note("a", 1);
  note("x", 3);
  note("c", 3);
  EXPECT_EQ(ids_of(*meetings.list("A")), (std::vector<std::string>{"c", "x", "a"}));

  auto actor = [&](std::string id, std::string name) {
    domain::Actor a;
    a.id = std::move(id);
    a.project_id = "A";
    a.name = std::move(name);
    a.last_name = "Zed";
    folder.put("A/actors/" + a.id + ".json", a);
  };
  // Names compare by byte, so "Bert" comes before "anna" ('B' is 66, 'a' is 97). The two equal
  // names fall back to the id, giving 3, 1, 2; the shared last name cannot decide.
  actor("2", "anna");
  actor("3", "Bert");
  actor("1", "anna");
  EXPECT_EQ(ids_of(*actors.list("A")), (std::vector<std::string>{"3", "1", "2"}));
}

// Listing a project stops at the first file that does not decode and names its path, rather than
// returning the good pages alone.
TEST_F(PerProjectTest, BrokenFileFailsTheProjectsListButNotOthers) {
  put(page("good", "A", 1));
  put(page("good", "B", 1));
  put_file(folder.at("A/wiki/bad.json"), "nope");
  auto pages = wiki.list("A");
  ASSERT_FALSE(pages.has_value());
  const auto* decode = pages.error().get_if<StoreError::Decode>();
  ASSERT_NE(decode, nullptr);
  EXPECT_EQ(decode->path, folder.at("A/wiki/bad.json"));
  EXPECT_TRUE(wiki.list("B").has_value());
  // The search goes by file name, so the broken file is found and then fails to decode, which
  // differs from NotFound.
  EXPECT_TRUE(wiki.get("bad").error().is<StoreError::Decode>());
}

TEST_F(PerProjectTest, GetFindsTheFirstProjectFolderHoldingTheId) {
  domain::WikiPage in_a = page("same", "A", 1), in_b = page("same", "B", 1);
  in_a.title = "from A";
  in_b.title = "from B";
  // B's copy is written first, so the answer "from A" must come from the order of the folder names
  // and not from the order of writing.
  put(in_b);
  put(in_a);
  EXPECT_EQ(wiki.get("same")->title, "from A");
  EXPECT_EQ(wiki.get("same")->nodes.size(), 1u);
  // Change and removal use the same search as `get`, so both act on A's copy. Once that is gone,
  // the same id leads to B's, still untouched.
  ASSERT_TRUE(wiki.set_nodes("same", {}, std::nullopt).has_value());
  EXPECT_TRUE(wiki.get("same")->nodes.empty());
  ASSERT_TRUE(wiki.remove("same").has_value());
  EXPECT_EQ(wiki.get("same")->title, "from B");
}

TEST_F(PerProjectTest, LeftoverFolderWithoutProjectJsonIsNeverActedOn) {
  domain::WikiPage stray = page("w", "_backup", 1);
  put(stray);
  // The text is kept to show, byte for byte, that the refused calls neither rewrote nor removed
  // the file.
  const std::string before = *file_text(folder.at("_backup/wiki/w.json"));
  EXPECT_TRUE(wiki.get("w").error().is<StoreError::NotFound>());
  EXPECT_TRUE(wiki.set_nodes("w", {}, at_seconds(1)).error().is<StoreError::NotFound>());
  EXPECT_TRUE(wiki.remove("w").error().is<StoreError::NotFound>());
  EXPECT_EQ(*file_text(folder.at("_backup/wiki/w.json")), before);
}

TEST_F(PerProjectTest, CreateStampsTimesAndReplacesAnExistingId) {
  domain::WikiPage fresh = page("", "A", 3);
  auto made = wiki.create(fresh);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->id, "id-1");
  // The stamp replaces the second 100 that `page` set. Both times come from a single reading, so
  // they are equal.
  EXPECT_EQ(made->created_at, DataFolder::reading(0));
  EXPECT_EQ(made->updated_at, made->created_at);
  EXPECT_TRUE(path_exists(folder.at("A/wiki/id-1.json")));

  // Create does not test whether the id is new, so this overwrites id-1.json and the listing still
  // has one page.
  domain::WikiPage again = page("id-1", "A", 9);
  again.title = "again";
  ASSERT_TRUE(wiki.create(again).has_value());
  EXPECT_EQ(wiki.get("id-1")->title, "again");
  EXPECT_EQ(wiki.list("A")->size(), 1u);

  // A project that does not stand takes no record, and no folder is made for it.
  auto orphan = wiki.create(page("w", "newproject", 1));
  ASSERT_FALSE(orphan.has_value());
  EXPECT_TRUE(orphan.error().is<StoreError::NotFound>());
  EXPECT_FALSE(path_exists(folder.at("newproject")));
}

TEST_F(PerProjectTest, UpdateKeepsStoredFieldsAndLooksOnlyInTheNamedProject) {
  put(page("p", "A", 1));
  domain::WikiPage change = page("p", "A", 7);
  change.title = "renamed";
  // The emptied nodes and the changed creation time must both be ignored: update takes these two
  // from the stored page, while title and position come from the caller.
  change.nodes.clear();
  change.created_at = at_seconds(5);
  auto written = wiki.update(change);
  ASSERT_TRUE(written.has_value());
  auto now = wiki.get("p");
  EXPECT_EQ(now->title, "renamed");
  EXPECT_EQ(now->position, 7);
  EXPECT_EQ(now->created_at, at_seconds(100));
  ASSERT_EQ(now->nodes.size(), 1u);
  EXPECT_EQ(now->updated_at, DataFolder::reading(0));

  // Update builds the path from the record's own project and never searches the others, so the
  // page in A is not found and none is made in B.
  change.project_id = "B";
  EXPECT_TRUE(wiki.update(change).error().is<StoreError::NotFound>());
  EXPECT_FALSE(path_exists(folder.at("B/wiki/p.json")));

  domain::Actor actor;
  actor.id = "x";
  actor.project_id = "A";
  actor.attributes = gocompat::json::GoAnyMap{};
  auto made = actors.create(actor);
  ASSERT_TRUE(made.has_value());
  // Unlike a page's nodes, an actor's attributes come from the caller, so an absent map clears the
  // stored one. `actor` never received the stamp from `create`, so the creation time checked below
  // can only come from the file.
  actor.attributes = std::nullopt;
  actor.name = "new";
  ASSERT_TRUE(actors.update(actor).has_value());
  EXPECT_FALSE(actors.get("x")->attributes.has_value());
  EXPECT_EQ(actors.get("x")->created_at, made->created_at);
  EXPECT_EQ(actors.get("x")->name, "new");
}

TEST_F(PerProjectTest, SetNodesTakesTheGivenInstantOrKeepsTheStoredOne) {
  put(page("p", "A", 1));
  // The empty entry in the middle must survive writing and reading, so the count stays 3 and does
  // not drop to 2.
  domain::NodeList nodes{paragraph("x"), std::nullopt, paragraph("y")};
  auto kept = wiki.set_nodes("p", nodes, std::nullopt);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), 3u);
  EXPECT_EQ(wiki.get("p")->updated_at, at_seconds(100));
  ASSERT_TRUE(wiki.set_nodes("p", nodes, at_seconds(1, 5, 3600)).has_value());
  EXPECT_EQ(wiki.get("p")->updated_at, at_seconds(1, 5, 3600));
  EXPECT_EQ(wiki.get("p")->nodes.size(), 3u);
  EXPECT_TRUE(wiki.set_nodes("ghost", nodes, std::nullopt).error().is<StoreError::NotFound>());
}

TEST_F(PerProjectTest, RemoveReportsEveryFailure) {
  put(page("p", "A", 1));
  ASSERT_TRUE(wiki.remove("p").has_value());
  EXPECT_TRUE(wiki.remove("p").error().is<StoreError::NotFound>());

  put(page("q", "A", 1));
  // Makes the removal fail while the file still exists, to tell an Io failure from a missing
  // record. Where this cannot be set up, the rest is skipped, after the checks above have run.
  testing::ImmutableFile stuck(folder.at("A/wiki/q.json"));
  if (!stuck.active())
    GTEST_SKIP() << "files cannot be made immutable here";
  auto result = wiki.remove("q");
  ASSERT_FALSE(result.has_value());
  const auto* io = result.error().get_if<StoreError::Io>();
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->path, folder.at("A/wiki/q.json"));
  // A failed removal must leave the record readable.
  EXPECT_TRUE(wiki.get("q").has_value());
}

TEST_F(PerProjectTest, UnlistableDataFolderIsAnIoErrorNotAMissingRecord) {
  // A plain file in the folder's place makes the listing itself fail. Answering NotFound here
  // would tell a caller that the record is gone when nobody could look.
  std::filesystem::remove_all(folder.data);
  put_file(folder.data, "a file where the data folder should be");
  for (auto error : {wiki.get("p").error(), wiki.remove("p").error(),
                     wiki.set_nodes("p", {}, std::nullopt).error()}) {
    const auto* io = error.get_if<StoreError::Io>();
    ASSERT_NE(io, nullptr) << error.display();
    EXPECT_EQ(io->path, folder.data);
  }
}

TEST_F(PerProjectTest, IdsThatAreNotPlainElementsNameNothing) {
  put_file(folder.temp / "wiki/w.json", "{}");
  // The file that id "a/b" would name if it were joined to the path unchecked, so a NotFound below
  // comes from the id test and not from a missing file.
  put_file(folder.at("A/wiki/a/b.json"), "{}");
  // The length 2 keeps the zero byte in the string; without it the text would end there and become
  // the plain id "a".
  const std::string bad[] = {"..", ".", "a/b", "a\\b", "a:b", std::string("a\0", 2), ""};
  for (const std::string& id : bad) {
    SCOPED_TRACE(::testing::PrintToString(id));
    EXPECT_TRUE(wiki.get(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(wiki.remove(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(wiki.set_nodes(id, {}, std::nullopt).error().is<StoreError::NotFound>());
    EXPECT_TRUE(wiki.list(id).error().is<StoreError::NotFound>());
    EXPECT_TRUE(
        wiki.greatest_sibling_position(id, std::nullopt).error().is<StoreError::NotFound>());
    EXPECT_TRUE(wiki.update(page(id, "A", 1)).error().is<StoreError::NotFound>());
    EXPECT_TRUE(wiki.update(page("w", id, 1)).error().is<StoreError::NotFound>());
    EXPECT_TRUE(wiki.create(page("w", id, 1)).error().is<StoreError::NotFound>());
    // An empty id is no error for `create`, which fills it from the generator. `update` fills
    // nothing, so it refuses the empty id above.
    if (!id.empty()) {
      EXPECT_TRUE(wiki.create(page(id, "A", 1)).error().is<StoreError::NotFound>());
    }
  }
  EXPECT_EQ(*file_text(folder.temp / "wiki/w.json"), "{}");
  // A project id of "." or "" would have put the kind's folder directly into the data folder.
  EXPECT_FALSE(path_exists(folder.at("wiki")));
  EXPECT_FALSE(path_exists(folder.at("A/wiki/w.json")));
}

// Pages made one after another while other programs change the wiki folder between them: the
// greatest sibling position of every parent is what a fresh listing gives, and a file that does
// not decode fails it with the listing's own error.
TEST_F(PerProjectTest, GreatestSiblingPositionFollowsOutsideChanges) {
  const std::string dir = folder.at("A/wiki") + "/";
  // Writes the page straight to disk, as another program would, so the repository gets no notice
  // of the change.
  auto child = [&](std::string id, std::int64_t position, std::optional<std::string> parent) {
    domain::WikiPage p = page(std::move(id), "A", position);
    p.parent_page_id = std::move(parent);
    put(p);
  };
  // No parent and an empty parent id are different keys in the comparison below, so each is asked
  // for separately.
  const std::optional<std::string> parents[] = {std::nullopt, "top", "other", ""};
  // Each parent's answer against the listing's, then a page made after the greatest top one.
  auto expect_as_listed = [&] {
    auto listed = wiki.list("A");
    ASSERT_TRUE(listed.has_value()) << listed.error().display();
    for (const std::optional<std::string>& parent : parents) {
      SCOPED_TRACE(parent.value_or("(top level)"));
      // Stays empty when the parent has no pages, and the repository must then answer empty too,
      // not 0 or -1.
      std::optional<std::int64_t> expected;
      for (const domain::WikiPage& p : *listed) {
        if (p.parent_page_id == parent && (!expected || p.position > *expected))
          expected = p.position;
      }
      auto greatest = wiki.greatest_sibling_position("A", parent);
      ASSERT_TRUE(greatest.has_value()) << greatest.error().display();
      EXPECT_EQ(*greatest, expected);
    }
    // With no top page this gives position 0; after "top" at 5 it gives 6. Each round thus adds a
    // write by the repository itself between the outside ones. The page at the largest int64 has a
    // parent because adding one to it here would overflow.
    auto top = wiki.greatest_sibling_position("A", std::nullopt);
    ASSERT_TRUE(top.has_value());
    domain::WikiPage made = page("", "A", top->value_or(-1) + 1);
    ASSERT_TRUE(wiki.create(made).has_value());
  };
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Change> changes = {
      {"no wiki folder yet", [] {}},
      {"pages added",
       [&] {
         child("top", 5, std::nullopt);
         child("c1", 3, "top");
         // Greatest under "top" at 9 until a later round rewrites it at 1. The answer must then
         // fall to the 3 of c1, so a maximum that only ever rises would fail.
         child("c2", 9, "top");
         child("empty", 4, "");
       }},
      {"none", [] {}},
      {"the greatest child moved below another", [&] { child("c2", 1, "top"); }},
      {"a child moved to the top level past every page", [&] { child("c1", 70, std::nullopt); }},
      {"the greatest top page removed", [&] { ASSERT_EQ(::unlink((dir + "c1.json").c_str()), 0); }},
      {"a page at the greatest position there is",
       [&] { child("max", std::numeric_limits<std::int64_t>::max(), "other"); }},
      {"a page written under the name of another",
       [&] {
         child("tmp", -7, "other");
         // The rename leaves the name max.json holding the page "tmp", so the greatest under
         // "other" drops from the int64 maximum to -7.
         ASSERT_EQ(::rename((dir + "tmp.json").c_str(), (dir + "max.json").c_str()), 0);
       }},
      {"the folder replaced",
       [&] {
         // The same path now leads to a new folder with one page, so nothing remembered from the
         // old one may count. Its position -3 also fails a maximum that starts from 0.
         std::filesystem::rename(dir, folder.at("A/wiki-old"));
         child("new", -3, "top");
       }},
      {"the folder removed", [&] { std::filesystem::remove_all(dir); }},
  };
  // The rounds build on each other's files, so their order matters.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    expect_as_listed();
  }

  // Two files that do not decode: the first by name answers, as in the listing, until it goes.
  put_file(dir + "b.json", "{");
  put_file(dir + "a.json", "[1]");
  // The second pass shows that the failure is given again, and not only when the broken files are
  // first read.
  for (int twice = 0; twice < 2; ++twice) {
    auto greatest = wiki.greatest_sibling_position("A", std::nullopt);
    ASSERT_FALSE(greatest.has_value());
    EXPECT_EQ(greatest.error().display(), wiki.list("A").error().display());
    const auto* decode = greatest.error().get_if<StoreError::Decode>();
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(decode->path, dir + "a.json");
  }
  // Kept, then broken from outside: the same.
  ASSERT_EQ(::unlink((dir + "a.json").c_str()), 0);
  ASSERT_EQ(::unlink((dir + "b.json").c_str()), 0);
  expect_as_listed();
  put_file(dir + "y.json", "nope");
  put_file(dir + "z.json", "{");
  // Neither broken file can tell its parent, so the question fails for "top" as it would for any
  // other parent.
  auto broken = wiki.greatest_sibling_position("A", "top");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().display(), wiki.list("A").error().display());
  EXPECT_EQ(broken.error().get_if<StoreError::Decode>()->path, dir + "y.json");
  ASSERT_EQ(::unlink((dir + "y.json").c_str()), 0);
  ASSERT_EQ(::unlink((dir + "z.json").c_str()), 0);
  expect_as_listed();

  // Pages held back on this thread are not in the folder yet, but count.
  const KindStore* held_kinds[] = {wiki_kind.get()};
  // From here until `finish`, this thread's writes to the wiki kind are held back.
  kinds::HeldWrites held(held_kinds);
  domain::WikiPage ahead = page("ahead", "A", 1000);
  ahead.parent_page_id = "top";
  ASSERT_TRUE(wiki.create(ahead).has_value());
  auto with_held = wiki.greatest_sibling_position("A", "top");
  ASSERT_TRUE(with_held.has_value());
  // No page in the folder has "top" as parent by now, so 1000 can only come from the held page.
  EXPECT_EQ(*with_held, 1000);
  ASSERT_TRUE(held.finish().has_value());
  expect_as_listed();
}

}  // namespace
}  // namespace store
