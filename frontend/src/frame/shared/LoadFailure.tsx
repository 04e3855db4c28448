import { errorText } from "../data/errorText";
import { joinClasses } from "./classes";

// A screen's data is loading, failed or ready; an empty list is only ever said of a ready one, so
// that a read the core refused never looks like a folder with nothing in it.

/** What a read offers to tell its state: a query of the query client, or one like it. */
export interface ReadLike {
  data?: unknown;
  error?: unknown;
  isError?: boolean;
  status?: string;
  fetchStatus?: string;
  refetch?: () => unknown;
}

/** Why a read failed (the core's text), and how to ask again. */
export interface ReadFailure {
  reason: string;
  retrying: boolean;
  retry: () => void;
}

export type Loaded =
  { state: "loading" } | ({ state: "failed" } & ReadFailure) | { state: "ready" };

// Data already held stays shown when a later refetch fails: the screen is not emptied for it.
function failedRead(read: ReadLike): boolean {
  return (read.isError === true || read.status === "error") && read.data === undefined;
}

/**
 * The state of the reads a screen needs together: failed when any failed with nothing to show
 * (its reason is the first failure's text, the core's own), else loading while any has no data,
 * else ready. Trying again asks every failed read afresh.
 */
export function loadedOf(...reads: readonly ReadLike[]): Loaded {
  const failed = reads.filter(failedRead);
  if (failed.length > 0) {
    return {
      state: "failed",
      reason: errorText(failed[0].error),
      retrying: failed.some((read) => read.fetchStatus === "fetching"),
      retry: () => {
        for (const read of failed) void read.refetch?.();
      },
    };
  }
  if (reads.some((read) => read.data === undefined)) return { state: "loading" };
  return { state: "ready" };
}

export const TRY_AGAIN = "Try again";

/**
 * A failure told in place of what could not be shown: the screen's own words, below them the
 * reason (the core's text, naming the file or folder that failed), and a button that tries again.
 * `screen` centres it in a whole area; otherwise it sits in the flow where the list would be.
 */
export function LoadFailure({
  title,
  reason,
  onRetry,
  retrying = false,
  screen = false,
  role = "alert",
  className,
}: {
  title: string;
  reason: string;
  onRetry?: () => void;
  retrying?: boolean;
  screen?: boolean;
  /** "status" where the reason is already told as an alert beside it. */
  role?: "alert" | "status";
  className?: string;
}) {
  return (
    <div
      role={role}
      className={joinClasses(
        "flex flex-col gap-1",
        screen ? "h-full items-center justify-center gap-2 p-6 text-center" : "items-start py-1",
        className,
      )}
    >
      <p className={joinClasses("text-sm text-red-400", screen && "font-medium")}>{title}</p>
      {reason !== "" && (
        <p
          className={joinClasses(
            "break-all font-mono text-xs text-neutral-500",
            screen && "max-w-md",
          )}
        >
          {reason}
        </p>
      )}
      {onRetry && (
        <RetryButton
          onRetry={onRetry}
          retrying={retrying}
          className={screen ? "mt-2" : undefined}
        />
      )}
    </div>
  );
}

/** Asks a failed read again; where the failure is told apart from it (inside a button, say). */
export function RetryButton({
  onRetry,
  retrying = false,
  className,
}: {
  onRetry: () => void;
  retrying?: boolean;
  className?: string;
}) {
  return (
    <button
      type="button"
      disabled={retrying}
      className={joinClasses(
        "rounded-md bg-neutral-800 px-3 py-1 text-xs text-neutral-200 hover:bg-neutral-700 disabled:opacity-60",
        className,
      )}
      onClick={onRetry}
    >
      {retrying ? "Trying again…" : TRY_AGAIN}
    </button>
  );
}

/** The failure of a read, told with the screen's own words. */
export function LoadedFailure({
  loaded,
  title,
  screen,
  className,
}: {
  loaded: ReadFailure;
  title: string;
  screen?: boolean;
  className?: string;
}) {
  return (
    <LoadFailure
      title={title}
      reason={loaded.reason}
      onRetry={loaded.retry}
      retrying={loaded.retrying}
      screen={screen}
      className={className}
    />
  );
}
