/*
 * Runs the attachment commands against a real AttachmentStore in a temporary folder, with a test
 * clock and predictable ids, so that paths and messages can be compared word for word. A scripted
 * dialog takes the place of the user's choice, and a recording or failing launcher that of the
 * desktop. The tests go through picking, storing the same content twice, references and opening.
 * Several refusals are followed by a check of what was left undone: no project folder written, no
 * program opened.
 */
#include "commands/attachments.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "attachments/testing_support.h"
#include "commands/testing/command_rig.h"
#include "store/test_support.h"
#include "store/testing/test_clock.h"
#include "store/testing/test_ids.h"

namespace commands::attachments {
namespace {

using store::testing::path_exists;
using store::testing::put_file;
using store::testing::TempFolder;

// Answers one open-file dialog with what it was given and remembers the title.
class OneDialog final : public commands::files::DialogHost {
 public:
  // The answer is fixed for the dialog's lifetime: a path, an empty optional for a cancel, or an
  // error text.
  explicit OneDialog(std::expected<std::optional<std::string>, std::string> answer)
      : answer_(std::move(answer)) {}
  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view title, const std::optional<commands::files::FileFilter>& filter) override {
    titles.emplace_back(title);
    had_filter = filter.has_value();
    return answer_;
  }
  std::expected<std::optional<std::string>, std::string> choose_folder(std::string_view) override {
    return std::unexpected(std::string("not this one"));
  }

  std::vector<std::string> titles;
  bool had_filter = false;

 private:
  std::expected<std::optional<std::string>, std::string> answer_;
};

// Gives each test its own store in a fresh folder; files to pick lie in a second folder, so they
// cannot disturb a check that `data` holds no project folder.
class AttachmentCommandsTest : public ::testing::Test {
 protected:
  AttachmentCommandsTest() {
    auto made = AttachmentStore::create(data.path(),
                                        std::make_shared<::store::testing::TestClock>(
                                            ::attachments::testing::local_upload_instant()),
                                        std::make_shared<::store::testing::TestIds>());
    // A constructor cannot use the ASSERT macros, which return from the function on failure, so a
    // store that cannot be made ends the run.
    if (!made)
      std::abort();
    store = *made;
  }

  TempFolder data;
  TempFolder picked;
  std::shared_ptr<AttachmentStore> store;
};

TEST_F(AttachmentCommandsTest, PickingUploadsTheChosenFile) {
  struct Case {
    std::string folder;  // inside the picked folder; may hold bytes that are not UTF-8
    std::string file;
    std::string stored_name;  // as the record keeps it
    std::string media_type;
  };
  // The second folder's stray byte shows that the file is opened through the raw path, and a name
  // without an extension gets the general media type. In the third, the byte 0xfe is not UTF-8 and
  // is stored as U+FFFD, the bytes ef bf bd.
  const Case cases[] = {
      {"plain", "Photo.PNG", "Photo.PNG", "image/png"},
      {"odd\xff-folder", "notes", "notes", "application/octet-stream"},
      {"x", "ph\xfeto.png", "ph\xef\xbf\xbdto.png", "image/png"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_name);
    const std::string path = picked / (c.folder + "/" + c.file);
    // The running number makes the contents differ ("content 0", "content 1"); equal contents
    // would be answered with the earlier attachment and its name.
    put_file(path, "content " + std::to_string(n++));
    OneDialog dialog{std::optional<std::string>(path)};
    auto answer = pick_and_upload_attachment(dialog, *store, "p1");
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->filename, c.stored_name);
    EXPECT_EQ((*answer)->mime_type, c.media_type);
    EXPECT_EQ(dialog.titles, std::vector<std::string>{"Choose file to attach"});
    EXPECT_FALSE(dialog.had_filter);
  }
}

TEST_F(AttachmentCommandsTest, PickingThatCancelsFailsOrCannotReadWritesNothing) {
  OneDialog cancelled{std::optional<std::string>()};
  auto none = pick_and_upload_attachment(cancelled, *store, "p1");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());

  OneDialog broken{std::unexpected(std::string("the dialog broke"))};
  EXPECT_EQ(pick_and_upload_attachment(broken, *store, "p1").error(), "the dialog broke");

  // The file is never created, so opening it fails; the 0xff comes back as U+FFFD in the message.
  const std::string missing = picked / "gone\xff.txt";
  OneDialog gone{std::optional<std::string>(missing)};
  EXPECT_EQ(pick_and_upload_attachment(gone, *store, "p1").error(),
            "open " + picked.path() + "/gone\xef\xbf\xbd.txt: No such file or directory");
  // An upload would have made the project's folder under `data`, so its absence shows that none of
  // the three calls wrote.
  EXPECT_FALSE(path_exists(data / "p1"));
}

