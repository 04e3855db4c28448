import { clearSaveFailures, useSaveStatus } from "../data";

export function SaveIndicator() {
  const status = useSaveStatus();
  return (
    <div aria-live="polite" className="flex shrink-0 items-center text-xs">
      {status.state === "failed" ? (
        <button
          type="button"
          className="rounded px-1.5 py-0.5 text-red-400 hover:bg-red-950/50"
          title={`${status.failure}\n(click to dismiss)`}
          onClick={clearSaveFailures}
        >
          Not saved
          <span className="sr-only">{status.failure}</span>
        </button>
      ) : status.state === "unsaved" ? (
        <span className="text-neutral-500">Unsaved</span>
      ) : status.state === "saving" ? (
        <span className="text-neutral-500">Saving…</span>
      ) : status.state === "saved" ? (
        <span className="text-neutral-500">Saved</span>
      ) : null}
    </div>
  );
}
