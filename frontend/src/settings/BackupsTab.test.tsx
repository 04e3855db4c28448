import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { BackupsTab } from "./BackupsTab";
import { page } from "./page";

let shell: CommandShell;
let reload: ReturnType<typeof vi.spyOn>;

const FOLDER = "/home/me/.config/brindlecastward-backups";
const APRIL = { filename: "april.zip", size: 1536, createdAt: "2024-04-30T10:00:00Z" };
const MARCH = { filename: "march.zip", size: 512, createdAt: "2024-03-01T10:00:00Z" };

// An answer the test gives when it wants.
function held<T>() {
  let settle: { resolve(value: T): void; reject(reason: unknown): void } | undefined;
  const promise = new Promise<T>((resolve, reject) => (settle = { resolve, reject }));
  return {
    answer: () => promise,
    resolve: (value: T) => act(async () => settle!.resolve(value)),
    reject: (text: string) => act(async () => settle!.reject(text)),
  };
}

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("get_info", () => ({ config: { backupsDir: FOLDER } }));
  shell.answer("list_backups", () => [APRIL, MARCH]);
  reload = vi.spyOn(page, "reload").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function open() {
  render(<BackupsTab />);
  await act(async () => {});
}

const settle = () => act(async () => {});
const button = (name: string, scope: HTMLElement = document.body) =>
  within(scope).getByRole("button", { name }) as HTMLButtonElement;
const click = (name: string, scope?: HTMLElement) =>
  act(async () => void fireEvent.click(button(name, scope)));
// Two clicks at one place, each handled before the next as the window does.
const doubleClick = async (target: HTMLElement) => {
  await act(async () => void fireEvent.click(target));
  await act(async () => void fireEvent.click(target));
};
const row = (filename: string) => screen.getByRole("listitem", { name: filename });
const rows = () => screen.queryAllByRole("listitem").map((item) => item.getAttribute("aria-label"));
const bars = () => screen.queryAllByRole("group", { name: "Confirmation" });
const errorLine = () =>
  within(screen.getByRole("region", { name: "Existing backups" })).queryByRole("alert")
    ?.textContent;

