import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { BackupsTab } from "./BackupsTab";
import { StorageNote } from "./StorageNote";

let shell: CommandShell;

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("get_info", () => ({ config: {} }));
});

async function show() {
  const view = render(<StorageNote />);
  await act(async () => {});
  return view;
}

describe("storage note", () => {
  it("names where the data lives and says when nothing was backed up", async () => {
    shell.answer("list_backups", () => []);
    await show();
    const label = screen.getByText("JSON files");
    expect(label.title).toBe("Where this app keeps your data");
    const last = screen.getByText("never backed up");
    expect(last.title).toBe("Last backup");
  });

  it("shows the day of the latest backup as its text writes it", async () => {
    shell.answer("list_backups", () => [
      { filename: "a.zip", size: 1, createdAt: "2024-04-30T22:00:00Z" },
      { filename: "b.zip", size: 1, createdAt: "2024-05-01T23:30:00+02:00" },
      { filename: "c.zip", size: 1, createdAt: "garbage" },
    ]);
    await show();
    expect(screen.getByTitle("Last backup").textContent).toBe("backed up May 1, 2024");
  });

  it("says the backups could not be read when the list fails, and is hidden when the settings cannot be read", async () => {
    shell.answer("list_backups", () => {
      throw "Permission denied (os error 13)";
    });
    const { unmount } = await show();
    expect(screen.queryByText("never backed up")).toBeNull();
    expect(screen.getByText("couldn't read the backups").getAttribute("title")).toBe(
      "Permission denied (os error 13)",
    );
    unmount();

    shell.answer("get_info", () => {
      throw "settings: unreadable";
    });
    shell.answer("list_backups", () => [{ filename: "a.zip", size: 1, createdAt: "2024-05-01" }]);
    const { container } = await show();
    expect(container.textContent).toBe("");
  });

  it("is worked out anew each time it is shown", async () => {
    shell.answer("list_backups", () => []);
    const { unmount } = await show();
    unmount();
    shell.answer("list_backups", () => [
      { filename: "a.zip", size: 1, createdAt: "2024-05-01T11:30:00+02:00" },
    ]);
    await show();
    expect(screen.getByTitle("Last backup").textContent).toBe("backed up May 1, 2024");
    expect(shell.commandsNamed("get_info")).toHaveLength(2);
  });

  it("shows the last backup again as soon as one is made or deleted in the settings", async () => {
    const made = { filename: "made.zip", size: 1, createdAt: "2024-05-02T10:00:00Z" };
    let list: unknown[] = [];
    shell.answer("get_info", () => ({ config: { backupsDir: "/home/me/backups" } }));
    shell.answer("list_backups", () => list);
    shell.answer("create_backup", () => {
      list = [made];
      return made.filename;
    });
    shell.answer("delete_backup", () => {
      list = [];
      return null;
    });
    render(
      <>
        <StorageNote />
        <BackupsTab />
      </>,
    );
    await act(async () => {});
    const last = () => screen.getByTitle("Last backup").textContent;
    expect(last()).toBe("never backed up");
    await act(
      async () => void fireEvent.click(screen.getByRole("button", { name: "Create Backup" })),
    );
    expect(last()).toBe("backed up May 2, 2024");
    const row = screen.getByRole("listitem", { name: "made.zip" });
    await act(
      async () => void fireEvent.click(within(row).getByRole("button", { name: "Delete" })),
    );
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: "Confirm" })));
    expect(last()).toBe("never backed up");
  });
});
