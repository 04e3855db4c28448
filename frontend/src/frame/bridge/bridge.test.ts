import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "./testing/fakeShell";

// The runtime kind is decided once per page, so every test loads the bridge afresh.
async function loadBridge() {
  vi.resetModules();
  return import("./index");
}

const NO_BACKEND = "no backend (the app is not running in its shell)";

let fake: FakeShell | undefined;
afterEach(() => {
  fake?.remove();
  fake = undefined;
});

describe("command wrappers", () => {
  it("hand back the raw answer and the core error text unchanged", async () => {
    fake = installFakeShell((cmd) => {
      if (cmd === "delete_task") throw "task not found";
      return { raw: cmd };
    });
    const { backendCommands } = await loadBridge();
    await expect(backendCommands.listTasks()).resolves.toEqual({ raw: "list_tasks" });
    await expect(backendCommands.deleteTask("t1")).rejects.toBe("task not found");
  });
});

describe("services outside the shell", () => {
  it("refuse every operation asynchronously with one error per service and send nothing", async () => {
    const bridge = await loadBridge();
    const spy = vi.fn();
    // A shell that appears after the first look changes nothing: the kind was decided.
    expect(bridge.runtimeKind()).toBe("none");
    window.__ordelin = { invoke: spy } as never;
    expect(bridge.runtimeKind()).toBe("none");
    const names = new Set<string>();
    for (const service of Object.values(bridge.SERVICES)) {
      const operations = Object.values(service) as ((...args: unknown[]) => Promise<unknown>)[];
      let first: unknown;
      for (const operation of operations) {
        let result: Promise<unknown> | undefined;
        expect(() => (result = operation("a", "b"))).not.toThrow();
        const reason = await result!.then(
          () => "resolved",
          (error: unknown) => error,
        );
        expect(reason).toBeInstanceOf(Error);
        first ??= reason;
        expect(reason).toBe(first);
      }
      const message = (first as Error).message;
      expect(message.endsWith(`: ${NO_BACKEND}`)).toBe(true);
      names.add(message.slice(0, -NO_BACKEND.length - 2));
    }
    delete window.__ordelin;
    expect(spy).not.toHaveBeenCalled();
    expect([...names]).toEqual([
      "Projects",
      "Nodes",
      "Wiki",
      "Meetings",
      "Actors",
      "Tasks",
      "Task groups",
      "Statuses",
      "Deadlines",
      "Reminders",
      "Standups",
      "Topics",
      "Threads",
      "Files",
      "Attachments",
      "Atlassian",
      "Backups",
      "Data steps",
      "Settings",
    ]);
    await expect(bridge.taskGroupsService.listAllTaskGroups()).rejects.toThrow(
      `Task groups: ${NO_BACKEND}`,
    );
  });

  it("leave the runtime operations inert", async () => {
    const bridge = await loadBridge();
    const handler = vi.fn();
    expect(bridge.openUrl("https://example.org")).toBeUndefined();
    expect(bridge.setWindowBackground(1, 2, 3)).toBeUndefined();
    const unsubscribe = bridge.onBackendEvent("migration:done", handler);
    expect(() => unsubscribe()).not.toThrow();
    bridge.deliverBackendEvent("migration:done", 13);
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("services in the shell", () => {
  const task = {
    id: "t1",
    projectId: "p",
    title: "Write",
    priority: "none",
    position: 1,
    extra: true,
  };
  const answers: Record<string, unknown> = {
    list_tasks: [task, { ...task, id: "t2" }],
    create_task: task,
    get_standup_day: null,
    pick_and_set_project_image: null,
    pick_and_upload_attachment: null,
    delete_task: null,
    set_task_project: "known",
    find_wiki_backlinks: [{ kind: "home", project: { id: "p", name: "P" } }],
    get_due_windows: { reminderDays: 3, deadlineDays: 7 },
    rename_project: "dropped",
  };
  beforeEach(() => {
    fake = installFakeShell((cmd) => answers[cmd] ?? null);
  });

  it("build models, lists, null or nothing from the answers", async () => {
    const bridge = await loadBridge();
    const list = await bridge.tasksService.listTasks();
    expect(list.map((t) => t.constructor)).toEqual([bridge.Task, bridge.Task]);
    expect(list[1]!.id).toBe("t2");
    expect("extra" in list[0]!).toBe(false);
    expect(await bridge.tasksService.createTask("p", "Write", false)).toBeInstanceOf(bridge.Task);
    expect(await bridge.standupsService.getStandupDay("p", "2024-05-01")).toBeNull();
    expect(await bridge.projectsService.pickAndSetProjectImage("p")).toBeNull();
    expect(await bridge.attachmentsService.pickAndUploadAttachment("p")).toBeNull();
    expect(await bridge.projectsService.renameProject("p", "New")).toBeUndefined();
    expect(await bridge.tasksService.setTaskProject("t1", "p")).toBe("known");
    expect(await bridge.wikiService.findWikiBacklinks("w")).toEqual(answers.find_wiki_backlinks);
    expect(await bridge.settingsService.getDueWindows()).toEqual({
      reminderDays: 3,
      deadlineDays: 7,
    });
  });

  it("read a list answered as null as an empty list", async () => {
    fake!.remove();
    fake = installFakeShell(() => null);
    const bridge = await loadBridge();
    const lists = await Promise.all([
      bridge.tasksService.listTasks(),
      bridge.statusesService.listStatuses(),
      bridge.taskGroupsService.listTaskGroups("p"),
      bridge.taskGroupsService.listAllTaskGroups(),
      bridge.projectsService.listProjects(),
    ]);
    expect(lists).toEqual([[], [], [], [], []]);
  });

  it("reject with the core text when a command fails", async () => {
    fake!.remove();
    fake = installFakeShell(() => {
      throw "title cannot be empty";
    });
    const bridge = await loadBridge();
    await expect(bridge.wikiService.renameWikiPage("w", " ")).rejects.toBe("title cannot be empty");
  });
});

describe("runtime bridge in the shell", () => {
  it("opens links through open_url and swallows a refusal", async () => {
    fake = installFakeShell(() => {
      throw "scheme not allowed";
    });
    const bridge = await loadBridge();
    expect(() => bridge.openUrl("file:///etc/passwd")).not.toThrow();
    await Promise.resolve();
    expect(fake.calls).toEqual([{ cmd: "open_url", args: { url: "file:///etc/passwd" } }]);
  });

  it("paints the window, then the web view, at full opacity", async () => {
    fake = installFakeShell();
    const bridge = await loadBridge();
    bridge.setWindowBackground(19, 19, 21);
    await vi.waitFor(() => expect(fake!.calls).toHaveLength(2));
    expect(fake.calls).toEqual([
      { cmd: "shell:window|set_background_color", args: { color: [19, 19, 21, 255] } },
      { cmd: "shell:webview|set_background_color", args: { color: [19, 19, 21, 255] } },
    ]);
  });

  it("skips the web view when painting the window fails", async () => {
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    fake = installFakeShell((cmd) => {
      if (cmd === "shell:window|set_background_color") throw "refused";
      return null;
    });
    const bridge = await loadBridge();
    bridge.setWindowBackground(11, 8, 32);
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("unhandledRejection", unhandled);
    expect(fake.calls.map((c) => c.cmd)).toEqual(["shell:window|set_background_color"]);
    expect(unhandled).not.toHaveBeenCalled();
  });

  it("passes framework events to the handler and stops listening on unsubscribe", async () => {
    fake = installFakeShell();
    const bridge = await loadBridge();
    const handler = vi.fn();
    const unsubscribe = bridge.onBackendEvent("thing", handler);
    await Promise.resolve();
    fake.listens[0]!.deliver({ n: 1 });
    expect(handler).toHaveBeenCalledWith({ n: 1 });
    unsubscribe();
    expect(fake.listens[0]!.stopped).toBe(false); // deferred to a microtask
    await Promise.resolve();
    expect(fake.listens[0]!.stopped).toBe(true);
    fake.listens[0]!.deliver({ n: 2 });
    bridge.deliverBackendEvent("thing", { n: 3 });
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it("never calls a handler unsubscribed before listen answered, and stops that listener later", async () => {
    fake = installFakeShell();
    const gate = fake.holdListens();
    const bridge = await loadBridge();
    const handler = vi.fn();
    const unsubscribe = bridge.onBackendEvent("thing", handler);
    unsubscribe();
    fake.listens[0]!.deliver("early");
    gate.release();
    await vi.waitFor(() => expect(fake!.listens[0]!.stopped).toBe(true));
    expect(handler).not.toHaveBeenCalled();
  });

  it("keeps a handler reachable and removable when the framework cannot listen", async () => {
    fake = installFakeShell();
    window.__ordelin = {
      ...fake.shell,
      listen: () => {
        throw new Error("no events");
      },
    };
    const bridge = await loadBridge();
    const handler = vi.fn();
    const unsubscribe = bridge.onBackendEvent("thing", handler);
    bridge.deliverBackendEvent("thing", 1);
    unsubscribe();
    bridge.deliverBackendEvent("thing", 2);
    expect(handler.mock.calls).toEqual([[1]]);
  });

  it("delivers locally to the handlers registered at the start of delivery, in order", async () => {
    fake = installFakeShell();
    const bridge = await loadBridge();
    const seen: string[] = [];
    const late = vi.fn();
    bridge.deliverBackendEvent("x", "dropped"); // nobody listens yet: nothing is kept
    let unsubscribeSecond = () => {};
    bridge.onBackendEvent("x", (p) => {
      seen.push(`first ${String(p)}`);
      unsubscribeSecond();
      bridge.onBackendEvent("x", late);
    });
    unsubscribeSecond = bridge.onBackendEvent("x", (p) => seen.push(`second ${String(p)}`));
    bridge.deliverBackendEvent("x", "one");
    expect(seen).toEqual(["first one", "second one"]);
    expect(late).not.toHaveBeenCalled();
  });
});

describe("migration channel", () => {
  it("re-delivers each message by name, with null for a message without payload", async () => {
    fake = installFakeShell((cmd, args) => {
      if (cmd !== "run_migration") return null;
      const channel = args.onEvent as { onmessage: (m: unknown) => void };
      channel.onmessage({ name: "migration:start" });
      channel.onmessage({
        name: "migration:progress",
        payload: { stepIndex: 1, stepCount: 2, version: 12, description: "d" },
      });
      channel.onmessage({ name: "migration:done", payload: 13 });
      return null;
    });
    const bridge = await loadBridge();
    const heard: [string, unknown][] = [];
    for (const name of ["migration:start", "migration:progress", "migration:done"]) {
      bridge.onBackendEvent(name, (payload) => heard.push([name, payload]));
    }
    await expect(bridge.dataStepsService.runMigration()).resolves.toBeUndefined();
    expect(fake.calls.find((c) => c.cmd === "run_migration")!.args.onEvent).toBe(fake.channels[0]);
    expect(JSON.stringify(fake.calls.find((c) => c.cmd === "run_migration")!.args)).toBe(
      '{"onEvent":"__CHANNEL__:1"}',
    );
    expect(heard).toEqual([
      ["migration:start", null],
      ["migration:progress", { stepIndex: 1, stepCount: 2, version: 12, description: "d" }],
      ["migration:done", 13],
    ]);
  });

  it("rejects with the core text when the run fails", async () => {
    fake = installFakeShell((cmd) => {
      if (cmd === "run_migration")
        throw "migration failed (a) and rollback failed (b) — backup preserved at c";
      return null;
    });
    const bridge = await loadBridge();
    await expect(bridge.dataStepsService.runMigration()).rejects.toBe(
      "migration failed (a) and rollback failed (b) — backup preserved at c",
    );
  });
});
