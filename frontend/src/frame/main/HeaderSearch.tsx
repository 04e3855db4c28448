import { useEffect, useRef } from "react";
import { Search, X } from "lucide-react";
import { FOCUS_RING, joinClasses } from "../shared/classes";
import { useHeaderSearch } from "./headerSlots";

export function HeaderSearch() {
  const { enabled, isOpen, query, placeholder, toggle, setQuery, clear } = useHeaderSearch();
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!isOpen) return;
    const frame = requestAnimationFrame(() => input.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [isOpen]);

  if (!enabled) return null;
  if (!isOpen) {
    return (
      <button
        type="button"
        title="Search"
        aria-label="Search"
        className="rounded-md p-1.5 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200"
        onClick={toggle}
      >
        <Search className="h-4 w-4" />
      </button>
    );
  }
  return (
    <div className="flex items-center gap-1 rounded-md bg-neutral-900 px-2 py-1">
      <Search className="h-3.5 w-3.5 shrink-0 text-neutral-500" aria-hidden="true" />
      <input
        dir="auto"
        ref={input}
        type="search"
        aria-label={placeholder}
        placeholder={placeholder}
        className={joinClasses(
          "w-48 bg-transparent text-xs text-neutral-100 placeholder:text-neutral-500",
          FOCUS_RING,
          "focus:ring-0",
        )}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            clear();
          }
        }}
      />
      <button
        type="button"
        title="Clear"
        aria-label="Clear"
        className="text-neutral-500 hover:text-neutral-200"
        onClick={clear}
      >
        <X className="h-3.5 w-3.5" />
      </button>
    </div>
  );
}