describe("backups tab", () => {
  it("shows the folder and the backups in the order given, each with its size and time", async () => {
    const list = held<unknown>();
    shell.answer("list_backups", list.answer);
    render(<BackupsTab />);
    await settle();
    expect(
      (screen.getByRole("textbox", { name: "Backups folder" }) as HTMLInputElement).value,
    ).toBe(FOLDER);
    expect(screen.getByText("Loading…")).toBeTruthy();
    await list.resolve([APRIL, MARCH]);
    expect(screen.queryByText("Loading…")).toBeNull();
    expect(rows()).toEqual(["april.zip", "march.zip"]);
    const meta = within(row("april.zip")).getByText(/^1\.5 KB/).textContent!;
    expect(meta.startsWith("1.5 KB \u00b7 ")).toBe(true);
    expect(meta.slice("1.5 KB \u00b7 ".length)).toBe(
      new Date(APRIL.createdAt).toLocaleString(undefined, {
        dateStyle: "medium",
        timeStyle: "short",
      }),
    );
    expect(within(row("march.zip")).getByText(/^512 B/)).toBeTruthy();
    for (const name of ["Rename", "Restore", "Delete"])
      expect(button(name, row("april.zip")).title).toBe(name);
  });

  it("says when there are no backups, and shows a failed list above it", async () => {
    shell.answer("list_backups", () => []);
    await open();
    expect(screen.getByText("No backups yet.")).toBeTruthy();
    expect(errorLine()).toBeUndefined();

    shell.answer("list_backups", () => {
      throw "Permission denied (os error 13)";
    });
    shell.answer("create_backup", () => "backup-20240501-113000.zip");
    await click("Create Backup");
    expect(errorLine()).toBe("Permission denied (os error 13)");
  });

  it("says a list it could not read is unknown, not empty, and lists it on Try again", async () => {
    shell.answer("list_backups", () => {
      throw "/home/me/.config/brindlecastward-backups: Not a directory (os error 20)";
    });
    await open();
    expect(errorLine()).toBe(
      "/home/me/.config/brindlecastward-backups: Not a directory (os error 20)",
    );
    expect(screen.queryByText("No backups yet.")).toBeNull();
    expect(screen.getByText("Couldn't list the backups")).toBeTruthy();

    shell.answer("list_backups", () => [APRIL]);
    await click("Try again");
    expect(rows()).toEqual(["april.zip"]);
    expect(screen.queryByText("Couldn't list the backups")).toBeNull();
  });

  it("creates a backup while showing Creating…, then names it and reloads the list", async () => {
    await open();
    const made = held<string>();
    shell.answer("create_backup", made.answer);
    shell.answer("list_backups", () => [
      { filename: "backup-20240501-113000.zip", size: 10, createdAt: "2024-05-01T11:30:00+02:00" },
      APRIL,
      MARCH,
    ]);
    await click("Create Backup");
    expect(button("Creating…").disabled).toBe(true);
    await made.resolve("backup-20240501-113000.zip");
    expect(screen.getByRole("status").textContent).toBe("Created backup-20240501-113000.zip");
    expect(rows()[0]).toBe("backup-20240501-113000.zip");
    expect(button("Create Backup").disabled).toBe(false);

    // A failure shows the core's text; the next creation clears it first.
    shell.answer("create_backup", () => {
      throw "/backups: Read-only file system (os error 30)";
    });
    await click("Create Backup");
    expect(screen.getByRole("alert").textContent).toBe(
      "/backups: Read-only file system (os error 30)",
    );
    const again = held<string>();
    shell.answer("create_backup", again.answer);
    await click("Create Backup");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("holds one confirmation bar at a time, and Cancel closes it without a call", async () => {
    await open();
    await click("Delete", row("april.zip"));
    expect(within(bars()[0]).getByText("Permanently delete this backup?")).toBeTruthy();
    await click("Restore", row("march.zip"));
    expect(bars()).toHaveLength(1);
    expect(within(row("march.zip")).getByRole("group").textContent).toContain(
      "This wipes current data and restores this backup. The app will reset.",
    );
    await click("Cancel");
    expect(bars()).toHaveLength(0);
    expect(shell.calls.map((call) => call.cmd)).toEqual(["get_info", "list_backups"]);
  });

  it("deletes once on a confirmation, however quickly it is clicked again, then reloads the list", async () => {
    await open();
    const removed = held<null>();
    shell.answer("delete_backup", removed.answer);
    await click("Delete", row("april.zip"));
    await doubleClick(button("Confirm"));
    expect(button("Working…").disabled).toBe(true);
    expect(button("Delete", row("april.zip")).disabled).toBe(true);
    expect(button("Restore", row("april.zip")).disabled).toBe(true);
    expect(button("Delete", row("march.zip")).disabled).toBe(false);
    shell.answer("list_backups", () => [MARCH]);
    await removed.resolve(null);
    expect(shell.commandsNamed("delete_backup")).toEqual([{ filename: "april.zip" }]);
    expect(rows()).toEqual(["march.zip"]);
    expect(bars()).toHaveLength(0);
    expect(reload).not.toHaveBeenCalled();
  });

  it("reloads the page after a successful restore only", async () => {
    await open();
    shell.answer("restore_backup", () => {
      throw "This backup gives no data version Ordelin can use, so it isn't a Ordelin backup it can restore. Nothing was changed.";
    });
    await click("Restore", row("april.zip"));
    await click("Confirm");
    expect(errorLine()).toBe(
      "This backup gives no data version Ordelin can use, so it isn't a Ordelin backup it can restore. Nothing was changed.",
    );
    expect(bars()).toHaveLength(0);
    expect(reload).not.toHaveBeenCalled();

    shell.answer("restore_backup", () => null);
    await click("Restore", row("march.zip"));
    await doubleClick(button("Confirm"));
    expect(shell.commandsNamed("restore_backup")).toEqual([
      { filename: "april.zip" },
      { filename: "march.zip" },
    ]);
    expect(reload).toHaveBeenCalledTimes(1);
    // The confirmed action cleared the earlier error line.
    expect(errorLine()).toBeUndefined();
  });

  describe("rename", () => {
    const field = () => screen.getByRole("textbox", { name: "New name" }) as HTMLInputElement;
    const startRename = async (filename: string) => {
      await click("Rename", row(filename));
      return field();
    };

    it("starts with the name without its .zip, focused", async () => {
      await open();
      const input = await startRename("april.zip");
      expect(input.value).toBe("april");
      expect(document.activeElement).toBe(input);
    });

    it.each([
      ["unchanged", "april"],
      ["empty", ""],
      ["blank", "   "],
      ["unchanged with blanks", "  april "],
    ])("calls nothing when committed %s", async (_case, text) => {
      await open();
      const input = await startRename("april.zip");
      fireEvent.change(input, { target: { value: text } });
      await act(async () => void fireEvent.keyDown(input, { key: "Enter" }));
      expect(screen.queryByRole("textbox", { name: "New name" })).toBeNull();
      expect(shell.commandsNamed("rename_backup")).toEqual([]);
    });

    it("renames with the trimmed text on Enter and on leaving the field, once each", async () => {
      shell.answer("rename_backup", () => null);
      await open();
      let input = await startRename("april.zip");
      fireEvent.change(input, { target: { value: "  march " } });
      await act(async () => {
        fireEvent.keyDown(input, { key: "Enter" });
        fireEvent.blur(input);
      });
      input = await startRename("march.zip");
      fireEvent.change(input, { target: { value: "older" } });
      await act(async () => void fireEvent.blur(input));
      expect(shell.commandsNamed("rename_backup")).toEqual([
        { oldFilename: "april.zip", newFilename: "march" },
        { oldFilename: "march.zip", newFilename: "older" },
      ]);
      expect(shell.commandsNamed("list_backups")).toHaveLength(3);
    });

    it("ends without a call on Escape and keeps the name", async () => {
      await open();
      const input = await startRename("april.zip");
      fireEvent.change(input, { target: { value: "other" } });
      await act(async () => void fireEvent.keyDown(input, { key: "Escape" }));
      expect(screen.queryByRole("textbox", { name: "New name" })).toBeNull();
      expect(within(row("april.zip")).getByText("april.zip")).toBeTruthy();
      expect(shell.commandsNamed("rename_backup")).toEqual([]);
    });

    it("keeps a failed rename's error through list reloads until a confirmed action starts", async () => {
      shell.answer("rename_backup", () => {
        throw 'a backup named "march.zip" already exists';
      });
      shell.answer("create_backup", () => "backup-20240501-113000.zip");
      await open();
      const input = await startRename("april.zip");
      fireEvent.change(input, { target: { value: "march" } });
      await act(async () => void fireEvent.keyDown(input, { key: "Enter" }));
      expect(errorLine()).toBe('a backup named "march.zip" already exists');
      await click("Create Backup");
      expect(shell.commandsNamed("list_backups")).toHaveLength(2);
      expect(errorLine()).toBe('a backup named "march.zip" already exists');
      const removed = held<null>();
      shell.answer("delete_backup", removed.answer);
      await click("Delete", row("march.zip"));
      await click("Confirm");
      expect(errorLine()).toBeUndefined();
    });
  });

  describe("folder", () => {
    it("keeps the folder and the list when the dialog is cancelled", async () => {
      shell.answer("pick_backups_folder", () => "");
      await open();
      await click("Change");
      expect(
        (screen.getByRole("textbox", { name: "Backups folder" }) as HTMLInputElement).value,
      ).toBe(FOLDER);
      expect(shell.commandsNamed("save_backups_dir")).toEqual([]);
      expect(shell.commandsNamed("list_backups")).toHaveLength(1);
    });

    it("saves a chosen folder, shows it and lists it", async () => {
      shell.answer("pick_backups_folder", () => "/mnt/safe");
      shell.answer("save_backups_dir", () => null);
      await open();
      shell.answer("list_backups", () => [MARCH]);
      await click("Change");
      expect(shell.commandsNamed("save_backups_dir")).toEqual([{ path: "/mnt/safe" }]);
      expect(
        (screen.getByRole("textbox", { name: "Backups folder" }) as HTMLInputElement).value,
      ).toBe("/mnt/safe");
      expect(rows()).toEqual(["march.zip"]);
    });

    it("shows why a chosen folder was refused on the error line, keeping the folder shown", async () => {
      const refusal =
        'cannot keep backups in "/data/tasks": it lies in "/data/tasks", a folder of the data folder\'s records, which a reset or a restore removes';
      shell.answer("pick_backups_folder", () => "/data/tasks");
      shell.answer("save_backups_dir", () => {
        throw refusal;
      });
      await open();
      await click("Change");
      await settle();
      expect(
        (screen.getByRole("textbox", { name: "Backups folder" }) as HTMLInputElement).value,
      ).toBe(FOLDER);
      expect(errorLine()).toBe(refusal);
    });

    it("puts the failures of reading and opening the folder on the console only", async () => {
      shell.answer("get_info", () => {
        throw "settings: unreadable";
      });
      shell.answer("reveal_folder", () => {
        throw "could not open : not a folder";
      });
      await open();
      await click("Open");
      await settle();
      expect(
        (screen.getByRole("textbox", { name: "Backups folder" }) as HTMLInputElement).value,
      ).toBe("");
      expect(screen.queryByRole("alert")).toBeNull();
      expect(console.error).toHaveBeenCalledTimes(2);
    });

    it("opens the folder as shown", async () => {
      shell.answer("reveal_folder", () => null);
      await open();
      await click("Open");
      expect(shell.commandsNamed("reveal_folder")).toEqual([{ path: FOLDER }]);
    });
  });
});
