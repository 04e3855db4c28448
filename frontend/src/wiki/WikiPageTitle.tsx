import { useState } from "react";
import { useSaveTracker } from "../frame/data";
import { useTitleRegain } from "../frame/shared/titleFocus";
import { joinClasses } from "../frame/shared/classes";
import type { WikiPage } from "./model";
import { useRenameWikiPage } from "./queries";

const TITLE_LOOK = "text-4xl font-semibold tracking-tight text-neutral-50 break-words";

/** The page's title, edited in place: Enter or leaving saves a changed title, Escape gives up. */
export function WikiPageTitle({ page }: { page: WikiPage }) {
  const [draft, setDraft] = useState<string | null>(null);
  const rename = useRenameWikiPage();
  const marker = useSaveTracker();
  // The title is a button in the heading, so the keyboard reaches it; an edit ended by a key gives
  // the focus back to it.
  const shown = useTitleRegain<HTMLButtonElement>(draft !== null);

  if (draft === null) {
    return (
      <h1
        className={joinClasses(
          TITLE_LOOK,
          "cursor-text [overflow-wrap:anywhere] hover:text-neutral-200",
        )}
        onClick={() => setDraft(page.title)}
      >
        <button ref={shown.ref} type="button" className="w-full cursor-text rounded text-left">
          {page.title}
        </button>
      </h1>
    );
  }

  const commit = (byKey = false) => {
    if (byKey) shown.byKey();
    marker.saved();
    const title = draft.trim();
    if (title !== "" && title !== page.title)
      rename.mutate({ id: page.id, projectId: page.projectId, title });
    setDraft(null);
  };

  return (
    <input
      dir="auto"
      autoFocus
      aria-label="Page title"
      value={draft}
      onChange={(event) => {
        marker.changed();
        setDraft(event.target.value);
      }}
      onBlur={() => commit()}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          commit(true);
        } else if (event.key === "Escape") {
          event.preventDefault();
          marker.saved();
          shown.byKey();
          setDraft(null);
        }
      }}
      className={joinClasses(TITLE_LOOK, "w-full bg-transparent outline-none")}
    />
  );
}
