import { useCallback, useEffect, useState } from "react";
import { errorText } from "../frame/data";
import { dataStepsService, runtimeKind } from "../frame/bridge";
import { MainFrame } from "./MainFrame";
import { MigrationScreen } from "../migration/MigrationScreen";

export type GateState = "checking" | "needed" | "clear";

type GateView = { state: GateState } | { state: "unchecked"; reason: string };

export function MigrationGate() {
  const [view, setView] = useState<GateView>({ state: "checking" });
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let current = true;
    dataStepsService.needsMigration().then(
      (needed) => {
        if (current) setView({ state: needed === true ? "needed" : "clear" });
      },
      (reason: unknown) => {
        if (!current) return;
        // Inside the shell a failed check must not open the main frame: it would write current
        // records into a folder that may still hold data of an older version. Outside the shell
        // nothing can be written anyway, so the frame opens as if no migration were needed.
        setView(
          runtimeKind() === "shell"
            ? { state: "unchecked", reason: errorText(reason) }
            : { state: "clear" },
        );
      },
    );
    return () => {
      current = false;
    };
  }, [attempt]);

  const retry = useCallback(() => {
    setView({ state: "checking" });
    setAttempt((count) => count + 1);
  }, []);
  const settle = useCallback(() => setView({ state: "clear" }), []);

  switch (view.state) {
    case "checking":
      return <div className="h-full w-full bg-neutral-950" />;
    case "needed":
      return <MigrationScreen onSettled={settle} />;
    case "clear":
      return <MainFrame />;
    case "unchecked":
      return <DataCheckFailed reason={view.reason} onRetry={retry} />;
  }
}

function DataCheckFailed({ reason, onRetry }: { reason: string; onRetry: () => void }) {
  return (
    <div className="fixed inset-0 z-[100] flex items-center justify-center bg-neutral-950">
      <div
        role="alert"
        className="w-full max-w-md rounded-lg border border-neutral-800 bg-raised p-8 text-center"
      >
        <p className="text-sm text-red-400">Ordelin could not check your data.</p>
        <p className="mt-2 break-words text-xs text-neutral-400">{reason}</p>
        <p className="mt-2 text-xs text-neutral-500">
          Nothing was changed. Ordelin opens once the check succeeds.
        </p>
        <button
          type="button"
          className="mt-4 rounded bg-neutral-800 px-4 py-1.5 text-sm text-neutral-200 hover:bg-neutral-700"
          onClick={onRetry}
        >
          Try again
        </button>
      </div>
    </div>
  );
}
