import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { FilesTab } from "./FilesTab";

let shell: CommandShell;
let consoleError: ReturnType<typeof vi.spyOn>;

const file = (id: string, filename: string, mimeType: string, size: number) => ({
  id,
  projectId: "p1",
  filename,
  mimeType,
  size,
  sha256: "0".repeat(64),
  createdAt: "2024-05-01T10:00:00Z",
});
const PHOTO = file("a1", "photo.png", "image/png", 1000);
const NOTES = file("a2", "notes.txt", "text/plain", 24);
const REPORT = file("a3", "report.pdf", "application/pdf", 512);

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("list_projects", () => [
    { id: "p1", name: "Garden" },
    { id: "p2", name: "Empty" },
  ]);
  shell.answer("list_attachments", ({ projectId }) =>
    projectId === "p1" ? [PHOTO, NOTES, REPORT] : null,
  );
  shell.answer("get_attachment_data_url", () => "data:image/png;base64,AAAA");
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

const settle = () => act(async () => {});

async function open() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <FilesTab />
    </QueryClientProvider>,
  );
  await screen.findByRole("option", { name: "Empty" });
}

const choose = async (projectId: string) => {
  await act(async () => {
    fireEvent.change(screen.getByRole("combobox", { name: "Project" }), {
      target: { value: projectId },
    });
  });
  await settle();
};
const rows = () => screen.queryAllByTestId("attachment-file-row");
const rowTexts = () => rows().map((row) => row.textContent);
const summary = () => screen.queryByTestId("files-summary")?.textContent;
const deleteButton = (row: HTMLElement) =>
  within(row).getByRole("button", { name: "Delete attachment" });

describe("files tab", () => {
  it("offers the projects under an empty first choice and shows nothing before one is chosen", async () => {
    await open();
    const options = within(screen.getByRole("combobox", { name: "Project" })).getAllByRole(
      "option",
    );
    expect(options.map((o) => [(o as HTMLOptionElement).value, o.textContent])).toEqual([
      ["", "\u2014 Select a project \u2014"],
      ["p1", "Garden"],
      ["p2", "Empty"],
    ]);
    expect(screen.getByText("Browse files")).toBeTruthy();
    expect(shell.commandsNamed("list_attachments")).toEqual([]);
    expect(screen.queryByText("No attachments in this project.")).toBeNull();
  });

  it("lists a project's files in the command's order with their sizes and the summary", async () => {
    await open();
    await choose("p1");
    expect(shell.commandsNamed("list_attachments")).toEqual([{ projectId: "p1" }]);
    expect(summary()).toBe("3 files \u00b7 1.5 KB");
    expect(rowTexts()).toEqual([
      "photo.png1000 B \u00b7 image/png",
      "notes.txt24 B \u00b7 text/plain",
      "report.pdf512 B \u00b7 application/pdf",
    ]);
    // Only the image asks for its picture, which then fills its square.
    expect(shell.commandsNamed("get_attachment_data_url")).toEqual([{ id: "a1", projectId: "p1" }]);
    expect(rows()[0]!.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(rows()[1]!.querySelector("img")).toBeNull();
  });

  it("says a project has no attachments, and empties the list at once for the first choice", async () => {
    await open();
    await choose("p2");
    expect(screen.getByText("No attachments in this project.")).toBeTruthy();
    await choose("p1");
    expect(rows()).toHaveLength(3);
    await choose("");
    expect(rows()).toHaveLength(0);
    expect(screen.queryByText("No attachments in this project.")).toBeNull();
    expect(shell.commandsNamed("list_attachments")).toHaveLength(2);
  });

  it("shows Loading while the list is asked for, and a failed list as the core's failure, not as the last list", async () => {
    let settleList: ((value: unknown) => void) | undefined;
    shell.answer("list_attachments", () => new Promise((resolve) => (settleList = resolve)));
    await open();
    await choose("p1");
    expect(screen.getByText("Loading\u2026")).toBeTruthy();
    await act(async () => settleList!([NOTES]));
    expect(summary()).toBe("1 file \u00b7 24 B");

    shell.answer("list_attachments", () => {
      throw "attachments: read root: permission denied";
    });
    await choose("p2");
    expect(consoleError).toHaveBeenCalled();
    expect(rowTexts()).toEqual([]);
    expect(screen.queryByText("No attachments in this project.")).toBeNull();
    const failure = screen.getByRole("alert");
    expect(failure.textContent).toContain("attachments: read root: permission denied");

    shell.answer("list_attachments", () => [NOTES]);
    await act(
      async () => void fireEvent.click(within(failure).getByRole("button", { name: "Try again" })),
    );
    expect(rowTexts()).toEqual(["notes.txt24 B \u00b7 text/plain"]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("deletes on the second click and the summary follows the shorter list", async () => {
    shell.answer("delete_attachment", () => null);
    await open();
    await choose("p1");
    const photo = rows()[0]!;
    await act(async () => void fireEvent.click(deleteButton(photo)));
    expect(deleteButton(photo).getAttribute("title")).toBe("Click again to confirm delete");
    expect(shell.commandsNamed("delete_attachment")).toEqual([]);

    await act(
      async () => void fireEvent.click(within(photo).getByRole("button", { name: "Cancel" })),
    );
    expect(deleteButton(photo).getAttribute("title")).toBe("Delete attachment");

    await act(async () => void fireEvent.click(deleteButton(photo)));
    await act(async () => void fireEvent.click(deleteButton(photo)));
    expect(shell.commandsNamed("delete_attachment")).toEqual([{ id: "a1", projectId: "p1" }]);
    expect(rowTexts()).toEqual([
      "notes.txt24 B \u00b7 text/plain",
      "report.pdf512 B \u00b7 application/pdf",
    ]);
    expect(summary()).toBe("2 files \u00b7 536 B");
    expect(shell.commandsNamed("list_attachments")).toHaveLength(1);
  });

  it("keeps the row and resets its buttons when the delete fails", async () => {
    shell.answer("delete_attachment", () => {
      throw "could not delete";
    });
    await open();
    await choose("p1");
    const notes = rows()[1]!;
    await act(async () => void fireEvent.click(deleteButton(notes)));
    await act(async () => void fireEvent.click(deleteButton(notes)));
    expect(rows()).toHaveLength(3);
    expect(deleteButton(notes).getAttribute("title")).toBe("Delete attachment");
    expect((deleteButton(notes) as HTMLButtonElement).disabled).toBe(false);
    expect(within(notes).queryByRole("button", { name: "Cancel" })).toBeNull();
    expect(consoleError).toHaveBeenCalled();
  });
});
