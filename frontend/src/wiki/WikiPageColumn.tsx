import { memo, useEffect, useId, useRef } from "react";
import { PanelLeftClose, PanelLeftOpen, Plus } from "lucide-react";
import { useCreateRequest } from "../controls";
import { useNavigation } from "../frame/navigation";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import { useWikiColumn } from "./columnStore";
import { useWikiPages } from "./queries";
import { WikiPageTree, type TreeHost } from "./WikiPageTree";

const HEAD_BUTTON =
  "rounded-md p-1.5 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200 focus:outline-none focus-visible:ring-1 focus-visible:ring-edge";

// The column reads everything it shows from the stores and the page list, so the section's
// re-renders (a keystroke of the search) pass it by.
export const WikiPageColumn = memo(function WikiPageColumn({ projectId }: { projectId: string }) {
  const open = useWikiColumn((s) => s.open);
  const setOpen = useWikiColumn((s) => s.setOpen);
  const request = useCreateRequest("wiki");
  const pages = useWikiPages(projectId);
  const pagesRead = loadedOf(pages);
  const currentPageId = useNavigation((s) => s.selectedPageId);
  const selectPage = useNavigation((s) => s.selectPage);
  const listId = useId();
  // After a switch the focus goes to the button that took the clicked one's place.
  const focusAfterSwitch = useRef<"show" | "hide" | null>(null);
  const showButton = useRef<HTMLButtonElement>(null);
  const hideButton = useRef<HTMLButtonElement>(null);
  const shown = open || request.open;

  useEffect(() => {
    const target = focusAfterSwitch.current;
    focusAfterSwitch.current = null;
    if (target === "show") showButton.current?.focus();
    if (target === "hide") hideButton.current?.focus();
  }, [shown]);

  const host: TreeHost = {
    currentPageId,
    onPick: selectPage,
    addingRoot: request.open,
    onAddingRootEnd: () => {
      request.end();
      setOpen(true);
    },
  };

  if (!shown) {
    return (
      <div className="flex w-10 shrink-0 flex-col items-center border-r border-neutral-800 bg-shell py-2">
        <button
          ref={showButton}
          type="button"
          title="Show pages"
          aria-label="Show pages"
          aria-expanded={false}
          aria-controls={listId}
          onClick={() => {
            focusAfterSwitch.current = "hide";
            setOpen(true);
          }}
          className={HEAD_BUTTON}
        >
          <PanelLeftOpen aria-hidden className="h-4 w-4" />
        </button>
      </div>
    );
  }

  return (
    <nav
      aria-label="Pages"
      className="flex w-60 shrink-0 flex-col border-r border-neutral-800 bg-shell"
    >
      <div className="flex h-11 shrink-0 items-center gap-1 px-3">
        <span
          aria-hidden
          className="flex-1 text-2xs font-semibold uppercase tracking-wider text-neutral-500"
        >
          Pages
        </span>
        <button
          type="button"
          title="New page"
          aria-label="New page"
          onClick={request.start}
          className={HEAD_BUTTON}
        >
          <Plus aria-hidden className="h-4 w-4" />
        </button>
        <button
          ref={hideButton}
          type="button"
          title="Hide pages"
          aria-label="Hide pages"
          aria-expanded={true}
          aria-controls={listId}
          onClick={() => {
            focusAfterSwitch.current = "show";
            if (request.open) request.end();
            setOpen(false);
          }}
          className={HEAD_BUTTON}
        >
          <PanelLeftClose aria-hidden className="h-4 w-4" />
        </button>
      </div>
      <div id={listId} className="min-h-0 flex-1 overflow-y-auto px-2 pb-4">
        {pagesRead.state === "failed" && (
          <LoadedFailure loaded={pagesRead} title="Couldn't load pages" className="px-2" />
        )}
        <WikiPageTree projectId={projectId} pages={pages.data ?? []} host={host} />
      </div>
    </nav>
  );
});
