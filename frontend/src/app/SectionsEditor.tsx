import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useQueryClient } from "@tanstack/react-query";
import type { ProjectModel } from "../projects";
import { queryKeys } from "../frame/bridge";
import {
  PROJECT_SECTIONS,
  SECTION_REGISTRY,
  countPhrase,
  type ProjectSectionId,
} from "../frame/navigation";
import { POPOVER_MARGIN, POPOVER_WIDTH } from "../frame/main/geometry";
import { NamedIcon } from "../frame/main/icons";
import { useOverlayClaim } from "../frame/main/overlayCounter";
import { useSetProjectSections } from "./setSections";

const ROW_HEIGHT = 56;
const CHROME_HEIGHT = 76;

export interface AnchorRect {
  left: number;
  top: number;
  bottom: number;
}

/** Where the editor opens: below its anchor when it fits, else above; always inside the window. */
export function sectionsEditorPlace(anchor: AnchorRect, window: { width: number; height: number }) {
  const height = PROJECT_SECTIONS.length * ROW_HEIGHT + CHROME_HEIGHT;
  const below = anchor.bottom + POPOVER_MARGIN;
  const top =
    below + height <= window.height - POPOVER_MARGIN
      ? below
      : Math.max(POPOVER_MARGIN, anchor.top - POPOVER_MARGIN - height);
  const left = Math.max(
    POPOVER_MARGIN,
    Math.min(anchor.left, window.width - POPOVER_WIDTH - POPOVER_MARGIN),
  );
  return { top, left };
}

/**
 * The line under a section's label: what it is for, or what switching it off keeps. No line while
 * the section's list is unknown (still loading, or failed): "Nothing" is said of an empty list only.
 */
export function sectionNote(
  section: ProjectSectionId,
  enabled: boolean,
  count: number | undefined,
): string | undefined {
  const entry = SECTION_REGISTRY[section];
  if (enabled) return entry.description;
  if (count === undefined) return undefined;
  if (count === 0) return "Nothing in it yet";
  return `${countPhrase(count, entry.noun)} — kept, just hidden`;
}

export function SectionsEditor({
  project,
  anchor,
  counts,
  onClose,
}: {
  project: { id: string; name: string; sections: readonly string[] };
  anchor: HTMLElement;
  counts: Partial<Record<ProjectSectionId, number>>;
  onClose: () => void;
}) {
  useOverlayClaim();
  const queryClient = useQueryClient();
  const setSections = useSetProjectSections();
  const panel = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ top: number; left: number } | undefined>();

  useLayoutEffect(() => {
    setPlace(
      sectionsEditorPlace(anchor.getBoundingClientRect(), {
        width: window.innerWidth,
        height: window.innerHeight,
      }),
    );
  }, [anchor]);

  useEffect(() => {
    const onPointer = (event: MouseEvent) => {
      const target = event.target as Node;
      if (panel.current?.contains(target) || anchor.contains(target)) return;
      onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose();
      // Back to "Add section", which opened it, rather than to the page.
      if (anchor.isConnected) anchor.focus();
    };
    document.addEventListener("mousedown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [anchor, onClose]);

  const toggle = (section: ProjectSectionId) => {
    // Read afresh: two quick switches must build on each other, not on the list of the last render.
    const current =
      queryClient
        .getQueryData<ProjectModel[]>(queryKeys.projects())
        ?.find((entry) => entry.id === project.id)?.sections ?? project.sections;
    const next = current.includes(section)
      ? current.filter((entry) => entry !== section)
      : [...current, section];
    setSections(project.id, next);
  };

  return createPortal(
    <div
      ref={panel}
      role="dialog"
      aria-label={`Sections in ${project.name}`}
      className="fixed z-[150] rounded-xl border border-neutral-800 bg-raised p-3 shadow-lg"
      style={{
        width: POPOVER_WIDTH,
        top: place?.top ?? 0,
        left: place?.left ?? 0,
        visibility: place ? "visible" : "hidden",
      }}
    >
      <p className="px-1 pb-2 text-sm font-medium text-neutral-100">Sections in {project.name}</p>
      <ul className="flex flex-col">
        {PROJECT_SECTIONS.map((section) => {
          const enabled = project.sections.includes(section);
          const entry = SECTION_REGISTRY[section];
          const note = sectionNote(section, enabled, counts[section]);
          return (
            <li key={section}>
              <label className="flex cursor-pointer items-start gap-2 rounded-md px-1 py-1.5 hover:bg-neutral-800">
                <input
                  type="checkbox"
                  className="mt-1"
                  checked={enabled}
                  onChange={() => toggle(section)}
                />
                <NamedIcon name={entry.icon} className="mt-0.5 h-4 w-4 shrink-0 text-neutral-400" />
                <span className="flex min-w-0 flex-col">
                  <span className="text-sm text-neutral-200">{entry.label}</span>
                  {note !== undefined && <span className="text-xs text-neutral-500">{note}</span>}
                </span>
              </label>
            </li>
          );
        })}
      </ul>
      <p className="px-1 pt-2 text-xs text-neutral-500">
        Hiding a section keeps everything in it — turn it back on any time.
      </p>
    </div>,
    document.body,
  );
}
