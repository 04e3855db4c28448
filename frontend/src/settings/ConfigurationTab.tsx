import { useEffect, useId, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { queryKeys, settingsService } from "../frame/bridge";
import { errorText } from "../frame/data";
import { FOCUS_RING, PRIMARY_BUTTON, SECTION_LABEL, joinClasses } from "../frame/shared/classes";
import { LoadFailure, LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import {
  DEFAULT_DUE_WINDOWS,
  DUE_DAYS_MAX,
  DUE_DAYS_MIN,
  useDueWindows,
  type DueWindowValues,
} from "./dueWindows";

interface Message {
  ok: boolean;
  text: string;
}

interface SettingsInfoView {
  config?: { jsonDataDir?: string | null } | null;
  defaultJsonDir?: string;
  configPath?: string;
}

const CARD = "rounded-xl border border-neutral-800/60 p-4";
const FIELD = joinClasses(
  "rounded-md bg-neutral-900 px-2 py-1 text-sm text-neutral-100 placeholder:text-neutral-500",
  FOCUS_RING,
);
const SECONDARY_BUTTON =
  "rounded-lg border border-neutral-700 px-3 py-1.5 text-xs text-neutral-200 hover:bg-neutral-800 disabled:opacity-40";

function MessageLine({ message }: { message: Message | undefined }) {
  if (!message) return null;
  return (
    <p
      role={message.ok ? "status" : "alert"}
      className={joinClasses("text-xs", message.ok ? "text-neutral-400" : "text-red-400")}
    >
      {message.text}
    </p>
  );
}

export function ConfigurationTab() {
  return (
    <div className="flex flex-col gap-6 p-8">
      <DataFolderSection />
      <DueWindowsSection />
    </div>
  );
}

function DataFolderSection() {
  const [info, setInfo] = useState<SettingsInfoView | undefined>();
  // The settings could not be read: the folder shown is then no saved folder. Each try asks again.
  const [infoFailure, setInfoFailure] = useState<string | undefined>();
  const [attempt, setAttempt] = useState(0);
  const [folder, setFolder] = useState("");
  const [changed, setChanged] = useState(false);
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<Message | undefined>();

  useEffect(() => {
    let current = true;
    settingsService.getInfo().then(
      (answer: SettingsInfoView) => {
        if (!current) return;
        setInfoFailure(undefined);
        setInfo(answer);
        setFolder(answer.config?.jsonDataDir || answer.defaultJsonDir || "");
      },
      (reason: unknown) => {
        console.error("settings: cannot read the settings information:", errorText(reason));
        if (current) setInfoFailure(errorText(reason));
      },
    );
    return () => {
      current = false;
    };
  }, [attempt]);

  const change = async () => {
    try {
      const picked = (await settingsService.pickFolder()) as string | null;
      if (!picked) return;
      setFolder(picked);
      setChanged(true);
      setMessage(undefined);
    } catch (reason) {
      console.error("settings: cannot pick a folder:", errorText(reason));
    }
  };

  const reveal = () => {
    settingsService
      .revealFolder(folder)
      .catch((reason: unknown) =>
        console.error("settings: cannot open the folder:", errorText(reason)),
      );
  };

  const save = async () => {
    setSaving(true);
    try {
      await settingsService.saveConfig(folder);
      setChanged(false);
      setMessage({ ok: true, text: "Saved. Restart the app to use the new data folder." });
    } catch (reason) {
      setMessage({ ok: false, text: errorText(reason) });
    } finally {
      setSaving(false);
    }
  };

  return (
    <section aria-labelledby="settings-storage" className="flex flex-col gap-3">
      <h3 id="settings-storage" className={SECTION_LABEL}>
        Storage
      </h3>
      <div className={CARD}>
        <p className="text-sm font-medium text-neutral-200">Data folder</p>
        <p className="text-xs text-neutral-500">
          JSON files — human-readable, easy to inspect and back up.
        </p>
        <div className="mt-3 flex items-center gap-2">
          <p
            data-testid="data-folder"
            className="selectable min-w-0 flex-1 truncate font-mono text-xs text-neutral-300"
          >
            {folder}
          </p>
          <button type="button" className={SECONDARY_BUTTON} onClick={change}>
            Change
          </button>
          <button
            type="button"
            className={SECONDARY_BUTTON}
            onClick={reveal}
            disabled={folder === ""}
          >
            Open
          </button>
          <button
            type="button"
            className={PRIMARY_BUTTON}
            onClick={save}
            disabled={!changed || saving}
          >
            {saving ? "Saving…" : "Save"}
          </button>
        </div>
        <div className="mt-2">
          {message ? (
            <MessageLine message={message} />
          ) : changed ? (
            <p className="text-xs text-amber-400">Restart required to apply changes.</p>
          ) : null}
        </div>
      </div>
      {infoFailure !== undefined && (
        <LoadFailure
          title="Couldn't read the settings"
          reason={infoFailure}
          onRetry={() => setAttempt((n) => n + 1)}
        />
      )}
      {info?.configPath !== undefined && (
        <p className="text-xs text-neutral-500">
          Settings stored at: <span className="selectable font-mono">{info.configPath}</span>
        </p>
      )}
    </section>
  );
}

/**
 * The days a due-window field saves for the text typed into it: the larger of 1 and the number
 * entered, its fraction dropped (the windows are whole days). A field holding no number (emptied
 * while it is edited) saves 1.
 */
export function enteredDays(typed: string): number {
  const entered = Number(typed.trim());
  return Number.isFinite(entered) ? Math.max(DUE_DAYS_MIN, Math.trunc(entered)) : DUE_DAYS_MIN;
}

type DueField = keyof DueWindowValues;

function DueWindowsSection() {
  const queryClient = useQueryClient();
  const windows = useDueWindows();
  // The texts as typed, per field touched since the last save; an emptied field stays empty
  // while it is edited and shows the days it saves once it is left.
  const [typed, setTyped] = useState<Partial<Record<DueField, string>>>({});
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<Message | undefined>();
  const saved = windows.data ?? DEFAULT_DUE_WINDOWS;
  const loaded = windows.data !== undefined;
  const windowsRead = loadedOf(windows);
  const fieldId = useId();

  const read = (field: DueField) => {
    const text = typed[field];
    return text === undefined ? saved[field] : enteredDays(text);
  };
  const touched = typed.reminderDays !== undefined || typed.deadlineDays !== undefined;
  const pending: DueWindowValues | undefined = touched
    ? { reminderDays: read("reminderDays"), deadlineDays: read("deadlineDays") }
    : undefined;

  const edit = (field: DueField, text: string) => {
    setTyped((current) => ({ ...current, [field]: text }));
    setMessage(undefined);
  };

  const save = async () => {
    if (!pending) return;
    setSaving(true);
    try {
      await settingsService.saveDueWindows(pending.reminderDays, pending.deadlineDays);
      queryClient.setQueryData(queryKeys.dueWindows(), pending);
      setTyped({});
      setMessage({ ok: true, text: "Saved." });
    } catch (reason) {
      setMessage({ ok: false, text: errorText(reason) });
    } finally {
      setSaving(false);
    }
  };

  const leave = (field: DueField) => {
    const text = typed[field];
    if (text !== undefined) setTyped((current) => ({ ...current, [field]: String(read(field)) }));
  };

  const field = (field: DueField, label: string) => (
    <div className="flex items-center gap-2 text-sm text-neutral-300">
      <label htmlFor={`${fieldId}-${field}-input`} className="w-24">
        {label}
      </label>
      <input
        id={`${fieldId}-${field}-input`}
        aria-label={label}
        type="number"
        inputMode="numeric"
        min={DUE_DAYS_MIN}
        max={DUE_DAYS_MAX}
        step={1}
        className={joinClasses(FIELD, "w-20")}
        value={typed[field] ?? String(saved[field])}
        disabled={!loaded}
        onChange={(event) => edit(field, event.target.value)}
        onBlur={() => leave(field)}
      />
      <span className="text-neutral-500">days</span>
    </div>
  );

  return (
    <section aria-labelledby="settings-due-windows" className="flex flex-col gap-3">
      <h3 id="settings-due-windows" className={SECTION_LABEL}>
        Due windows
      </h3>
      <div className={CARD}>
        <p className="text-xs text-neutral-500">
          Controls how many days ahead items are shown as "due soon".
        </p>
        <div className="mt-3 flex flex-col gap-2">
          {field("reminderDays", "Reminders")}
          {field("deadlineDays", "Deadlines")}
        </div>
        <div className="mt-3 flex items-center justify-between gap-2">
          <div>
            {message ? (
              <MessageLine message={message} />
            ) : windowsRead.state === "failed" ? (
              <LoadedFailure loaded={windowsRead} title="Could not read the saved windows." />
            ) : null}
          </div>
          <button
            type="button"
            className={PRIMARY_BUTTON}
            onClick={save}
            disabled={!pending || saving}
          >
            {saving ? "Saving…" : "Save"}
          </button>
        </div>
      </div>
    </section>
  );
}
