import { useId } from "react";
import { SECTION_LABEL } from "../frame/shared/classes";
import type { BacklinkEntry, BacklinkListState } from "../frame/shared/backlinks";

export function LinkedFromList({
  links,
  onOpen,
}: {
  links: BacklinkListState;
  onOpen: (entry: BacklinkEntry) => void;
}) {
  const labelId = useId();
  return (
    <section aria-labelledby={labelId} className="flex flex-col gap-1">
      <h2 id={labelId} className={SECTION_LABEL}>
        Linked from
      </h2>
      {links.state === "failed" ? (
        <>
          <p className="text-xs text-neutral-500">Couldn{"\u2019"}t read what links here</p>
          {links.reason !== undefined && (
            <p className="break-all font-mono text-2xs text-neutral-500">{links.reason}</p>
          )}
        </>
      ) : (
        <ul className="flex flex-col">
          {links.entries.map((entry) => (
            <li key={entry.key}>
              <button
                type="button"
                title={entry.title}
                onClick={() => onOpen(entry)}
                className="w-full truncate py-1 text-left text-xs text-neutral-400 hover:text-neutral-200"
              >
                {entry.words}
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
