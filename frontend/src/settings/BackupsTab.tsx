import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Archive, Pencil, RefreshCw, RotateCcw, Trash2 } from "lucide-react";
import { backupsService, settingsService, type BackupInfo } from "../frame/bridge";
import { errorText } from "../frame/data";
import { FOCUS_RING, PRIMARY_BUTTON, SECTION_LABEL, joinClasses } from "../frame/shared/classes";
import { LoadFailure } from "../frame/shared/LoadFailure";
import { dateTimeText, renameStem, sizeText } from "./backupTexts";
import { page } from "./page";
import { announceBackupsChanged } from "./StorageNote";

type ConfirmKind = "restore" | "delete";

interface Confirmation {
  filename: string;
  kind: ConfirmKind;
}

interface ResultLine {
  ok: boolean;
  text: string;
}

const QUESTIONS: Record<ConfirmKind, string> = {
  restore: "This wipes current data and restores this backup. The app will reset.",
  delete: "Permanently delete this backup?",
};

const BOX = "rounded-xl border border-neutral-800/60";
const SMALL_BUTTON =
  "shrink-0 rounded-lg border border-neutral-700 px-3 py-1.5 text-xs text-neutral-300 hover:text-neutral-100";
const ICON_BUTTON =
  "rounded-md p-1.5 text-neutral-400 enabled:hover:bg-neutral-800 enabled:hover:text-neutral-100 disabled:opacity-40";

