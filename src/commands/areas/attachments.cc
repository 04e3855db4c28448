// The attachment commands.
#include "commands/attachments.h"
#include "commands/answer.h"
#include "commands/arguments.h"
#include "commands/state.h"

namespace commands::areas {
namespace {

namespace body = commands::attachments;

// The file's contents arrive within the call itself and are read with `bytes`, not `text`. The
// filename and MIME type are passed on as the caller gave them.
Answer upload_attachment(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  ORDELIN_ARG(filename, args.text("filename"));
  ORDELIN_ARG(mime_type, args.text("mimeType"));
  ORDELIN_ARG(data, args.bytes("data"));
  // The body takes the store itself, so the state's pointer must be set before an attachment
  // command runs.
  return answer(
      body::upload_attachment(*call.state.attachment_store, project_id, filename, mime_type, data));
}

// The caller names only the project. The file is chosen through the call's dialogs, so no
// filename, MIME type or contents are read from the arguments.
Answer pick_and_upload_attachment(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(
      body::pick_and_upload_attachment(call.dialogs, *call.state.attachment_store, project_id));
}

// The answer holds the attachment's contents as one JSON string and can be large; writing it
// reserves the text's length plus two for the quotes, so a text of 1000 characters starts with
// room for 1002.
Answer get_attachment_data_url(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::get_attachment_data_url(*call.state.attachment_store, id, project_id));
}

Answer get_attachment_path(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::get_attachment_path(*call.state.attachment_store, id, project_id));
}

// Needs the call's launcher besides the store: the store knows the attachment, the launcher does
// the opening. The ids are passed in the same order as in the other commands on one attachment,
// its own first and the project's second.
Answer open_attachment(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::open_attachment(*call.state.attachment_store, call.launcher, id, project_id));
}

// Names the attachment by both its own id and its project's. Success answers `null`.
Answer delete_attachment(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(id, args.text("id"));
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::delete_attachment(*call.state.attachment_store, id, project_id));
}

Answer list_attachments(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(project_id, args.text("projectId"));
  return answer(body::list_attachments(*call.state.attachment_store, project_id));
}

// A reference is named by three texts: the attachment, the kind of context and the context's id.
// No project id is read. As all three are texts, swapping two of them would still compile, so
// their order must match the body's.
Answer add_attachment_reference(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(attachment_id, args.text("attachmentId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(context_id, args.text("contextId"));
  return answer(body::add_attachment_reference(*call.state.attachment_store, attachment_id,
                                               context_type, context_id));
}

// Reads the same three texts as adding does, so a reference is removed by naming it just as it was
// added.
Answer remove_attachment_reference(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(attachment_id, args.text("attachmentId"));
  ORDELIN_ARG(context_type, args.text("contextType"));
  ORDELIN_ARG(context_id, args.text("contextId"));
  return answer(body::remove_attachment_reference(*call.state.attachment_store, attachment_id,
                                                  context_type, context_id));
}

// Answers a bare JSON number, 3 as `3` without quotes, so a caller that needs only the total does
// not have to fetch the list.
Answer count_attachment_references(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(attachment_id, args.text("attachmentId"));
  return answer(body::count_attachment_references(*call.state.attachment_store, attachment_id));
}

// Answers the references themselves as an array; an empty list is written as `[]`.
Answer list_attachment_references(const Call& call) {
  Arguments args(call);
  ORDELIN_ARG(attachment_id, args.text("attachmentId"));
  return answer(body::list_attachment_references(*call.state.attachment_store, attachment_id));
}

// Callers reach a handler by the string in its row, so a new handler needs a row here before it
// can be called.
constexpr CommandEntry kRows[] = {
    {"upload_attachment", upload_attachment},
    {"pick_and_upload_attachment", pick_and_upload_attachment},
    {"get_attachment_data_url", get_attachment_data_url},
    {"get_attachment_path", get_attachment_path},
    {"delete_attachment", delete_attachment},
    {"list_attachments", list_attachments},
    {"add_attachment_reference", add_attachment_reference},
    {"remove_attachment_reference", remove_attachment_reference},
    {"count_attachment_references", count_attachment_references},
    {"list_attachment_references", list_attachment_references},
    {"open_attachment", open_attachment},
};

}  // namespace

// Hands out a view of the static table, not a copy of the rows.
std::span<const CommandEntry> attachments_commands() {
  return kRows;
}

}  // namespace commands::areas
