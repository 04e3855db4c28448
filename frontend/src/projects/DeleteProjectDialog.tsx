import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { AlertTriangle } from "lucide-react";
import { useOverlayClaim } from "../frame/main/overlayCounter";
import { useNavigation } from "../frame/navigation";
import { FIELD_CLASS } from "../controls/Controls";
import { nameConfirmed, type ProjectModel } from "./model";
import { useDeleteProject } from "./queries";

export function DeleteProjectDialog({
  project,
  onClose,
}: {
  project: Pick<ProjectModel, "id" | "name">;
  onClose: () => void;
}) {
  useOverlayClaim(true);
  const [typed, setTyped] = useState("");
  const input = useRef<HTMLInputElement>(null);
  const remove = useDeleteProject();
  const forgetProject = useNavigation((s) => s.forgetProject);
  const deleting = remove.isPending;
  const confirmed = nameConfirmed(typed, project.name);

  useEffect(() => input.current?.focus(), []);

  const close = () => {
    if (!deleting) onClose();
  };
  const submit = () => {
    if (!confirmed || deleting) return;
    remove.mutate(project.id, {
      onSuccess: () => {
        forgetProject(project.id);
        onClose();
      },
    });
  };

  return createPortal(
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-scrim/70 p-6"
      onClick={close}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="delete-project-title"
        onClick={(event) => event.stopPropagation()}
        className="flex w-full max-w-md flex-col gap-3 rounded-2xl border border-neutral-700 bg-raised p-5 shadow-lg"
      >
        <h2
          id="delete-project-title"
          className="flex items-center gap-2 text-sm font-semibold text-neutral-100"
        >
          <AlertTriangle className="h-4 w-4 text-red-400" aria-hidden />
          {`Delete \u201c${project.name}\u201d`}
        </h2>
        <p className="text-sm text-neutral-300">
          Its wiki pages, meetings, topics, actors, deadlines, task groups and reminders are deleted
          with it. Its tasks are kept and become unassigned.
        </p>
        <p className="text-sm text-neutral-300">This cannot be undone.</p>
        <label className="flex flex-col gap-1.5 text-xs text-neutral-400">
          Type the project’s name to confirm
          <input
            dir="auto"
            ref={input}
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                submit();
              } else if (event.key === "Escape") {
                event.preventDefault();
                close();
              }
            }}
            className={FIELD_CLASS}
          />
        </label>
        {remove.isError && <p className="text-xs text-red-400">Could not delete it.</p>}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={close}
            disabled={deleting}
            className="rounded-lg px-3 py-1.5 text-xs text-neutral-400 disabled:opacity-40"
          >
            Cancel
          </button>
          <button
            type="button"
            onClick={submit}
            disabled={!confirmed || deleting}
            className="rounded-lg bg-red-600 px-3 py-1.5 text-xs font-medium text-white disabled:opacity-40"
          >
            {deleting ? "Deleting…" : "Delete project"}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
