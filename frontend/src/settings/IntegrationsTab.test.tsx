import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { IntegrationsTab } from "./IntegrationsTab";

let shell: CommandShell;
let consoleError: ReturnType<typeof vi.spyOn>;

const STORED = {
  atlassianEmail: "ana@works.example",
  atlassianJiraToken: "jira-secret",
  atlassianConfluenceToken: "wiki-secret",
};

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("get_info", () => ({ config: STORED }));
  shell.answer("save_atlassian_config", () => null);
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function open() {
  render(<IntegrationsTab />);
  await act(async () => {});
}

const email = () => screen.getByRole("textbox", { name: "Atlassian e-mail" }) as HTMLInputElement;
const jira = () => screen.getByLabelText("Jira API token") as HTMLInputElement;
const wiki = () => screen.getByLabelText("Confluence API token") as HTMLInputElement;
const saveButton = () => screen.getByRole("button", { name: /^Sav/ }) as HTMLButtonElement;
const type = (field: HTMLInputElement, value: string) =>
  act(async () => void fireEvent.change(field, { target: { value } }));
const save = () => act(async () => void fireEvent.click(saveButton()));

describe("integrations tab", () => {
  it("shows the stored e-mail in clear and both tokens masked, with Save disabled", async () => {
    await open();
    expect(email().value).toBe(STORED.atlassianEmail);
    expect(email().type).toBe("text");
    expect([jira().type, jira().value]).toEqual(["password", "jira-secret"]);
    expect([wiki().type, wiki().value]).toEqual(["password", "wiki-secret"]);
    expect(saveButton().disabled).toBe(true);
    expect(shell.commandsNamed("get_info")).toHaveLength(1);
  });

  it.each([
    ["no config", {}],
    ["a null config", { config: null }],
    ["null fields", { config: { atlassianEmail: null, atlassianJiraToken: null } }],
  ])("takes %s as empty fields that can still be saved", async (_, answer) => {
    shell.answer("get_info", () => answer);
    await open();
    expect([email().value, jira().value, wiki().value]).toEqual(["", "", ""]);
    await type(email(), "me@works.example");
    expect(saveButton().disabled).toBe(false);
  });

  it("saves the three texts unchanged, says Saved. and hides it on the next edit", async () => {
    await open();
    await type(email(), "  ana@works.example ");
    await type(wiki(), "");
    await save();
    expect(shell.commandsNamed("save_atlassian_config")).toEqual([
      { email: "  ana@works.example ", jiraToken: "jira-secret", confluenceToken: "" },
    ]);
    expect(screen.getByText("Saved.")).toBeTruthy();
    expect(saveButton().disabled).toBe(true);
    await type(jira(), "jira-secret2");
    expect(screen.queryByText("Saved.")).toBeNull();
    expect(saveButton().disabled).toBe(false);
  });

  it("stays dirty after restoring the loaded text", async () => {
    await open();
    await type(jira(), "x");
    await type(jira(), "jira-secret");
    expect(saveButton().disabled).toBe(false);
  });

  it("shows a failed save in an alert and keeps the edits and Save enabled", async () => {
    shell.answer("save_atlassian_config", () => {
      throw "Cannot write the settings file: disk full";
    });
    await open();
    await type(email(), "new@works.example");
    await save();
    expect(screen.getByRole("alert").textContent).toBe("Cannot write the settings file: disk full");
    expect(email().value).toBe("new@works.example");
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().textContent).toBe("Save");
  });

  it("reads Saving… and is disabled while the save runs", async () => {
    let finish: (() => void) | undefined;
    shell.answer("save_atlassian_config", () => new Promise<null>((r) => (finish = () => r(null))));
    await open();
    await type(email(), "new@works.example");
    await save();
    expect(saveButton().textContent).toBe("Saving…");
    expect(saveButton().disabled).toBe(true);
    await act(async () => finish!());
    expect(saveButton().textContent).toBe("Save");
  });

  it("after a failed load says so and never saves, even once the fields are filled", async () => {
    shell.answer("get_info", () => {
      throw "Cannot read the settings file";
    });
    await open();
    expect(consoleError).toHaveBeenCalled();
    expect([email().value, jira().value, wiki().value]).toEqual(["", "", ""]);
    expect(screen.getByRole("alert").textContent).toMatch(/could not be loaded/);
    await type(email(), "ana@works.example");
    expect(saveButton().disabled).toBe(true);
    await save();
    expect(shell.commandsNamed("save_atlassian_config")).toEqual([]);
    expect(screen.getByRole("alert").textContent).toMatch(/could not be loaded/);
  });

  it("keeps Save disabled until the stored values have arrived", async () => {
    let answer: (() => void) | undefined;
    shell.answer("get_info", () => new Promise((r) => (answer = () => r({ config: STORED }))));
    await open();
    await type(email(), "typed@works.example");
    expect(saveButton().disabled).toBe(true);
    await act(async () => answer!());
    expect(email().value).toBe(STORED.atlassianEmail);
  });
});
