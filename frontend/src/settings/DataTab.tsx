import { useState } from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { RefreshCw, Sprout, Trash2 } from "lucide-react";
import { settingsService } from "../frame/bridge";
import { useNavigation } from "../frame/navigation";
import { PRIMARY_BUTTON, SECTION_LABEL, joinClasses } from "../frame/shared/classes";

interface ResultLine {
  ok: boolean;
  text: string;
}

// The core answers a failure as its text; outside the shell the refusal is an Error, shown with
// its kind ("Error: Settings: no backend …").
const failureText = (reason: unknown) => String(reason);

// Drops every cached command result and pending mutation, and has every screen that is showing
// read its data again (a plain clear would leave mounted screens on what they last showed).
function dropCachedResults(client: QueryClient) {
  client.getMutationCache().clear();
  void client.resetQueries();
}

const CARD = "flex flex-col gap-3 rounded-xl border p-4";
const CARD_TEXT = "flex items-start gap-3";

function Result({ line }: { line: ResultLine }) {
  return (
    <p
      role={line.ok ? "status" : "alert"}
      className={joinClasses("text-xs", line.ok ? "text-neutral-500" : "text-red-400")}
    >
      {line.text}
    </p>
  );
}

function SeedCard() {
  const queryClient = useQueryClient();
  const [seeding, setSeeding] = useState(false);
  const [seedMessage, setSeedMessage] = useState<ResultLine | undefined>();

  const seed = async () => {
    setSeeding(true);
    setSeedMessage(undefined);
    try {
      await settingsService.seedDemoData();
      dropCachedResults(queryClient);
      setSeedMessage({ ok: true, text: "Demo project seeded!" });
    } catch (reason) {
      setSeedMessage({ ok: false, text: failureText(reason) });
    } finally {
      setSeeding(false);
    }
  };

  return (
    <div className={joinClasses(CARD, "border-neutral-800/60")}>
      <div className={CARD_TEXT}>
        <Sprout className="mt-0.5 h-4 w-4 shrink-0 text-neutral-500" aria-hidden="true" />
        <div>
          <p className="text-sm font-medium text-neutral-200">Seed demo project</p>
          <p className="text-xs text-neutral-500">
            Creates a "Pellowyn Rider App" project with sample data. Existing data is not affected.
          </p>
        </div>
      </div>
      <div className="flex items-center justify-between gap-2">
        <div className="min-w-0">{seedMessage && <Result line={seedMessage} />}</div>
        <button
          type="button"
          className={joinClasses(PRIMARY_BUTTON, "flex shrink-0 items-center gap-1.5")}
          onClick={seed}
          disabled={seeding}
        >
          {seeding ? (
            <RefreshCw className="h-3.5 w-3.5 animate-spin" aria-hidden="true" />
          ) : (
            <Sprout className="h-3.5 w-3.5" aria-hidden="true" />
          )}
          {seeding ? "Seeding…" : "Seed Demo Project"}
        </button>
      </div>
    </div>
  );
}

// Ready, armed (`confirming`) and running (`purging`): the first click arms, the second purges.
function PurgeCard() {
  const queryClient = useQueryClient();
  const forgetAllProjects = useNavigation((state) => state.forgetAllProjects);
  const [purging, setPurging] = useState(false);
  const [purgeMessage, setPurgeMessage] = useState<ResultLine | undefined>();
  const [confirming, setConfirming] = useState(false);

  const purge = async () => {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    setPurging(true);
    setPurgeMessage(undefined);
    try {
      await settingsService.purgeAllData();
      forgetAllProjects();
      dropCachedResults(queryClient);
      setPurgeMessage({ ok: true, text: "All data erased." });
    } catch (reason) {
      setPurgeMessage({ ok: false, text: failureText(reason) });
    } finally {
      setPurging(false);
      setConfirming(false);
    }
  };

  return (
    <div className={joinClasses(CARD, "border-red-500/30")}>
      <div className={CARD_TEXT}>
        <Trash2 className="mt-0.5 h-4 w-4 shrink-0 text-red-400" aria-hidden="true" />
        <div>
          <p className="text-sm font-medium text-neutral-200">Purge all data</p>
          <p className="text-xs text-neutral-500">
            Permanently erases every project, page, task, and note (
            <span className="font-mono text-neutral-400">JSON files</span>). Cannot be undone.
          </p>
        </div>
      </div>
      <div className="flex items-center justify-between gap-2">
        <div className="min-w-0">
          {purgeMessage ? (
            <Result line={purgeMessage} />
          ) : (
            confirming && (
              <p role="alert" className="text-xs text-red-400">
                Are you sure? Click again to confirm.
              </p>
            )
          )}
        </div>
        <div className="flex shrink-0 items-center gap-2">
          {confirming && (
            <button
              type="button"
              className="rounded-lg border border-neutral-700 px-3 py-1.5 text-xs text-neutral-300 hover:text-neutral-100"
              onClick={() => setConfirming(false)}
            >
              Cancel
            </button>
          )}
          <button
            type="button"
            className={joinClasses(
              "flex items-center gap-1.5 rounded-lg px-3 py-1.5 text-xs font-medium disabled:opacity-40",
              confirming
                ? "bg-red-600 text-white enabled:hover:bg-red-500"
                : "bg-red-950/60 text-red-300 enabled:hover:bg-red-900/60",
            )}
            onClick={purge}
            disabled={purging}
          >
            {purging ? (
              <RefreshCw className="h-3.5 w-3.5 animate-spin" aria-hidden="true" />
            ) : (
              <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
            )}
            {purging ? "Purging…" : confirming ? "Confirm Purge" : "Purge All Data"}
          </button>
        </div>
      </div>
    </div>
  );
}

/** The settings' data tab: write the demonstration data, or erase every project and task. */
export function DataTab() {
  return (
    <div className="flex flex-col gap-6 overflow-auto p-8">
      <section aria-labelledby="settings-data-bootstrap" className="flex flex-col gap-3">
        <h3 id="settings-data-bootstrap" className={SECTION_LABEL}>
          Bootstrap
        </h3>
        <SeedCard />
        <PurgeCard />
      </section>
    </div>
  );
}
