// A stand-in for the core behind the fake shell: a few records in memory,
// answers that can be held back or refused per command.

import { installFakeShell, type FakeShell } from "../../frame/bridge/testing/fakeShell";

export interface WireTask {
  id: string;
  projectId: string;
  title: string;
  priority: string;
  position: number;
  createdAt: string;
  updatedAt: string;
  startedAt?: string;
  doneAt?: string;
  statusId?: string;
  deadlineId?: string;
  groupId?: string;
  attributes?: Record<string, unknown>;
  dependsOn?: string[];
  checklist?: { id: string; text: string; done: boolean }[];
}

export function wireTask(id: string, fields: Partial<WireTask> = {}): WireTask {
  return {
    id,
    projectId: "",
    title: id,
    priority: "none",
    position: 0,
    createdAt: "2024-05-01T09:00:00Z",
    updatedAt: "2024-05-01T09:00:00Z",
    ...fields,
  };
}

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeCore {
  shell: FakeShell;
  tasks: WireTask[];
  records: Record<string, unknown[]>;
  /** Commands sent, in order, by name. */
  sent: () => string[];
  /** Makes the next calls of `cmd` fail with `text`. */
  refuse: (cmd: string, text: string) => void;
  /** Holds every answer of `cmd` until the returned function is called. */
  hold: (cmd: string) => () => void;
  on: (cmd: string, handler: Handler) => void;
}

export function installFakeCore(initial: WireTask[] = []): FakeCore {
  const core = {
    shell: undefined as unknown as FakeShell,
    sent: () => [] as string[],
    tasks: initial.map((t) => ({ ...t })),
    records: {
      list_statuses: [],
      list_all_deadlines: [],
      list_projects: [],
      list_all_task_groups: [],
    },
    refuse: (cmd: string, text: string) => refusals.set(cmd, text),
    hold: (cmd: string) => {
      const gate: { open: boolean; waiting: (() => void)[] } = { open: false, waiting: [] };
      gates.set(cmd, gate);
      return () => {
        gate.open = true;
        gates.delete(cmd);
        for (const release of gate.waiting.splice(0)) release();
      };
    },
    on: (cmd: string, handler: Handler) => handlers.set(cmd, handler),
  } as FakeCore;
  const refusals = new Map<string, string>();
  const gates = new Map<string, { open: boolean; waiting: (() => void)[] }>();
  const handlers = new Map<string, Handler>();
  let nextId = 1;

  const find = (id: unknown) => {
    const task = core.tasks.find((t) => t.id === id);
    if (!task) throw "not found";
    return task;
  };

  const builtins: Record<string, Handler> = {
    list_tasks: () => core.tasks.map((t) => ({ ...t })),
    create_task: (args) => {
      const title = String(args.title).trim();
      if (title === "") throw "title cannot be empty";
      const task = wireTask(`new-${nextId++}`, { projectId: String(args.projectId), title });
      core.tasks.push(task);
      return { ...task };
    },
    delete_task: (args) => {
      find(args.id);
      core.tasks = core.tasks.filter((t) => t.id !== args.id);
      return null;
    },
    move_task: (args) => {
      const task = find(args.id);
      const rest = core.tasks.filter((t) => t !== task);
      const at = args.afterId
        ? rest.findIndex((t) => t.id === args.afterId) + 1
        : rest.findIndex((t) => t.id === args.beforeId);
      rest.splice(at, 0, task);
      core.tasks = rest;
      return null;
    },
    set_task_builtin_status: (args) => {
      const task = find(args.id);
      delete task.statusId;
      if (args.status === "todo") {
        delete task.startedAt;
        delete task.doneAt;
      } else if (args.status === "doing") {
        task.startedAt ??= "2024-05-02T09:00:00Z";
        delete task.doneAt;
      } else {
        task.startedAt ??= "2024-05-02T09:00:00Z";
        task.doneAt ??= "2024-05-02T09:00:00Z";
      }
      return null;
    },
    set_checklist_item_done: (args) => {
      const item = find(args.taskId).checklist?.find((i) => i.id === args.itemId);
      if (!item) throw "not found";
      item.done = args.done === true;
      return null;
    },
    add_checklist_item: (args) => {
      const task = find(args.taskId);
      const item = { id: `item-${nextId++}`, text: String(args.text), done: false };
      task.checklist = [...(task.checklist ?? []), item];
      return { ...item };
    },
    rename_checklist_item: (args) => {
      const item = find(args.taskId).checklist?.find((i) => i.id === args.itemId);
      if (!item) throw "not found";
      item.text = String(args.text);
      return null;
    },
    delete_checklist_item: (args) => {
      const task = find(args.taskId);
      task.checklist = (task.checklist ?? []).filter((i) => i.id !== args.itemId);
      return null;
    },
    move_checklist_item: (args) => {
      const task = find(args.taskId);
      const items = task.checklist ?? [];
      const item = items.find((i) => i.id === args.itemId);
      if (!item) throw "not found";
      const rest = items.filter((i) => i !== item);
      rest.splice(Math.min(rest.length, Number(args.toIndex)), 0, item);
      task.checklist = rest;
      return null;
    },
    update_task_title: (args) => {
      find(args.id).title = String(args.title);
      return null;
    },
  };

  const shell = installFakeShell((cmd, args) => {
    const refusal = refusals.get(cmd);
    const run = () => {
      if (refusal !== undefined) throw refusal;
      const handler = handlers.get(cmd) ?? builtins[cmd];
      if (handler) return handler(args);
      if (cmd in core.records) return core.records[cmd];
      return null;
    };
    const gate = gates.get(cmd);
    if (!gate) return run();
    return new Promise((resolve, reject) => {
      gate.waiting.push(() => {
        try {
          resolve(run());
        } catch (error) {
          reject(error);
        }
      });
    });
  });

  core.shell = shell;
  core.sent = () => shell.calls.map((c) => c.cmd);
  return core;
}
