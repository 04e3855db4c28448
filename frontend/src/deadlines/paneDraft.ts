import { useState } from "react";

// A side pane is made anew for each record it shows, so what was typed into one and not yet
// saved would go with it when another record is opened. The typed values stay here, by record,
// until they are saved or put back, for as long as the program runs.

const drafts = new Map<string, object>();

function same<T extends object>(a: T, b: T): boolean {
  return (Object.keys(b) as (keyof T)[]).every((key) => a[key] === b[key]);
}

export interface PaneDraft<T extends object> {
  values: T;
  /** Changes some of the typed values; they are kept when the pane goes. */
  change: (patch: Partial<T>) => void;
  /** Puts the stored values back and forgets what was typed. */
  discard: () => void;
  /** Forgets what was typed once it is stored; the values shown stay as they are. */
  saved: () => void;
}

/** The values a pane edits for record `id`: what was typed there before, else `stored`. */
export function usePaneDraft<T extends object>(id: string, stored: T): PaneDraft<T> {
  const [values, setValues] = useState<T>(() => {
    const kept = drafts.get(id) as T | undefined;
    if (kept === undefined || same(kept, stored)) {
      drafts.delete(id);
      return stored;
    }
    return kept;
  });
  return {
    values,
    change: (patch) => {
      const next = { ...values, ...patch };
      if (same(next, stored)) drafts.delete(id);
      else drafts.set(id, next);
      setValues(next);
    },
    discard: () => {
      drafts.delete(id);
      setValues(stored);
    },
    saved: () => void drafts.delete(id),
  };
}
