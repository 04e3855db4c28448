/*
 * Runs AttachmentStore against real folders on disk and checks both what it answers and which
 * files it leaves behind. An upload becomes a data file and a .meta.json file under
 * {project}/attachments, references are kept beside them in refs.json, and removing the last
 * reference deletes the pair. The fixture gives a test its own root folder, clock and id source,
 * so paths such as id-1.png are known before the upload happens. Many tests rely on that: they
 * plant links, folders or broken files at those paths and then check the exact error text and the
 * surviving files. Ids follow upload order within a test, so reordering uploads changes the
 * expected names.
 */
#include "attachments/attachment_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "attachments/attachment_files.h"
#include "attachments/testing_support.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace attachments {
namespace {

using store::testing::file_text;
using store::testing::path_exists;
using store::testing::put_file;
using store::testing::TempFolder;
using store::testing::TestClock;
using store::testing::TestIds;

// The SHA-256 of the three bytes "abc", a published test vector, so the check does not lean on the
// store's own hashing.
constexpr std::string_view kAbcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Gives a test an empty root folder and a store of its own. With nothing queued the ids come out
// as id-1, id-2 and so on, counted across all projects of the test.
class AttachmentStoreTest : public ::testing::Test {
 protected:
  // Ids passed in are handed out first, in the order given, so a derived fixture can pick awkward
  // ones. A store that cannot be created aborts the run, because gtest's fatal assertions do not
  // work in a constructor and the tests would go on to use a null pointer.
  explicit AttachmentStoreTest(std::vector<std::string> ids = {}) {
    auto listed = std::make_shared<TestIds>();
    listed->queue(std::move(ids));
    auto made = AttachmentStore::create(
        folder.path(), std::make_shared<TestClock>(testing::local_upload_instant()), listed);
    if (!made)
      std::abort();
    attachments = *made;
  }

  std::string at(std::string_view relative) const { return folder / relative; }

  // Uploads and reports a failure without stopping the test: ASSERT cannot be used in a function
  // that returns a value, so a failed upload yields an empty Attachment and the caller's next
  // checks fail too. The error is read only when the expectation fails, since the streamed message
  // is not evaluated otherwise.
  Attachment upload(std::string_view project, std::string_view name, std::string_view bytes) {
    auto record = attachments->upload(project, name, "application/x-test", bytes);
    EXPECT_TRUE(record) << record.error().display();
    return record.value_or(Attachment{});
  }

