import { useState } from "react";
import { File, Image, RefreshCw, Trash2 } from "lucide-react";
import {
  attachmentsApi,
  filesSummary,
  formatFileSize,
  isImageMimeType,
  useAttachmentDataUrl,
  type AttachmentModel,
} from "../attachments";
import { errorText } from "../frame/data";
import { FOCUS_RING, SECTION_LABEL, joinClasses } from "../frame/shared/classes";
import { LoadFailure, LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { useProjects } from "../projects";

/** One project's attached files: how many, their size, each with a two-click delete. */
export function FilesTab() {
  const projects = useProjects();
  const projectsRead = loadedOf(projects);
  const [projectId, setProjectId] = useState("");
  const [attachments, setAttachments] = useState<AttachmentModel[]>([]);
  const [loading, setLoading] = useState(false);
  // The chosen project's list could not be read: its files are unknown, not none.
  const [failure, setFailure] = useState<string | undefined>();

  // The list follows the choice: the first choice empties it at once, a project is asked for.
  // A late answer for an earlier choice is stored all the same: the newest answer wins.
  const choose = (id: string) => {
    setProjectId(id);
    if (id === "") {
      setAttachments([]);
      return;
    }
    setLoading(true);
    setFailure(undefined);
    attachmentsApi.listByProject(id).then(
      (list) => {
        setAttachments(list ?? []);
        setFailure(undefined);
        setLoading(false);
      },
      (reason: unknown) => {
        console.error("files: cannot list the project's attachments:", errorText(reason));
        setFailure(errorText(reason));
        setLoading(false);
      },
    );
  };

  const deleted = (id: string) =>
    setAttachments((list) => list.filter((attachment) => attachment.id !== id));

  return (
    <div className="flex flex-col gap-6 overflow-auto p-8" data-testid="files-tab">
      <h3 className={SECTION_LABEL}>Browse files</h3>
      <select
        aria-label="Project"
        value={projectId}
        onChange={(event) => choose(event.target.value)}
        className={joinClasses(
          "w-full rounded-md bg-neutral-900 px-2 py-1.5 text-sm text-neutral-100",
          FOCUS_RING,
        )}
      >
        <option value="">{"\u2014 Select a project \u2014"}</option>
        {(projects.data ?? []).map((project) => (
          <option key={project.id} value={project.id}>
            {project.name}
          </option>
        ))}
      </select>
      {projectsRead.state === "failed" && (
        <LoadedFailure loaded={projectsRead} title="Couldn't load the projects" />
      )}
      {projectId !== "" &&
        (loading ? (
          <p className="flex items-center gap-2 text-sm text-neutral-500">
            <RefreshCw className="h-4 w-4 animate-spin" aria-hidden="true" />
            {"Loading\u2026"}
          </p>
        ) : failure !== undefined ? (
          <LoadFailure
            title="Couldn't list the project's files"
            reason={failure}
            onRetry={() => choose(projectId)}
          />
        ) : attachments.length === 0 ? (
          <p className="text-sm text-neutral-500">No attachments in this project.</p>
        ) : (
          <div className="flex flex-col gap-2">
            <p className="text-xs text-neutral-500" data-testid="files-summary">
              {filesSummary(attachments)}
            </p>
            <ul className="flex flex-col gap-2" aria-label="Attachments">
              {attachments.map((attachment) => (
                <AttachmentFileRow
                  key={attachment.id}
                  attachment={attachment}
                  projectId={projectId}
                  onDeleted={deleted}
                />
              ))}
            </ul>
          </div>
        ))}
    </div>
  );
}

export function AttachmentFileRow({
  attachment,
  projectId,
  onDeleted,
}: {
  attachment: AttachmentModel;
  projectId: string;
  onDeleted: (id: string) => void;
}) {
  const image = isImageMimeType(attachment.mimeType);
  const thumbnail = useAttachmentDataUrl(attachment.id, projectId, image);
  const [deleting, setDeleting] = useState(false);
  const [confirming, setConfirming] = useState(false);

  const clickDelete = () => {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    setDeleting(true);
    attachmentsApi.delete(attachment.id, projectId).then(
      () => onDeleted(attachment.id),
      (reason: unknown) => {
        console.error("files: cannot delete the attachment:", errorText(reason));
        setDeleting(false);
        setConfirming(false);
      },
    );
  };

  const Icon = image ? Image : File;
  return (
    <li
      className={joinClasses(
        "group flex items-center gap-3 rounded-lg border p-2",
        confirming
          ? "border-red-700/50 bg-red-900/10"
          : "border-neutral-700/50 hover:border-neutral-600",
      )}
      data-testid="attachment-file-row"
    >
      {thumbnail ? (
        <img
          src={thumbnail}
          alt=""
          className="h-10 w-10 shrink-0 rounded object-cover"
          draggable={false}
        />
      ) : (
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded bg-neutral-800">
          <Icon className="h-4 w-4 text-neutral-500" aria-hidden="true" />
        </span>
      )}
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm text-neutral-200">{attachment.filename}</p>
        <p className="truncate text-xs text-neutral-500">
          {`${formatFileSize(attachment.size)} \u00b7 ${attachment.mimeType}`}
        </p>
      </div>
      <button
        type="button"
        aria-label="Delete attachment"
        title={confirming ? "Click again to confirm delete" : "Delete attachment"}
        disabled={deleting}
        onClick={clickDelete}
        className={joinClasses(
          "shrink-0 rounded-md p-1.5 disabled:opacity-40",
          FOCUS_RING,
          confirming
            ? "bg-red-700 text-white"
            : "text-neutral-500 opacity-0 hover:bg-neutral-800 hover:text-red-400 focus-visible:opacity-100 group-hover:opacity-100",
        )}
      >
        {deleting ? (
          <RefreshCw className="h-4 w-4 animate-spin" aria-hidden="true" />
        ) : (
          <Trash2 className="h-4 w-4" aria-hidden="true" />
        )}
      </button>
      {confirming && !deleting && (
        <button
          type="button"
          className="shrink-0 text-xs text-neutral-400 underline hover:text-neutral-200"
          onClick={() => setConfirming(false)}
        >
          Cancel
        </button>
      )}
    </li>
  );
}
