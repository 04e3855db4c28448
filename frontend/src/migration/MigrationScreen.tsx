import { useEffect, useRef, useState } from "react";
import { dataStepsService, onBackendEvent } from "../frame/bridge";

export const MIGRATION_EVENTS = [
  "migration:start",
  "migration:backed-up",
  "migration:progress",
  "migration:done",
  "migration:rolled-back",
  "migration:error",
  "migration:refused",
] as const;

export const DONE_HANDOVER_MS = 2000;

export interface MigrationProgress {
  stepIndex: number;
  stepCount: number;
  description: string;
}

export type MigrationState =
  | { kind: "starting" }
  | { kind: "backing-up" }
  | { kind: "progress"; progress: MigrationProgress }
  | { kind: "done" }
  | { kind: "rolled-back"; message: string }
  | { kind: "error"; message: string }
  | { kind: "refused"; message: string };

function messageOf(payload: unknown, fallback: string): string {
  return payload === null || payload === undefined ? fallback : String(payload);
}

// Each event replaces the state, whatever came before: the core sends them in order.
export function migrationStateFor(event: string, payload: unknown): MigrationState | undefined {
  switch (event) {
    case "migration:start":
      return { kind: "starting" };
    case "migration:backed-up":
      return { kind: "backing-up" };
    case "migration:progress":
      return { kind: "progress", progress: payload as MigrationProgress };
    case "migration:done":
      return { kind: "done" };
    case "migration:rolled-back":
      return {
        kind: "rolled-back",
        message: messageOf(payload, "Migration failed; your data was restored."),
      };
    case "migration:error":
      return {
        kind: "error",
        message: messageOf(payload, "Migration failed and could not be rolled back."),
      };
    case "migration:refused":
      return { kind: "refused", message: messageOf(payload, "") };
    default:
      return undefined;
  }
}

function Spinner() {
  return (
    <div
      aria-hidden="true"
      className="mx-auto h-6 w-6 animate-spin rounded-full border-2 border-neutral-700 border-t-neutral-300"
    />
  );
}

export function MigrationScreen({ onSettled }: { onSettled: () => void }) {
  const [state, setState] = useState<MigrationState>({ kind: "starting" });
  // Survives the double mount of strict mode, so one screen never starts two runs.
  const started = useRef(false);

  useEffect(() => {
    const unsubscribes = MIGRATION_EVENTS.map((event) =>
      onBackendEvent(event, (payload) => {
        const next = migrationStateFor(event, payload);
        if (next) setState(next);
      }),
    );
    if (!started.current) {
      started.current = true;
      // The outcome arrives as events; the call's own answer adds nothing to show.
      dataStepsService.runMigration().catch(() => undefined);
    }
    return () => unsubscribes.forEach((unsubscribe) => unsubscribe());
  }, []);

  const settled = useRef(onSettled);
  settled.current = onSettled;
  useEffect(() => {
    if (state.kind !== "done") return;
    const timer = setTimeout(() => settled.current(), DONE_HANDOVER_MS);
    return () => clearTimeout(timer);
  }, [state.kind]);

  return (
    <div className="fixed inset-0 z-[100] flex items-center justify-center bg-neutral-950">
      <div
        role="status"
        className="w-full max-w-md rounded-lg border border-neutral-800 bg-raised p-8 text-center"
      >
        <MigrationCard state={state} onContinue={onSettled} />
      </div>
    </div>
  );
}

function MigrationCard({ state, onContinue }: { state: MigrationState; onContinue: () => void }) {
  switch (state.kind) {
    case "starting":
      return (
        <>
          <Spinner />
          <p className="mt-4 text-sm text-neutral-300">Checking your data…</p>
        </>
      );
    case "backing-up":
      return (
        <>
          <Spinner />
          <p className="mt-4 text-sm text-neutral-300">Backing up your data…</p>
        </>
      );
    case "progress":
      return (
        <>
          <Spinner />
          <p className="mt-4 text-sm text-neutral-300">
            Updating data format ({state.progress?.stepIndex} of {state.progress?.stepCount})
          </p>
          <p className="mt-1 text-xs text-neutral-500">{state.progress?.description}</p>
        </>
      );
    case "done":
      return (
        <p className="text-sm text-neutral-300">
          Your data store has been migrated to the latest version.
        </p>
      );
    case "rolled-back":
      return (
        <>
          <p className="text-sm text-amber-400">Migration could not complete.</p>
          <p className="mt-2 text-xs text-neutral-400">{state.message}</p>
          <p className="mt-2 text-xs text-neutral-500">
            Your data was not changed — nothing was lost.
          </p>
          <button
            type="button"
            className="mt-4 rounded bg-neutral-800 px-4 py-1.5 text-sm text-neutral-200 hover:bg-neutral-700"
            onClick={onContinue}
          >
            Continue
          </button>
        </>
      );
    case "refused":
      return <p className="text-sm text-amber-400">{state.message}</p>;
    case "error":
      return (
        <>
          <p className="text-sm text-red-400">Migration failed.</p>
          <p className="mt-2 text-xs text-neutral-400">{state.message}</p>
          <p className="mt-2 text-xs text-neutral-500">
            A backup of your data was preserved before this ran.
          </p>
        </>
      );
  }
}
