import { useEffect, useState } from "react";
import { Link2 } from "lucide-react";
import { settingsService } from "../frame/bridge";
import { errorText } from "../frame/data";
import { FOCUS_RING, PRIMARY_BUTTON, SECTION_LABEL, joinClasses } from "../frame/shared/classes";
import { RetryButton } from "../frame/shared/LoadFailure";

interface Message {
  ok: boolean;
  text: string;
}

interface AtlassianConfigView {
  atlassianEmail?: string | null;
  atlassianJiraToken?: string | null;
  atlassianConfluenceToken?: string | null;
}

// Until the stored values have arrived, a Save would replace them with whatever the fields hold.
type Load = "loading" | "loaded" | "failed";

const LOAD_FAILED_TEXT = "The settings could not be loaded, so nothing can be saved here.";

const INPUT = joinClasses(
  "w-full rounded-md bg-neutral-900 px-2 py-1.5 text-sm text-neutral-100 placeholder:text-neutral-500",
  FOCUS_RING,
);

export function IntegrationsTab() {
  const [email, setEmail] = useState("");
  const [jiraToken, setJiraToken] = useState("");
  const [confluenceToken, setConfluenceToken] = useState("");
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<Message | undefined>();
  const [load, setLoad] = useState<Load>("loading");
  const [loadFailure, setLoadFailure] = useState("");
  // Each try asks for the settings afresh.
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let current = true;
    settingsService.getInfo().then(
      (info: { config?: AtlassianConfigView | null }) => {
        if (!current) return;
        setEmail(info.config?.atlassianEmail ?? "");
        setJiraToken(info.config?.atlassianJiraToken ?? "");
        setConfluenceToken(info.config?.atlassianConfluenceToken ?? "");
        setLoad("loaded");
      },
      (reason: unknown) => {
        if (!current) return;
        console.error("settings: cannot read the settings information:", errorText(reason));
        setLoadFailure(errorText(reason));
        setLoad("failed");
      },
    );
    return () => {
      current = false;
    };
  }, [attempt]);

  const edit = (set: (value: string) => void) => (value: string) => {
    set(value);
    setDirty(true);
    setMessage(undefined);
  };

  const save = async () => {
    if (load !== "loaded") return;
    setSaving(true);
    setMessage(undefined);
    try {
      await settingsService.saveAtlassianConfig(email, jiraToken, confluenceToken);
      setDirty(false);
      setMessage({ ok: true, text: "Saved." });
    } catch (reason) {
      setMessage({ ok: false, text: errorText(reason) });
    } finally {
      setSaving(false);
    }
  };

  const shown: Message | undefined =
    load === "failed" ? { ok: false, text: LOAD_FAILED_TEXT } : message;

  return (
    <div className="flex flex-col gap-6 overflow-auto p-8">
      <h3 className={SECTION_LABEL}>Integrations</h3>
      <div className="flex flex-col gap-3 rounded-xl border border-neutral-800/60 p-4">
        <div className="flex items-start gap-3">
          <Link2 className="mt-0.5 h-4 w-4 shrink-0 text-neutral-500" aria-hidden="true" />
          <div>
            <p className="text-sm font-medium text-neutral-200">Confluence / Jira</p>
            <p className="text-xs text-neutral-500">
              Paste a Confluence page or Jira issue link in a note and it'll show a live preview
              card.
            </p>
          </div>
        </div>
        <input
          type="text"
          aria-label="Atlassian e-mail"
          placeholder="you@company.com"
          className={INPUT}
          value={email}
          onChange={(event) => edit(setEmail)(event.target.value)}
        />
        {/* The tokens are secrets: shown only masked, and kept out of autofill. */}
        <label className="flex flex-col gap-1 text-xs text-neutral-400">
          Jira API token
          <input
            type="password"
            autoComplete="off"
            placeholder="Jira API token"
            className={INPUT}
            value={jiraToken}
            onChange={(event) => edit(setJiraToken)(event.target.value)}
          />
        </label>
        <label className="flex flex-col gap-1 text-xs text-neutral-400">
          Confluence API token
          <input
            type="password"
            autoComplete="off"
            placeholder="Confluence API token"
            className={INPUT}
            value={confluenceToken}
            onChange={(event) => edit(setConfluenceToken)(event.target.value)}
          />
        </label>
        <div className="flex items-center justify-between gap-2">
          <p
            role={shown && !shown.ok ? "alert" : undefined}
            className={joinClasses(
              "text-xs",
              shown?.ok === false ? "text-red-400" : "text-neutral-500",
            )}
          >
            {shown?.text}
            {load === "failed" && loadFailure !== "" && (
              <span className="block break-all font-mono text-neutral-500">{loadFailure}</span>
            )}
          </p>
          {load === "failed" && (
            <RetryButton
              onRetry={() => {
                setLoad("loading");
                setAttempt((n) => n + 1);
              }}
            />
          )}
          <button
            type="button"
            className={PRIMARY_BUTTON}
            onClick={save}
            disabled={!dirty || saving || load !== "loaded"}
          >
            {saving ? "Saving…" : "Save"}
          </button>
        </div>
      </div>
    </div>
  );
}