// A picked path that is no regular file is refused at once: a FIFO without a writer does not
// block the call, a device is not read endlessly.
TEST_F(AttachmentCommandsTest, PickingWhatIsNoRegularFileFailsAtOnce) {
  std::filesystem::create_directories(picked / "folder.png");
  ASSERT_EQ(::mkfifo((picked / "pipe.png").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (picked / "zero.png").c_str()), 0);
  ASSERT_EQ(::symlink((picked / "folder.png").c_str(), (picked / "to-folder.png").c_str()), 0);
  struct Case {
    const char* name;
    const char* error;
  };
  // Links are followed when picking: zero.png is judged as the device it points to and
  // to-folder.png as a folder. Folders give one error text, the pipe and the device another.
  for (const Case& c :
       {Case{"pipe.png", "not a regular file"}, Case{"zero.png", "not a regular file"},
        Case{"folder.png", "Is a directory"}, Case{"to-folder.png", "Is a directory"}}) {
    SCOPED_TRACE(c.name);
    OneDialog dialog{std::optional<std::string>(picked / c.name)};
    auto answer = pick_and_upload_attachment(dialog, *store, "p1");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "open " + (picked / c.name) + ": " + c.error);
  }
  EXPECT_FALSE(path_exists(data / "p1"));
}

TEST_F(AttachmentCommandsTest, SameContentTwiceAnswersTheFirstAttachment) {
  // These three bytes equal the "abc" written to again.gif below, so the picked file counts as the
  // same content though its name and type differ.
  const std::vector<std::uint8_t> bytes = {'a', 'b', 'c'};
  auto first = upload_attachment(*store, "p1", "Photo.JPG", "image/jpeg", bytes);
  ASSERT_TRUE(first);
  const std::string path = picked / "again.gif";
  put_file(path, "abc");
  OneDialog dialog{std::optional<std::string>(path)};
  auto second = pick_and_upload_attachment(dialog, *store, "p1");
  ASSERT_TRUE(second && second->has_value());
  EXPECT_EQ((*second)->id, first->id);
  EXPECT_EQ((*second)->filename, "Photo.JPG");
  // YWJj is the base64 form of abc. The type image/jpeg and the file id-1.jpg come from the first
  // upload, whose extension .JPG is stored in lower case.
  EXPECT_EQ(get_attachment_data_url(*store, first->id, "p1"), "data:image/jpeg;base64,YWJj");
  EXPECT_EQ(get_attachment_path(*store, first->id, "p1"), data.path() + "/p1/attachments/id-1.jpg");
  auto listed = list_attachments(*store, "p1");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].sha256, first->sha256);
}

TEST_F(AttachmentCommandsTest, ReferencesAndTheirCounts) {
  auto record =
      upload_attachment(*store, "p1", "a.txt", "text/plain", std::vector<std::uint8_t>{1});
  ASSERT_TRUE(record);
  EXPECT_EQ(count_attachment_references(*store, record->id), 0);
  ASSERT_TRUE(add_attachment_reference(*store, record->id, "anything", "c1"));
  auto listed = list_attachment_references(*store, record->id);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].context_type, "anything");
  // Removing the only reference leaves 0 and drops the attachment itself, so the count that was 0
  // before any reference was added is now an error.
  EXPECT_EQ(remove_attachment_reference(*store, record->id, "anything", "c1"), 0);
  EXPECT_EQ(count_attachment_references(*store, record->id).error(),
            "attachment \"id-1\" not found in any project");
  EXPECT_TRUE(delete_attachment(*store, "never-was", "p1"));
}

// Fails every opening the way a program that cannot start does.
class BrokenLauncher final : public opener::Launcher {
 public:
  // The target goes back in the error, so the message shows which path was handed over.
  opener::OpenResult open(std::string_view target) override {
    return std::unexpected(opener::OpenError{
        std::string(target),
        opener::OpenError::Spawn{std::make_error_code(std::errc::no_such_file_or_directory)}});
  }
};