  // Directory iteration has no fixed order, so the names are sorted to make them comparable with a
  // literal list. A folder that does not exist makes the iterator throw, which fails the test.
  std::vector<std::string> names_in(std::string_view relative) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(at(relative)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay declared before the store: members are destroyed in reverse order, so the fixture
  // lets go of the store before its folder goes away.
  TempFolder folder;
  std::shared_ptr<AttachmentStore> attachments;
};

TEST_F(AttachmentStoreTest, UploadWritesDataAndMetaUnderTheLowerCasedExtension) {
  const Attachment record = upload("p1", "Photo.JPG", "abc");
  EXPECT_EQ(record.id, "id-1");
  EXPECT_EQ(record.filename, "Photo.JPG");
  EXPECT_EQ(record.size, 3);
  EXPECT_EQ(record.sha256, kAbcDigest);
  // Written in UTC whatever the clock's own offset.
  EXPECT_EQ(record.created_at, (gocompat::json::GoTime{1714551630, 500000000, 0}));
  // The exact listings here and below also prove that no temporary file is left over from the
  // atomic writes.
  EXPECT_EQ(names_in("p1"), std::vector<std::string>{"attachments"});
  EXPECT_EQ(names_in("p1/attachments"),
            (std::vector<std::string>{"id-1.jpg", "id-1.jpg.meta.json"}));
  EXPECT_EQ(file_text(at("p1/attachments/id-1.jpg")), "abc");
  // Compared byte for byte, including the two-space indent and the absence of a final line feed.
  // The name keeps its capitals here, while the extension on disk is lower-cased.
  EXPECT_EQ(file_text(at("p1/attachments/id-1.jpg.meta.json")),
            "{\n"
            "  \"id\": \"id-1\",\n"
            "  \"projectId\": \"p1\",\n"
            "  \"filename\": \"Photo.JPG\",\n"
            "  \"mimeType\": \"application/x-test\",\n"
            "  \"size\": 3,\n"
            "  \"sha256\": \"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\",\n"
            "  \"createdAt\": \"2024-05-01T08:20:30.5Z\"\n"
            "}");

  // A name without a dot gives no extension, so the data file is the bare id and its meta file is
  // id-2.meta.json. Zero bytes of content still make an attachment.
  const Attachment bare = upload("p1", "README", "");
  EXPECT_EQ(bare.size, 0);
  EXPECT_EQ(bare.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_TRUE(path_exists(at("p1/attachments/id-2")));
  EXPECT_TRUE(path_exists(at("p1/attachments/id-2.meta.json")));
}

TEST_F(AttachmentStoreTest, AMetaFileThatCannotBeWrittenLeavesNoAttachment) {
  // The first id is known to be id-1, so the temporary path of its meta file can be blocked before
  // the upload. The folder holds another one, so it can neither be opened for writing nor removed
  // as an empty folder.
  std::filesystem::create_directories(at("p1/attachments/id-1.jpg.meta.json.tmp/x"));
  auto failed = attachments->upload("p1", "Photo.JPG", "image/jpeg", "abc");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().display(),
            folder.path() + "/p1/attachments/id-1.jpg.meta.json.tmp: Is a directory");
  // A data file without its meta file would be an orphan that no look-up finds, so a failed upload
  // has to leave neither.
  EXPECT_FALSE(path_exists(at("p1/attachments/id-1.jpg")));
  EXPECT_FALSE(path_exists(at("p1/attachments/id-1.jpg.meta.json")));
  EXPECT_TRUE(attachments->list("p1")->empty());
}

// Whatever stands at a name an upload or a reference change writes (the files themselves or
// their temporaries) is replaced, never written through: the file outside stays as it was and
// the file in place is a new one of ours.
TEST_F(AttachmentStoreTest, WritesNeverGoThroughAPlantedLink) {
  // A second folder, separate from the store's root, so that a write through a link would show up
  // in a file the store does not own.
  TempFolder outside;
  const std::string decoy = outside / "decoy";
  struct Case {
    const char* project;
    const char* planted;  // below {project}/attachments; the upload there is id-{n}
    const char* written;  // the file that must hold our bytes
  };
  // The id in a planted name must match the row's position, because one id counter serves all
  // projects: p3 is the third upload and gets id-3. A row inserted in the middle means renumbering
  // those after it.
  const Case cases[] = {
      {"p1", "id-1.png", "id-1.png"},
      {"p2", "id-2.png.tmp", "id-2.png"},
      {"p3", "id-3.png.meta.json", "id-3.png.meta.json"},
      {"p4", "id-4.png.meta.json.tmp", "id-4.png.meta.json"},
      {"p5", "refs.json.tmp", "refs.json"},
      {"p6", "refs.json", "refs.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    // Reset in each round, so that a decoy changed by one case cannot hide or cause a failure in
    // the next.
    put_file(decoy, "outside");
    const std::string files = at(c.project) + "/attachments";
    std::filesystem::create_directories(files);
    ASSERT_EQ(::symlink(decoy.c_str(), (files + "/" + c.planted).c_str()), 0);
    if (std::string_view(c.planted) == "refs.json")
      put_file(decoy, "{}");  // the map read through the link must decode

    const std::string bytes = std::string("bytes of ") + c.project;
    const Attachment record = upload(c.project, "a.png", bytes);
    // The upload alone does not write refs.json; adding a reference does, which is what brings the
    // last two cases into play.
    ASSERT_TRUE(attachments->add_reference(record.id, "wiki", "w"));
    // For refs.json the decoy must still be the empty map. A write through the link would have put
    // the new reference into it.
    EXPECT_EQ(file_text(decoy), std::string_view(c.planted) == "refs.json" ? "{}" : "outside");
    const std::string written = files + "/" + c.written;
    EXPECT_FALSE(std::filesystem::is_symlink(written));
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    EXPECT_FALSE(path_exists(written + ".tmp"));
    EXPECT_EQ(file_text(files + "/" + record.id + ".png"), bytes);
    EXPECT_EQ(attachments->find_in_project(c.project, record.id)->record, record);
    EXPECT_EQ(attachments->count_references(record.id), 1u);
  }
}

// A FIFO, a device or a folder where an attachment's file should be is an error at once: no read
// blocks on a FIFO without a writer or runs on endlessly on a device.
TEST_F(AttachmentStoreTest, WhatIsNoRegularFileAtAnAttachmentPathFailsAtOnce) {
  const std::string files = at("p1/attachments");
  struct Case {
    const char* name;
    // A plain function pointer, so a lambda used here cannot capture anything.
    std::string (*lay)(const std::string& path);  // puts the thing at `path`, gives its error
  };
  // Nothing opens the other end of this FIFO, so a store that simply opened it for reading would
  // hang the test instead of failing it.
  const auto fifo = [](const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return std::string("not a regular file");
  };
  // A link to an existing device is enough and works for an ordinary user, while creating a device
  // node needs privileges. Reading /dev/zero never reaches an end.
  const auto device = [](const std::string& path) {
    EXPECT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    return std::string("not a regular file");
  };
  const auto a_folder = [](const std::string& path) {
    std::filesystem::create_directories(path);
    return std::string("Is a directory");
  };
  // The unary plus turns the lambdas into the function pointers that Case holds.
  const Case cases[] = {{"fifo", +fifo}, {"device", +device}, {"folder", +a_folder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts from a clean project, since mkfifo and symlink fail on a path that exists.
    // The ids keep counting from round to round, so the paths below are built from record.id and
    // not from a fixed name.
    std::filesystem::remove_all(at("p1"));
    const Attachment record = upload("p1", "a.png", std::string("bytes ") + c.name);
    ASSERT_TRUE(attachments->add_reference(record.id, "wiki", "w"));
    const std::string data = files + "/" + record.id + ".png";
    const std::string meta = data + ".meta.json";
    const std::string refs = files + "/refs.json";

    // The data file is replaced first and the meta file last. A data URL carries the MIME type,
    // which is kept in the meta file, so that file has to be whole for this check to reach the
    // data.
    std::filesystem::remove(data);
    std::string error = c.lay(data);
    auto url = attachments->data_url(record.id, "p1");
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error().display(), data + ": " + error);

    std::filesystem::remove(refs);
    error = c.lay(refs);
    auto counted = attachments->count_references(record.id);
    ASSERT_FALSE(counted);
    EXPECT_EQ(counted.error().display(), refs + ": " + error);

    // A meta file that cannot be read fails the look-up and is left out of the list.
    std::filesystem::remove(meta);
    error = c.lay(meta);
    auto found = attachments->find_in_project("p1", record.id);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().display(), meta + ": " + error);
    EXPECT_EQ(attachments->list("p1")->size(), 0u);
  }
}

// Content alone decides what a duplicate is: the second upload has another name and MIME type, yet
// gets the first record back unchanged, with "a.png" as its name.
TEST_F(AttachmentStoreTest, SameContentInOneProjectAnswersTheFirstRecord) {
  const Attachment first = upload("p1", "a.png", "same bytes");
  auto again = attachments->upload("p1", "other.gif", "image/gif", "same bytes");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, first);
  // Two names are the data and meta file of the first upload; the second one added nothing.
  EXPECT_EQ(names_in("p1/attachments").size(), 2u);

