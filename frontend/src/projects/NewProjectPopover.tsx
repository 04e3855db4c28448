import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useOverlayClaim } from "../frame/main/overlayCounter";
import { useNavigation } from "../frame/navigation";
import { joinClasses, PRIMARY_BUTTON, SECTION_LABEL } from "../frame/shared/classes";
import { FIELD_CLASS } from "../controls/Controls";
import { usePendingFocus } from "../editor/pendingFocus";
import { useCreateProject } from "./queries";

export interface AnchorRect {
  top: number;
  right: number;
}

const POPOVER_HEIGHT_ROOM = 148;
const EDGE = 8;

export function popoverPosition(
  anchor: AnchorRect,
  windowHeight: number,
): { left: number; top: number } {
  return {
    left: anchor.right + EDGE,
    top: Math.max(EDGE, Math.min(anchor.top, windowHeight - POPOVER_HEIGHT_ROOM)),
  };
}

export function NewProjectPopover({
  anchor,
  onClose,
}: {
  anchor: AnchorRect;
  onClose: () => void;
}) {
  useOverlayClaim(true);
  const [name, setName] = useState("");
  const input = useRef<HTMLInputElement>(null);
  const create = useCreateProject();
  const openProject = useNavigation((s) => s.openProject);
  const creating = create.isPending;
  const trimmed = name.trim();

  useEffect(() => input.current?.focus(), []);

  const close = () => {
    if (!creating) onClose();
  };
  const submit = () => {
    if (trimmed === "" || creating) return;
    create.mutate(trimmed, {
      onSuccess: (project) => {
        usePendingFocus.getState().setPendingOwner(project.id);
        openProject(project.id);
        onClose();
      },
    });
  };

  const position = popoverPosition(anchor, window.innerHeight);
  return createPortal(
    <>
      <div className="fixed inset-0 z-40" onClick={close} />
      <div
        role="dialog"
        aria-label="New project"
        className="fixed z-50 flex w-64 flex-col gap-2 rounded-xl border border-neutral-700 bg-raised p-3 shadow-lg"
        style={position}
      >
        <span className={SECTION_LABEL}>New project</span>
        <input
          dir="auto"
          ref={input}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            } else if (event.key === "Escape") {
              event.preventDefault();
              close();
            }
          }}
          placeholder="Name"
          aria-label="Project name"
          className={FIELD_CLASS}
        />
        {create.isError && <p className="text-xs text-red-400">Could not create it — try again.</p>}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={close}
            disabled={creating}
            className="rounded-lg px-3 py-1.5 text-xs text-neutral-400 disabled:opacity-40"
          >
            Cancel
          </button>
          <button
            type="button"
            onClick={submit}
            disabled={trimmed === "" || creating}
            className={joinClasses(PRIMARY_BUTTON)}
          >
            {creating ? "Creating…" : "Create"}
          </button>
        </div>
      </div>
    </>,
    document.body,
  );
}