/** The settings' backups tab: the backups folder, a new backup, and the backups it holds. */
export function BackupsTab() {
  const [folder, setFolder] = useState("");
  const [backups, setBackups] = useState<BackupInfo[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | undefined>();
  // The last list request's failure: the folder's backups are then unknown, not none.
  const [listFailure, setListFailure] = useState<string | undefined>();
  const [creating, setCreating] = useState(false);
  const [createResult, setCreateResult] = useState<ResultLine | undefined>();
  const [busy, setBusy] = useState<string | undefined>();
  const [confirm, setConfirm] = useState<Confirmation | undefined>();
  const [renaming, setRenaming] = useState<string | undefined>();
  const [editText, setEditText] = useState("");
  // The row being renamed as the handlers see it at once: an Enter that ends editing must not be
  // followed by a second commit from the field's blur.
  const editing = useRef<string | undefined>();
  const mounted = useRef(true);
  // The name (without its extension) of the backup whose Rename button takes the focus once its
  // row is drawn: a rename ended by a key goes on from the row it renamed.
  const refocusRow = useRef<string | undefined>();

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const list = await backupsService.listBackups();
      if (mounted.current) {
        setBackups(list);
        setListFailure(undefined);
      }
    } catch (reason) {
      if (mounted.current) {
        setError(errorText(reason));
        setListFailure(errorText(reason));
      }
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    settingsService.getInfo().then(
      (info) => mounted.current && setFolder(info.config.backupsDir),
      (reason) => console.error(reason),
    );
    void load();
    return () => {
      mounted.current = false;
    };
  }, [load]);

  const changeFolder = async () => {
    try {
      const chosen = await backupsService.pickBackupsFolder();
      if (chosen === "") return;
      await backupsService.saveBackupsDir(chosen);
      if (!mounted.current) return;
      setFolder(chosen);
      void load();
    } catch (reason) {
      // A folder the core refuses (one a restore or a reset would empty) must say why, or the
      // person is left wondering why the folder did not change.
      if (mounted.current) setError(errorText(reason));
    }
  };

  const openFolder = () => {
    settingsService.revealFolder(folder).catch((reason) => console.error(reason));
  };

  const create = async () => {
    // The button is disabled while it works, which takes the focus from it: it gets it back.
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const giveFocusBack = () =>
      requestAnimationFrame(() => {
        if (document.activeElement === document.body) opener?.focus();
      });
    setCreateResult(undefined);
    setCreating(true);
    try {
      const filename = await backupsService.createBackup();
      if (!mounted.current) return;
      setCreateResult({ ok: true, text: `Created ${filename}` });
      announceBackupsChanged();
      void load();
    } catch (reason) {
      if (mounted.current) setCreateResult({ ok: false, text: errorText(reason) });
    } finally {
      if (mounted.current) {
        setCreating(false);
        giveFocusBack();
      }
    }
  };

  const confirmed = async ({ filename, kind }: Confirmation) => {
    setBusy(filename);
    setError(undefined);
    try {
      if (kind === "delete") {
        await backupsService.deleteBackup(filename);
        announceBackupsChanged();
        await load();
      } else {
        await backupsService.restoreBackup(filename);
        announceBackupsChanged();
        page.reload();
      }
    } catch (reason) {
      if (mounted.current) setError(errorText(reason));
    } finally {
      if (mounted.current) {
        setBusy(undefined);
        setConfirm(undefined);
      }
    }
  };

  const startRename = (filename: string) => {
    editing.current = filename;
    setRenaming(filename);
    setEditText(renameStem(filename));
  };

  const endRename = (commit: boolean, byKey = false) => {
    const filename = editing.current;
    if (filename === undefined) return;
    editing.current = undefined;
    setRenaming(undefined);
    const wanted = editText.trim();
    const changed = commit && wanted !== "" && wanted !== renameStem(filename);
    refocusRow.current = byKey ? (changed ? wanted : renameStem(filename)) : undefined;
    if (!commit || wanted === "" || wanted === renameStem(filename)) return;
    backupsService.renameBackup(filename, wanted).then(
      () => {
        announceBackupsChanged();
        if (mounted.current) void load();
      },
      (reason) => mounted.current && setError(errorText(reason)),
    );
  };

  const renameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") endRename(true, true);
    else if (event.key === "Escape") endRename(false, true);
  };

  useEffect(() => {
    const stem = refocusRow.current;
    if (stem === undefined || renaming !== undefined) return;
    const row = [...document.querySelectorAll<HTMLElement>("li[aria-label]")].find(
      (item) => renameStem(item.getAttribute("aria-label") ?? "") === stem,
    );
    if (!row) return;
    refocusRow.current = undefined;
    row.querySelector<HTMLElement>('button[aria-label="Rename"]')?.focus();
  }, [backups, renaming]);

  return (
    <div className="flex flex-col gap-6 overflow-auto p-8">
      <section aria-labelledby="settings-backups-folder" className="flex flex-col gap-3">
        <h3 id="settings-backups-folder" className={SECTION_LABEL}>
          Backups folder
        </h3>
        <div className={joinClasses(BOX, "flex items-center gap-2 p-3")}>
          <input
            readOnly
            aria-label="Backups folder"
            value={folder}
            title={folder}
            className={joinClasses(
              "min-w-0 flex-1 truncate rounded-md bg-neutral-900 px-2 py-1.5 font-mono text-xs text-neutral-300",
              FOCUS_RING,
            )}
          />
          <button type="button" className={SMALL_BUTTON} onClick={() => void changeFolder()}>
            Change
          </button>
          <button type="button" className={SMALL_BUTTON} onClick={openFolder}>
            Open
          </button>
        </div>
      </section>

      <div className={joinClasses(BOX, "flex flex-col gap-3 p-4")}>
        <div className="flex items-start gap-3">
          <Archive className="mt-0.5 h-4 w-4 shrink-0 text-neutral-500" aria-hidden="true" />
          <div>
            <p className="text-sm font-medium text-neutral-200">Create a backup</p>
            <p className="text-xs text-neutral-500">
              Archives everything right now into the backups folder above.
            </p>
          </div>
        </div>
        <div className="flex items-center justify-end gap-3">
          <div className="min-w-0 flex-1 text-right">
            {createResult && (
              <p
                role={createResult.ok ? "status" : "alert"}
                className={joinClasses(
                  "break-words text-xs",
                  createResult.ok ? "text-neutral-500" : "text-red-400",
                )}
              >
                {createResult.text}
              </p>
            )}
          </div>
          <button
            type="button"
            className={joinClasses(PRIMARY_BUTTON, "flex shrink-0 items-center gap-1.5")}
            onClick={() => void create()}
            disabled={creating}
          >
            {creating ? (
              <RefreshCw className="h-3.5 w-3.5 animate-spin" aria-hidden="true" />
            ) : (
              <Archive className="h-3.5 w-3.5" aria-hidden="true" />
            )}
            {creating ? "Creating…" : "Create Backup"}
          </button>
        </div>
      </div>

      <section aria-labelledby="settings-backups-existing" className="flex flex-col gap-3">
        <h3 id="settings-backups-existing" className={SECTION_LABEL}>
          Existing backups
        </h3>
        {error !== undefined && (
          <p role="alert" className="break-words text-xs text-red-400">
            {error}
          </p>
        )}
        {loading ? (
          <p className="text-xs text-neutral-500">Loading…</p>
        ) : listFailure !== undefined ? (
          <LoadFailure
            title="Couldn't list the backups"
            reason={listFailure === error ? "" : listFailure}
            role={listFailure === error ? "status" : "alert"}
            onRetry={() => void load()}
          />
        ) : backups.length === 0 ? (
          <p className="text-xs text-neutral-500">No backups yet.</p>
        ) : (
          <ul aria-label="Backups" className="flex flex-col gap-2">
            {backups.map((backup) => (
              <BackupRow
                key={backup.filename}
                backup={backup}
                renaming={renaming === backup.filename}
                editText={editText}
                onEditText={setEditText}
                onRenameKey={renameKey}
                onRenameBlur={() => endRename(true)}
                onRename={() => startRename(backup.filename)}
                confirm={confirm?.filename === backup.filename ? confirm.kind : undefined}
                busy={busy === backup.filename}
                onAsk={(kind) => setConfirm({ filename: backup.filename, kind })}
                onCancel={() => setConfirm(undefined)}
                onConfirm={() => confirm && void confirmed(confirm)}
              />
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

function BackupRow({
  backup,
  renaming,
  editText,
  onEditText,
  onRenameKey,
  onRenameBlur,
  onRename,
  confirm,
  busy,
  onAsk,
  onCancel,
  onConfirm,
}: {
  backup: BackupInfo;
  renaming: boolean;
  editText: string;
  onEditText: (text: string) => void;
  onRenameKey: (event: KeyboardEvent<HTMLInputElement>) => void;
  onRenameBlur: () => void;
  onRename: () => void;
  confirm: ConfirmKind | undefined;
  busy: boolean;
  onAsk: (kind: ConfirmKind) => void;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  return (
    <li aria-label={backup.filename} className={BOX}>
      <div className="flex items-center gap-3 px-3 py-2">
        <Archive className="h-4 w-4 shrink-0 text-neutral-500" aria-hidden="true" />
        <div className="min-w-0 flex-1">
          {renaming ? (
            <input
              dir="auto"
              autoFocus
              aria-label="New name"
              value={editText}
              onChange={(event) => onEditText(event.target.value)}
              onKeyDown={onRenameKey}
              onBlur={onRenameBlur}
              className={joinClasses(
                "w-full rounded-md bg-neutral-900 px-1.5 py-0.5 text-sm text-neutral-100",
                FOCUS_RING,
              )}
            />
          ) : (
            <p className="truncate text-sm text-neutral-200" title={backup.filename}>
              {backup.filename}
            </p>
          )}
          <p className="truncate text-xs text-neutral-500">
            {sizeText(backup.size)}
            {" \u00b7 "}
            {dateTimeText(backup.createdAt)}
          </p>
        </div>
        <button
          type="button"
          title="Rename"
          aria-label="Rename"
          className={ICON_BUTTON}
          onClick={onRename}
        >
          <Pencil className="h-4 w-4" aria-hidden="true" />
        </button>
        <button
          type="button"
          title="Restore"
          aria-label="Restore"
          className={ICON_BUTTON}
          disabled={busy}
          onClick={() => onAsk("restore")}
        >
          <RotateCcw className="h-4 w-4" aria-hidden="true" />
        </button>
        <button
          type="button"
          title="Delete"
          aria-label="Delete"
          className={joinClasses(ICON_BUTTON, "enabled:hover:text-red-400")}
          disabled={busy}
          onClick={() => onAsk("delete")}
        >
          <Trash2 className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      {confirm && (
        <div
          role="group"
          aria-label="Confirmation"
          className="flex items-center gap-2 border-t border-neutral-800/60 px-3 py-2"
        >
          <p className="min-w-0 flex-1 text-xs text-neutral-300">{QUESTIONS[confirm]}</p>
          <button type="button" className={SMALL_BUTTON} onClick={onCancel}>
            Cancel
          </button>
          <button
            type="button"
            className="shrink-0 rounded-lg bg-red-600 px-3 py-1.5 text-xs font-medium text-white enabled:hover:bg-red-500 disabled:opacity-40"
            disabled={busy}
            onClick={onConfirm}
          >
            {busy ? "Working…" : "Confirm"}
          </button>
        </div>
      )}
    </li>
  );
}