  // The match is confined to one project, so the same bytes in p2 become an attachment with its
  // own id.
  const Attachment elsewhere = upload("p2", "a.png", "same bytes");
  EXPECT_NE(elsewhere.id, first.id);
}

TEST_F(AttachmentStoreTest, ConcurrentUploadsOfOneContentMakeOneAttachment) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes only its own element and the vector
  // never reallocates under them. The joins must come before the ids are compared.
  std::vector<std::string> ids(8);
  for (std::size_t i = 0; i < ids.size(); ++i)
    threads.emplace_back([&, i] { ids[i] = upload("p1", "x.txt", "shared").id; });
  for (auto& t : threads)
    t.join();
  for (const auto& id : ids)
    EXPECT_EQ(id, ids[0]);
  // Eight uploads must leave one data file and one meta file. If looking for a duplicate and
  // writing the files were not one step as seen by other threads, two uploads could both find
  // nothing and write a pair each.
  EXPECT_EQ(names_in("p1/attachments").size(), 2u);
}

TEST_F(AttachmentStoreTest, LooksUpDataUrlPathAndList) {
  const Attachment record = upload("p1", "Photo.JPG", "abc");
  // Three bytes are 24 bits, exactly four base64 characters, so "abc" becomes YWJj with no
  // padding.
  EXPECT_EQ(attachments->data_url(record.id, "p1"), "data:application/x-test;base64,YWJj");
  EXPECT_EQ(attachments->file_path(record.id, "p1"), folder.path() + "/p1/attachments/id-1.jpg");

  // One file has the meta suffix but does not parse, the other lacks the suffix. The list passes
  // over both instead of failing, so one damaged file does not hide the rest of the project.
  put_file(at("p1/attachments/broken.meta.json"), "{");
  put_file(at("p1/attachments/notes.txt"), "not an attachment");
  auto listed = attachments->list("p1");
  ASSERT_TRUE(listed);
  EXPECT_EQ(*listed, std::vector<Attachment>{record});
  EXPECT_EQ(attachments->list("no-such-project")->size(), 0u);

  // The meta file stays, so the look-up still succeeds and the error comes from reading the data:
  // it names the path, not the id.
  std::filesystem::remove(at("p1/attachments/id-1.jpg"));
  auto gone = attachments->data_url(record.id, "p1");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().display(),
            folder.path() + "/p1/attachments/id-1.jpg: No such file or directory");
}

