import { errorText } from "../frame/data";
import { useEffect, useState } from "react";
import { backupsService, settingsService } from "../frame/bridge";
import { SECTION_LABEL, joinClasses } from "../frame/shared/classes";
import { lastBackupDay, lastBackupText } from "./backupTexts";

const BACKUPS_CHANGED = "ordelin:backups-changed";

/** Says to the storage note that a backup was made, renamed, deleted or restored. */
export function announceBackupsChanged(): void {
  window.dispatchEvent(new Event(BACKUPS_CHANGED));
}

/**
 * The foot of the expanded sidebar: where the data lives and when the last backup was made.
 * Worked out each time it is shown, and the last backup again whenever the backups change;
 * hidden while the settings cannot be read.
 */
export function StorageNote() {
  const [label, setLabel] = useState("");
  const [lastBackup, setLastBackup] = useState<string | undefined>();
  // The backups could not be listed: when the last one was made is then unknown, not never.
  const [backupsFailure, setBackupsFailure] = useState<string | undefined>();

  useEffect(() => {
    let shown = true;
    settingsService.getInfo().then(
      () => shown && setLabel("JSON files"),
      () => shown && setLabel(""),
    );
    const readBackups = () =>
      backupsService.listBackups().then(
        (backups) => {
          if (!shown) return;
          setLastBackup(lastBackupText(backups));
          setBackupsFailure(undefined);
        },
        (reason: unknown) => {
          if (!shown) return;
          setLastBackup(undefined);
          setBackupsFailure(errorText(reason));
        },
      );
    void readBackups();
    window.addEventListener(BACKUPS_CHANGED, readBackups);
    return () => {
      shown = false;
      window.removeEventListener(BACKUPS_CHANGED, readBackups);
    };
  }, []);

  if (label === "") return null;
  return (
    <div className="flex min-w-0 flex-col gap-0.5 px-2 pb-1 pt-2">
      <p className={joinClasses(SECTION_LABEL, "truncate")} title="Where this app keeps your data">
        {label}
      </p>
      {backupsFailure !== undefined ? (
        <p className="truncate text-2xs text-red-400" title={backupsFailure}>
          couldn&apos;t read the backups
        </p>
      ) : (
        <p className="truncate text-2xs text-neutral-500" title="Last backup">
          {lastBackup === undefined ? "never backed up" : `backed up ${lastBackupDay(lastBackup)}`}
        </p>
      )}
    </div>
  );
}
