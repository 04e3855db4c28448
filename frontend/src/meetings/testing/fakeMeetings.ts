// A stand-in core for the meetings screen: notes in memory, newest day first as the core lists
// them, with its refusals of an empty title and of a day that is not one.

import { isValidDay } from "../../frame/dates";
import { installCommandShell, type CommandShell } from "../../frame/shared/testing/commandShell";

export interface WireNote {
  id: string;
  projectId: string;
  title: string;
  date: string;
  createdAt: string;
  updatedAt: string;
}

export function wireNote(id: string, day: string, fields: Partial<WireNote> = {}): WireNote {
  return {
    id,
    projectId: "p1",
    title: id,
    date: `${day}T00:00:00Z`,
    createdAt: "2025-03-01T09:00:00Z",
    updatedAt: "2025-03-01T09:00:00Z",
    ...fields,
  };
}

export interface FakeMeetings {
  notes: WireNote[];
  /** Commands that refuse with the given text instead of doing their work. */
  refuse: Record<string, string>;
  sent: (cmd: string) => Record<string, unknown>[];
}

let shell: CommandShell | undefined;

export function fakeMeetings(notes: WireNote[] = []): FakeMeetings {
  shell ??= installCommandShell();
  shell.calls.length = 0;
  const core: FakeMeetings = {
    notes: notes.map((n) => ({ ...n })),
    refuse: {},
    sent: (cmd) => shell!.commandsNamed(cmd),
  };
  let next = 1;
  const guard = (cmd: string) => {
    if (core.refuse[cmd] !== undefined) throw core.refuse[cmd];
  };
  const find = (id: unknown) => {
    const note = core.notes.find((n) => n.id === id);
    if (!note) throw "not found";
    return note;
  };
  const checked = (title: unknown, dateIso: unknown) => {
    if (!isValidDay(String(dateIso))) throw `invalid date "${String(dateIso)}"`;
    const trimmed = String(title).trim();
    if (trimmed === "") throw "title cannot be empty";
    return { title: trimmed, date: `${String(dateIso)}T00:00:00Z` };
  };
  shell.answer("list_meetings", ({ projectId }) => {
    guard("list_meetings");
    return core.notes
      .filter((n) => n.projectId === projectId)
      .sort((a, b) => (a.date === b.date ? (a.id < b.id ? -1 : 1) : a.date < b.date ? 1 : -1));
  });
  shell.answer("get_meeting", ({ id }) => find(id));
  shell.answer("create_meeting", ({ projectId, title, dateIso }) => {
    guard("create_meeting");
    const note = wireNote(`new${next++}`, "", {
      projectId: String(projectId),
      ...checked(title, dateIso),
    });
    core.notes.push(note);
    return note;
  });
  shell.answer("update_meeting", ({ id, title, dateIso }) => {
    guard("update_meeting");
    Object.assign(find(id), checked(title, dateIso));
    return null;
  });
  shell.answer("delete_meeting", ({ id }) => {
    guard("delete_meeting");
    find(id);
    core.notes = core.notes.filter((n) => n.id !== id);
    return null;
  });
  shell.answer("get_node_tree", () => []);
  shell.answer("get_node_definitions", () => []);
  return core;
}
