import type { ReactNode } from "react";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryKeys } from "../frame/bridge";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { SettingsScreen } from "./SettingsScreen";

let shell: CommandShell;
let client: QueryClient;

const INFO = {
  config: {
    jsonDataDir: "",
    attachmentsDir: "",
    backupsDir: "",
    atlassianEmail: " me@work.example ",
    atlassianJiraToken: "jira-secret",
    atlassianConfluenceToken: "confluence-secret",
    overviewFilters: { projectFilter: "", resourceType: "", priorityFilter: "" },
    reminderPanelProject: "",
    dueWindows: { reminderDays: 3, deadlineDays: 10 },
    dataVersion: 13,
    theme: "default",
  },
  defaultJsonDir: "/home/me/.config/brindlecastward",
  configPath: "/home/me/.config/brindlecastward/settings.json",
  currentDataDir: "/home/me/.config/brindlecastward",
};

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("get_info", () => INFO);
  shell.answer("get_due_windows", () => ({ reminderDays: 3, deadlineDays: 10 }));
  shell.answer("shell:window|set_background_color", () => null);
  shell.answer("shell:webview|set_background_color", () => null);
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("data-theme");
});

function wrap(children: ReactNode) {
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

async function open(tab?: string) {
  render(wrap(<SettingsScreen />));
  if (tab) fireEvent.click(screen.getByRole("button", { name: tab }));
  await act(async () => {});
}

async function settle() {
  await act(async () => {});
}

const section = (name: string) => screen.getByRole("region", { name });

describe("settings frame", () => {
  it("lists the six tabs in order and opens on Configuration", async () => {
    await open();
    const tabs = within(screen.getByRole("navigation", { name: "Settings" })).getAllByRole(
      "button",
    );
    expect(tabs.map((tab) => tab.textContent)).toEqual([
      "Configuration",
      "Appearance",
      "Integrations",
      "Files",
      "Data",
      "Backups",
    ]);
    expect(tabs[0].getAttribute("aria-current")).toBe("page");
  });

  it("hosts the Files tab, which browses one project's files", async () => {
    shell.answer("list_projects", () => []);
    await open("Files");
    expect(within(screen.getByTestId("files-tab")).getByText("Browse files")).toBeTruthy();
  });
});

describe("data folder", () => {
  it("shows the default folder when the settings hold none, and where the settings live", async () => {
    await open();
    expect(screen.getByTestId("data-folder").textContent).toBe("/home/me/.config/brindlecastward");
    expect(screen.getByText("/home/me/.config/brindlecastward/settings.json")).toBeTruthy();
  });

  it("keeps everything when the picker is cancelled", async () => {
    shell.answer("pick_folder", () => "");
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Change" }));
    await settle();
    expect(screen.getByTestId("data-folder").textContent).toBe("/home/me/.config/brindlecastward");
    expect(within(section("Storage")).getByRole("button", { name: "Save" })).toHaveProperty(
      "disabled",
      true,
    );
    expect(screen.queryByText("Restart required to apply changes.")).toBeNull();
  });

  it("saves a picked folder and says a restart is needed", async () => {
    shell.answer("pick_folder", () => "/data/work");
    shell.answer("save_config", () => null);
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Change" }));
    await settle();
    expect(screen.getByText("Restart required to apply changes.")).toBeTruthy();
    fireEvent.click(within(section("Storage")).getByRole("button", { name: "Save" }));
    await settle();
    expect(shell.commandsNamed("save_config")).toEqual([{ jsonDataDir: "/data/work" }]);
    expect(screen.getByText("Saved. Restart the app to use the new data folder.")).toBeTruthy();
    expect(within(section("Storage")).getByRole("button", { name: "Save" })).toHaveProperty(
      "disabled",
      true,
    );
  });

  it("keeps the folder marked as changed when saving fails", async () => {
    shell.answer("pick_folder", () => "/data/work");
    shell.answer("save_config", () => {
      throw "settings: cannot write /x: permission denied";
    });
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Change" }));
    await settle();
    fireEvent.click(within(section("Storage")).getByRole("button", { name: "Save" }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(
      "settings: cannot write /x: permission denied",
    );
    expect(within(section("Storage")).getByRole("button", { name: "Save" })).toHaveProperty(
      "disabled",
      false,
    );
  });

  it("opens the shown folder", async () => {
    shell.answer("reveal_folder", () => null);
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(shell.commandsNamed("reveal_folder")).toEqual([
      { path: "/home/me/.config/brindlecastward" },
    ]);
  });
});

describe("due windows", () => {
  const input = (name: string) =>
    within(section("Due windows")).getByRole("spinbutton", { name }) as HTMLInputElement;
  const save = () =>
    within(section("Due windows")).getByRole("button", { name: "Save" }) as HTMLButtonElement;
  const loaded = () => waitFor(() => expect(input("Reminders").disabled).toBe(false));

  it("shows 7 and 7, disabled, until the saved windows arrive", async () => {
    shell.answer("get_due_windows", () => new Promise(() => {}));
    await open();
    expect([input("Reminders").value, input("Deadlines").value]).toEqual(["7", "7"]);
    expect(input("Reminders").disabled).toBe(true);
  });

  // The larger of 1 and the number entered, whole days; the input offers 1 to 365 but takes more.
  it.each([
    ["30", 30],
    ["1", 1],
    ["365", 365],
    ["366", 366],
    ["99999", 99999],
    ["0", 1],
    ["-5", 1],
    ["", 1],
    ["4.7", 4],
    ["1e3", 1000],
  ])("saves %j as %d and shows it once the field is left", async (typed, kept) => {
    shell.answer("save_due_windows", () => null);
    await open();
    await loaded();
    fireEvent.change(input("Reminders"), { target: { value: typed } });
    expect(save().disabled).toBe(false);
    fireEvent.blur(input("Reminders"));
    expect(input("Reminders").value).toBe(String(kept));
    fireEvent.click(save());
    await settle();
    expect(shell.commandsNamed("save_due_windows")).toEqual([
      { reminderDays: kept, deadlineDays: 10 },
    ]);
  });

  it("lets a field stay empty while it is edited, so that what is typed is what it holds", async () => {
    const user = userEvent.setup();
    shell.answer("save_due_windows", () => null);
    await open();
    await loaded();
    await user.clear(input("Reminders"));
    expect(input("Reminders").value).toBe("");
    await user.type(input("Reminders"), "7");
    expect(input("Reminders").value).toBe("7");
    await user.clear(input("Deadlines"));
    await user.type(input("Deadlines"), "21");
    expect(input("Deadlines").value).toBe("21");
    await user.click(save());
    expect(shell.commandsNamed("save_due_windows")).toEqual([
      { reminderDays: 7, deadlineDays: 21 },
    ]);
  });

  it("writes saved windows into the shared cache and says so", async () => {
    shell.answer("save_due_windows", () => null);
    await open();
    await loaded();
    expect(save().disabled).toBe(true);
    fireEvent.change(input("Deadlines"), { target: { value: "21" } });
    fireEvent.click(save());
    await settle();
    expect(client.getQueryData(queryKeys.dueWindows())).toEqual({
      reminderDays: 3,
      deadlineDays: 21,
    });
    expect(within(section("Due windows")).getByText("Saved.")).toBeTruthy();
    expect(save().disabled).toBe(true);
    fireEvent.change(input("Deadlines"), { target: { value: "22" } });
    expect(within(section("Due windows")).queryByText("Saved.")).toBeNull();
  });

  it("keeps the pending values when saving fails", async () => {
    shell.answer("save_due_windows", () => {
      throw "settings: windows must be at least one day";
    });
    await open();
    await loaded();
    fireEvent.change(input("Reminders"), { target: { value: "5" } });
    fireEvent.click(save());
    await settle();
    expect(within(section("Due windows")).getByRole("alert").textContent).toBe(
      "settings: windows must be at least one day",
    );
    expect(input("Reminders").value).toBe("5");
    expect(save().disabled).toBe(false);
  });

  it("says when the saved windows cannot be read", async () => {
    shell.answer("get_due_windows", () => {
      throw "settings: unreadable";
    });
    await open();
    const failure = await within(section("Due windows")).findByRole("alert");
    expect(within(failure).getByText("Could not read the saved windows.")).toBeTruthy();
    expect(within(failure).getByText("settings: unreadable")).toBeTruthy();
    expect(within(failure).getByRole("button", { name: "Try again" })).toBeTruthy();
  });
});

describe("appearance", () => {
  const radio = (name: string) => screen.getByRole("radio", { name }) as HTMLInputElement;

  it("previews each theme in its own colours, whatever theme the page carries", async () => {
    await open("Appearance");
    const bands = (name: string) =>
      [...document.querySelectorAll(`[data-preview="${name}"] > div`)].map(
        (band) => (band as HTMLElement).style.background,
      );
    expect(bands("neon")).toEqual(["rgb(11, 8, 32)", "rgb(21, 15, 49)", "rgb(34, 228, 255)"]);
    expect(bands("paper")[0]).toBe("rgb(247, 246, 243)");
  });

  it("starts from the theme the page carries", async () => {
    document.documentElement.setAttribute("data-theme", "paper");
    await open("Appearance");
    expect(radio("Paper").checked).toBe(true);
  });

  it("applies a chosen theme at once and saves it", async () => {
    shell.answer("set_theme", () => null);
    await open("Appearance");
    expect(radio("Default").checked).toBe(true);
    fireEvent.click(radio("Neon"));
    expect(document.documentElement.getAttribute("data-theme")).toBe("neon");
    await settle();
    expect(shell.commandsNamed("set_theme")).toEqual([{ name: "neon" }]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("returns to the last saved theme when saving fails", async () => {
    shell.answer("set_theme", ({ name }) => {
      if (name === "paper") throw "settings: cannot save";
      return null;
    });
    await open("Appearance");
    fireEvent.click(radio("Neon"));
    await settle();
    fireEvent.click(radio("Paper"));
    await settle();
    expect(document.documentElement.getAttribute("data-theme")).toBe("neon");
    expect(radio("Neon").checked).toBe(true);
    expect(screen.getByRole("alert").textContent).toBe("settings: cannot save");
  });

  it("ignores the failure of a choice that a later one has overtaken", async () => {
    let failFirst: (reason: string) => void = () => {};
    shell.answer("set_theme", ({ name }) =>
      name === "neon" ? new Promise((_resolve, reject) => (failFirst = reject)) : null,
    );
    await open("Appearance");
    fireEvent.click(radio("Neon"));
    fireEvent.click(radio("Paper"));
    await settle();
    await act(async () => failFirst("settings: too slow"));
    expect(document.documentElement.getAttribute("data-theme")).toBe("paper");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("integrations", () => {
  it("shows the e-mail in clear and both tokens only masked", async () => {
    await open("Integrations");
    expect(
      (screen.getByRole("textbox", { name: "Atlassian e-mail" }) as HTMLInputElement).value,
    ).toBe(" me@work.example ");
    for (const label of ["Jira API token", "Confluence API token"]) {
      const field = screen.getByLabelText(label) as HTMLInputElement;
      expect(field.type).toBe("password");
      expect(field.placeholder).toBe(label);
    }
    expect((screen.getByLabelText("Jira API token") as HTMLInputElement).value).toBe("jira-secret");
    expect(screen.queryByText("jira-secret")).toBeNull();
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", true);
  });

  it("saves the three texts unchanged, and keeps the edits when that fails", async () => {
    let fail = true;
    shell.answer("save_atlassian_config", () => {
      if (fail) throw "settings: cannot write";
      return null;
    });
    await open("Integrations");
    fireEvent.change(screen.getByLabelText("Jira API token"), { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("settings: cannot write");
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", false);

    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await settle();
    expect(shell.commandsNamed("save_atlassian_config").at(-1)).toEqual({
      email: " me@work.example ",
      jiraToken: "",
      confluenceToken: "confluence-secret",
    });
    expect(screen.getByText("Saved.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", true);
  });
});