TEST_F(AttachmentStoreTest, LookUpFailuresNameTheIdAndProject) {
  upload("p1", "a.txt", "x");
  struct Case {
    std::string id, project, text;
  };
  // Nothing was ever uploaded to p2, and its text names only the id. Project p1 has attachments
  // but no id-9, and its text names the project as well. The call after the loop takes no project,
  // which gives the third wording.
  const Case cases[] = {
      {"id-1", "p2", R"(attachment "id-1" not found)"},
      {"id-9", "p1", R"(attachment "id-9" not found in project "p1")"},
  };
  for (const Case& c : cases) {
    auto found = attachments->data_url(c.id, c.project);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().display(), c.text);
  }
  auto anywhere = attachments->count_references("id-9");
  ASSERT_FALSE(anywhere);
  EXPECT_EQ(anywhere.error().display(), R"(attachment "id-9" not found in any project)");
}

// Attachment ids are matched whole: "id-1" must not take the files of "id-10" or "id-1x".
class ExactIdTest : public AttachmentStoreTest {
 protected:
  // The longer ids are queued first, so "id-1" is still unknown while files that begin with it
  // already exist.
  ExactIdTest() : AttachmentStoreTest({"id-10", "id-1x", "id-1"}) {}
};

TEST_F(ExactIdTest, AnIdFindsOnlyItsOwnFiles) {
  upload("p1", "ten.png", "ten");
  upload("p1", "x.tar.gz", "x");
  // Both ids are mere prefixes of the stored file names, and a look-up by prefix would find
  // something for either.
  for (std::string_view id : {"id-1", "id-"}) {
    auto found = attachments->find_in_project("p1", id);
    ASSERT_FALSE(found) << id;
    EXPECT_TRUE(found.error().is<AttachmentError::NotFound>()) << id;
  }
  // Deleting the unknown id leaves the other attachments whole.
  ASSERT_TRUE(attachments->remove("id-1", "p1"));
  EXPECT_EQ(names_in("p1/attachments").size(), 4u);
  // Removing a reference from an unknown id is an error, unlike remove above, which counts an
  // unknown id as success. Neither may touch the four files of the two uploads.
  EXPECT_FALSE(attachments->remove_reference("id-1", "wiki", "w"));
  EXPECT_EQ(names_in("p1/attachments").size(), 4u);

  // This upload takes the last queued id, so "id-1" now exists beside the two ids it is a prefix
  // of.
  upload("p1", "one.png", "one");
  auto one = attachments->find_in_project("p1", "id-1");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->record.filename, "one.png");
  auto gz = attachments->find_in_project("p1", "id-1x");
  ASSERT_TRUE(gz);
  // Only the part from the last dot counts as the extension: "x.tar.gz" gives ".gz".
  EXPECT_EQ(gz->ext, ".gz");
}

