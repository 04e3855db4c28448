// A stand-in core for the people screen: actors in memory with the core's own rules (names
// trimmed and required, the list by name then id, a null attribute object stored as {}).

import { installCommandShell, type CommandShell } from "../../frame/shared/testing/commandShell";

export interface WireActor {
  id: string;
  projectId: string;
  name: string;
  lastName: string;
  attributes: Record<string, unknown> | null;
  createdAt: string;
  updatedAt: string;
}

export function wireActor(id: string, fields: Partial<WireActor> = {}): WireActor {
  return {
    id,
    projectId: "p1",
    name: id,
    lastName: "",
    attributes: {},
    createdAt: "2025-03-01T09:00:00Z",
    updatedAt: "2025-03-01T09:00:00Z",
    ...fields,
  };
}

export interface FakeActors {
  shell: CommandShell;
  actors: WireActor[];
  /** Refusals by command name: the command throws this text instead of answering. */
  refuse: Record<string, string>;
  sent: (cmd: string) => Record<string, unknown>[];
}

let shell: CommandShell | undefined;

const byte = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function fakeActors(actors: WireActor[] = []): FakeActors {
  shell ??= installCommandShell();
  shell.calls.length = 0;
  const core: FakeActors = {
    shell,
    actors: actors.map((a) => structuredClone(a)),
    refuse: {},
    sent: (cmd) => shell!.commandsNamed(cmd),
  };
  let next = 1;
  const guard = (cmd: string) => {
    if (core.refuse[cmd]) throw core.refuse[cmd];
  };
  const find = (id: unknown) => {
    const actor = core.actors.find((a) => a.id === id);
    if (!actor) throw "not found";
    return actor;
  };
  // Answers travel as JSON, as from the real core: no shared objects between the two sides.
  const wire = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;
  shell.answer("list_actors", ({ projectId }) => {
    guard("list_actors");
    return wire(
      core.actors
        .filter((a) => a.projectId === projectId)
        .sort((a, b) => byte(a.name, b.name) || byte(a.id, b.id)),
    );
  });
  shell.answer("get_actor", ({ id }) => {
    guard("get_actor");
    return wire(find(id));
  });
  shell.answer("create_actor", ({ projectId, name, lastName }) => {
    guard("create_actor");
    const trimmed = String(name).trim();
    if (trimmed === "") throw "name cannot be empty";
    const actor = wireActor(`new${next++}`, {
      projectId: String(projectId),
      name: trimmed,
      lastName: String(lastName).trim(),
    });
    core.actors.push(actor);
    return wire(actor);
  });
  shell.answer("update_actor", ({ id, name, lastName, attributes }) => {
    guard("update_actor");
    const trimmed = String(name).trim();
    if (trimmed === "") throw "name cannot be empty";
    const actor = find(id);
    actor.name = trimmed;
    actor.lastName = String(lastName).trim();
    actor.attributes = wire((attributes as Record<string, unknown> | null) ?? {});
    return null;
  });
  shell.answer("delete_actor", ({ id }) => {
    guard("delete_actor");
    find(id);
    core.actors = core.actors.filter((a) => a.id !== id);
    return null;
  });
  return core;
}
