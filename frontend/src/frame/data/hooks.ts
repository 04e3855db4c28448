import { useIsMutating } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
import { isSaveMeta, saveStatusOf, saveTracker, type SaveStatus } from "./saveTracker";

let nextEditorKey = 0;

/** The edit hooks of one editing component; the same object for its whole life. */
export function useSaveTracker(): { changed: () => void; saved: () => void } {
  const [key] = useState(() => `editor-${(nextEditorKey += 1)}`);
  const hooks = useMemo(
    () => ({
      changed: () => saveTracker.getState().changed(key),
      saved: () => saveTracker.getState().saved(key),
    }),
    [key],
  );
  // A closed editor never leaves "unsaved" behind.
  useEffect(() => () => hooks.saved(), [hooks]);
  return hooks;
}

export function useSaveStatus(): SaveStatus {
  const unsaved = saveTracker((s) => s.unsaved);
  const touched = saveTracker((s) => s.touched);
  const failures = saveTracker((s) => s.failures);
  const running = useIsMutating({ predicate: (mutation) => isSaveMeta(mutation.options.meta) });
  return useMemo(
    () => saveStatusOf({ unsaved, touched, failures }, running),
    [unsaved, touched, failures, running],
  );
}