TEST_F(AttachmentStoreTest, IdsThatAreNotPlainPathElementsTouchNothing) {
  upload("p1", "a.txt", "x");
  // Two decoys that look like meta files lie outside p1/attachments, one at the root and one in
  // the project folder. The calls below must leave both alone.
  put_file(at("outside.meta.json"), R"({"id":"outside"})");
  put_file(at("p1/victim.meta.json"), R"({"id":"victim"})");
  const auto before = names_in("p1/attachments");
  // Parent folder, current folder, an empty name, both kinds of separator, a colon and a control
  // byte. Each is tried both as a project and as an id.
  for (std::string_view bad : {"..", ".", "", "a/b", "..\\x", "c:", "nul\x01"}) {
    SCOPED_TRACE(std::string(bad));
    auto uploaded = attachments->upload(bad, "a.txt", "", "payload");
    ASSERT_FALSE(uploaded);
    EXPECT_TRUE(uploaded.error().is<AttachmentError::NotFound>());
    // A malformed name is treated like an unknown one: removing and listing succeed with nothing
    // done, while uploading, looking up and changing references fail.
    EXPECT_TRUE(attachments->remove(bad, "p1"));
    EXPECT_TRUE(attachments->remove("id-1", bad));
    EXPECT_TRUE(attachments->list(bad)->empty());
    EXPECT_FALSE(attachments->data_url(bad, "p1"));
    EXPECT_FALSE(attachments->file_path("id-1", bad));
    auto added = attachments->add_reference(bad, "wiki", "w");
    ASSERT_FALSE(added);
    EXPECT_TRUE(added.error().is<AttachmentError::NotFound>());
    EXPECT_FALSE(attachments->remove_reference(bad, "wiki", "w"));
  }
  EXPECT_FALSE(attachments->file_path("../p1/attachments/id-1", "p1"));
  EXPECT_EQ(names_in("p1/attachments"), before);
  EXPECT_TRUE(path_exists(at("outside.meta.json")));
  EXPECT_TRUE(path_exists(at("p1/victim.meta.json")));
  // The refused add_reference calls must not have created a reference file either.
  EXPECT_FALSE(path_exists(at("p1/attachments/refs.json")));
}

TEST_F(AttachmentStoreTest, ReferencesCountDownToDeletion) {
  const Attachment record = upload("p1", "a.png", "bytes");
  ASSERT_TRUE(attachments->add_reference(record.id, "wiki", "w1"));
  // Adding an equal reference again succeeds but is not counted: the three calls leave two
  // references. The removals below then answer 1 and 0, and the files go when 0 is reached.
  ASSERT_TRUE(attachments->add_reference(record.id, "wiki", "w1"));
  ASSERT_TRUE(attachments->add_reference(record.id, "anything", "t1"));
  EXPECT_EQ(attachments->count_references(record.id), 2u);
  EXPECT_EQ(
      attachments->list_references(record.id),
      (std::vector<AttachmentReference>{{record.id, "wiki", "w1"}, {record.id, "anything", "t1"}}));

  EXPECT_EQ(attachments->remove_reference(record.id, "wiki", "w1"), 1u);
  EXPECT_TRUE(path_exists(at("p1/attachments/id-1.png")));
  EXPECT_EQ(attachments->remove_reference(record.id, "anything", "t1"), 0u);
  EXPECT_FALSE(path_exists(at("p1/attachments/id-1.png")));
  EXPECT_FALSE(path_exists(at("p1/attachments/id-1.png.meta.json")));
  // The attachment's key is dropped from the map, not kept with an empty list, and the file itself
  // stays as an empty map.
  EXPECT_EQ(file_text(at("p1/attachments/refs.json")), "{}");

  // With no references at all, a removal deletes the attachment too.
  const Attachment lonely = upload("p1", "b", "other");
  EXPECT_EQ(attachments->remove_reference(lonely.id, "wiki", "w1"), 0u);
  EXPECT_FALSE(attachments->find_in_project("p1", lonely.id));
}

// A folder where the atomic writer wants its temporary file makes every rewrite of refs.json
// fail, for the superuser too.
void block_reference_rewrites(const std::string& attachments_folder) {
  // The inner folder keeps refs.json.tmp from being empty, so it cannot be cleared away with a
  // plain unlink or rmdir.
  std::filesystem::create_directories(attachments_folder + "/refs.json.tmp/x");
}

TEST_F(AttachmentStoreTest, AnEqualReferenceDoesNotRewriteTheFile) {
  const Attachment record = upload("p1", "a.png", "bytes");
  ASSERT_TRUE(attachments->add_reference(record.id, "wiki", "w1"));
  block_reference_rewrites(at("p1/attachments"));
  // Success is the proof that nothing was written, since a rewrite cannot succeed now. The
  // different reference that follows fails, which shows that the block really works.
  EXPECT_TRUE(attachments->add_reference(record.id, "wiki", "w1"));
  auto rewrite = attachments->add_reference(record.id, "wiki", "w2");
  ASSERT_FALSE(rewrite);
  EXPECT_EQ(rewrite.error().display(),
            folder.path() + "/p1/attachments/refs.json.tmp: Is a directory");
}