// An attachment is opened only as the data file its own two ids name: whatever else the page
// sends is refused before anything starts.
TEST_F(AttachmentCommandsTest, OpeningHandsOverOnlyTheAttachmentsOwnDataFile) {
  auto report = upload_attachment(*store, "p1", "Report.PDF", "application/pdf",
                                  std::vector<std::uint8_t>{1});
  // A real attachment of another project: its id exists, so asking for it through p1 tests the
  // project check and not merely an unknown id.
  auto other =
      upload_attachment(*store, "p2", "secret.txt", "text/plain", std::vector<std::uint8_t>{2});
  ASSERT_TRUE(report && other);
  ASSERT_EQ(report->id, "id-1");
  ASSERT_EQ(other->id, "id-2");

  testing::RecordingLauncher launcher(testing::Openings::kRecorded);
  ASSERT_TRUE(open_attachment(*store, launcher, "id-1", "p1")) << "the project's own attachment";
  EXPECT_EQ(launcher.opened(), std::vector<std::string>{data.path() + "/p1/attachments/id-1.pdf"});

  struct Case {
    std::string id;
    std::string project_id;
    std::string error;
  };
  // The cases are an unknown id, ids of the wrong project, a project that holds nothing, path
  // steps in either id, a file name or an empty text in place of an id, and a zero byte. The last
  // id is built with a length of 5, since a plain literal would end at the zero byte and become
  // the valid id-1.
  const Case refused[] = {
      {"nope", "p1", R"(attachment "nope" not found in project "p1")"},
      {"id-2", "p1", R"(attachment "id-2" not found in project "p1")"},
      {"id-1", "p2", R"(attachment "id-1" not found in project "p2")"},
      {"id-1", "p3", R"(attachment "id-1" not found)"},
      {"../../p2/attachments/id-2", "p1",
       R"(attachment "../../p2/attachments/id-2" not found in project "p1")"},
      {"id-1.pdf", "p1", R"(attachment "id-1.pdf" not found in project "p1")"},
      {"", "p1", R"(attachment "" not found in project "p1")"},
      {".", "p1", R"(attachment "." not found in project "p1")"},
      {"id-2", "p1/../p2", R"(attachment "id-2" not found)"},
      {"id-2", "..", R"(attachment "id-2" not found)"},
      {"id-2", "", R"(attachment "id-2" not found)"},
      {std::string("id-1\0", 5), "p1", "attachment \"id-1\\x00\" not found in project \"p1\""},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.id + " in " + c.project_id);
    auto answer = open_attachment(*store, launcher, c.id, c.project_id);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.error);
  }
  EXPECT_EQ(launcher.opened().size(), 1u) << "no refusal opened anything";
}

TEST_F(AttachmentCommandsTest, OpeningAMissingOrReplacedDataFileOrAFailedOpenerIsAnError) {
  auto record =
      upload_attachment(*store, "p1", "notes.txt", "text/plain", std::vector<std::uint8_t>{1});
  ASSERT_TRUE(record);
  const std::string file = data / "p1/attachments/id-1.txt";

  BrokenLauncher broken;
  EXPECT_EQ(open_attachment(*store, broken, "id-1", "p1").error(),
            "could not open " + file + ": No such file or directory");

  testing::RecordingLauncher launcher(testing::Openings::kRecorded);
  ASSERT_TRUE(std::filesystem::remove(file));
  ASSERT_EQ(::symlink((picked / "elsewhere.txt").c_str(), file.c_str()), 0);
  // The link's target exists, so the refusal comes from the entry being a link and not from its
  // leading nowhere.
  put_file(picked / "elsewhere.txt", "not the attachment");
  EXPECT_EQ(open_attachment(*store, launcher, "id-1", "p1").error(), file + ": not a regular file");
  // Removes the link, not its target, so nothing stands under the data file's name any more.
  ASSERT_TRUE(std::filesystem::remove(file));
  EXPECT_EQ(open_attachment(*store, launcher, "id-1", "p1").error(),
            file + ": No such file or directory");
  EXPECT_TRUE(launcher.opened().empty());
}

TEST(ReferenceCountTest, NarrowsToThirtyTwoBits) {
  EXPECT_EQ(narrow_reference_count(2147483647u), 2147483647);
  EXPECT_EQ(narrow_reference_count(2147483648u).error(), "reference count 2147483648 is too large");
}

}  // namespace
}  // namespace commands::attachments
