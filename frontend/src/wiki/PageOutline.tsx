import { useId } from "react";
import { SECTION_LABEL, joinClasses } from "../frame/shared/classes";
import type { OutlineEntry } from "./outline";

const INDENTS = [12, 24, 36];

export function PageOutline({
  headings,
  current,
  onPick,
}: {
  headings: readonly OutlineEntry[];
  current: number;
  onPick: (entry: OutlineEntry) => void;
}) {
  const labelId = useId();
  const top = Math.min(...headings.map((h) => h.level));
  return (
    <nav aria-labelledby={labelId} className="flex flex-col gap-1">
      <h2 id={labelId} className={SECTION_LABEL}>
        On this page
      </h2>
      <ul className="flex flex-col">
        {headings.map((heading, index) => {
          const isCurrent = index === current;
          return (
            <li key={heading.key} className="relative">
              {isCurrent && (
                <span
                  data-testid="outline-current-bar"
                  aria-hidden
                  className="absolute bottom-1 left-0 top-1 w-0.5 rounded-full bg-brand"
                />
              )}
              <button
                type="button"
                aria-current={isCurrent ? "location" : undefined}
                onClick={() => onPick(heading)}
                style={{ paddingLeft: INDENTS[heading.level - top] }}
                className={joinClasses(
                  "w-full truncate py-1 pr-1 text-left text-xs",
                  isCurrent ? "text-neutral-50" : "text-neutral-400 hover:text-neutral-200",
                )}
                title={heading.text}
              >
                {heading.text}
              </button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