TEST_F(AttachmentStoreTest, AFailedReferenceSaveDeletesNothing) {
  const Attachment record = upload("p1", "a.png", "bytes");
  ASSERT_TRUE(attachments->add_reference(record.id, "wiki", "w1"));
  block_reference_rewrites(at("p1/attachments"));
  // This was the only reference, so a successful call would have deleted the attachment. The
  // shorter map has to be saved before the files go, or a failed save would leave refs.json naming
  // an attachment that no longer exists.
  EXPECT_FALSE(attachments->remove_reference(record.id, "wiki", "w1"));
  EXPECT_TRUE(path_exists(at("p1/attachments/id-1.png")));
  EXPECT_TRUE(path_exists(at("p1/attachments/id-1.png.meta.json")));
}

TEST_F(AttachmentStoreTest, DeleteRemovesFilesAndReferenceEntry) {
  const Attachment kept = upload("p1", "a.png", "one");
  const Attachment gone = upload("p1", "b.png", "two");
  ASSERT_TRUE(attachments->add_reference(kept.id, "wiki", "w"));
  ASSERT_TRUE(attachments->add_reference(gone.id, "task", "t"));
  ASSERT_TRUE(attachments->remove(gone.id, "p1"));
  EXPECT_FALSE(path_exists(at("p1/attachments/id-2.png")));
  EXPECT_EQ(attachments->count_references(kept.id), 1u);
  // The id occurs both as the map key and inside the reference, so its absence from the text shows
  // that the whole entry went.
  EXPECT_EQ(file_text(at("p1/attachments/refs.json"))->find("id-2"), std::string::npos);
  // Unknown ids and wrong projects are success and change nothing.
  EXPECT_TRUE(attachments->remove("nothing", "p1"));
  EXPECT_TRUE(attachments->remove(kept.id, "p2"));
  EXPECT_TRUE(path_exists(at("p1/attachments/id-1.png")));
}

TEST_F(AttachmentStoreTest, AFileThatCannotBeRemovedIsAnError) {
  const Attachment record = upload("p1", "a.png", "one");
  // A non-empty folder in place of the data file cannot be unlinked, whoever asks.
  const std::string data = at("p1/attachments/id-1.png");
  std::filesystem::remove(data);
  std::filesystem::create_directories(data + "/inside");
  auto removed = attachments->remove(record.id, "p1");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().display(), data + ": Is a directory");
  // The meta file stays with the data that could not go.
  EXPECT_TRUE(path_exists(at("p1/attachments/id-1.png.meta.json")));
  // No reference was ever added, so the count is already zero and the call goes on to delete the
  // attachment, where it meets the same obstacle.
  auto dropped = attachments->remove_reference(record.id, "wiki", "w");
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().display(), data + ": Is a directory");

  // A meta file that is already gone with its data is no failure.
  std::filesystem::remove_all(data);
  // Missing data does not stop a removal: the meta file that outlived the failed attempts is
  // deleted now.
  ASSERT_TRUE(attachments->remove(record.id, "p1"));
  EXPECT_FALSE(path_exists(at("p1/attachments/id-1.png.meta.json")));
}

TEST_F(AttachmentStoreTest, ABrokenReferenceFileFailsReferenceOperations) {
  const Attachment record = upload("p1", "a.png", "one");
  // Valid JSON of the wrong kind: the text parses and is then refused because the top level must
  // be an object or null.
  put_file(at("p1/attachments/refs.json"), "[]");
  auto counted = attachments->count_references(record.id);
  ASSERT_FALSE(counted);
  EXPECT_EQ(counted.error().display(),
            folder.path() + "/p1/attachments/refs.json: cannot read array into map");
  // Adding must fail here, because saving a fresh map would overwrite whatever the unreadable file
  // holds.
  EXPECT_FALSE(attachments->add_reference(record.id, "wiki", "w"));
  // Deleting still removes the files and leaves the broken file as it was.
  ASSERT_TRUE(attachments->remove(record.id, "p1"));
  EXPECT_FALSE(path_exists(at("p1/attachments/id-1.png")));
  EXPECT_EQ(file_text(at("p1/attachments/refs.json")), "[]");
}

// Stands outside the fixture, whose constructor aborts when a store cannot be created.
TEST(AttachmentStoreCreateTest, ARootThatCannotBeMadeIsCreateRoot) {
  TempFolder folder;
  // A regular file as the parent folder makes the creation fail for any user, the superuser
  // included, which permission bits would not do.
  put_file(folder / "file", "x");
  auto made = AttachmentStore::create(folder / "file/sub",
                                      std::make_shared<TestClock>(testing::local_upload_instant()),
                                      std::make_shared<TestIds>());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().display(),
            "attachments: create root \"" + folder.path() + "/file/sub\": Not a directory");
}

}  // namespace
}  // namespace attachments
