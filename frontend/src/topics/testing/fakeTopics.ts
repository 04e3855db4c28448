// A stand-in core for the topic screens: topics, threads and messages in memory, listed oldest
// first, with the core's refusals of an empty name.

import { installCommandShell, type CommandShell } from "../../frame/shared/testing/commandShell";

export interface WireTopic {
  id: string;
  projectId: string;
  name: string;
  description: string;
  descriptionNodes?: unknown;
  state: string;
  resolution: string;
  nodes?: unknown[];
  links?: unknown[];
  createdAt: string;
  updatedAt: string;
}

export interface WireThread {
  id: string;
  topicId: string;
  name: string;
  createdAt: string;
}

export interface WireMessage {
  id: string;
  threadId: string;
  body: string;
  author?: string;
  createdAt: string;
}

export function wireTopic(id: string, fields: Partial<WireTopic> = {}): WireTopic {
  return {
    id,
    projectId: "p1",
    name: id,
    description: "",
    state: "open",
    resolution: "",
    createdAt: "2025-03-01T09:00:00Z",
    updatedAt: "2025-03-01T09:00:00Z",
    ...fields,
  };
}

export function wireThread(id: string, topicId: string, name = id): WireThread {
  return { id, topicId, name, createdAt: "2025-03-01T10:00:00Z" };
}

/** A message whose body is an editor document of one paragraph. */
export function wireMessage(id: string, threadId: string, text: string, minute = 0): WireMessage {
  return {
    id,
    threadId,
    body: JSON.stringify({
      type: "doc",
      content: [{ type: "paragraph", content: [{ type: "text", text }] }],
    }),
    createdAt: `2025-03-01T11:${String(minute).padStart(2, "0")}:00Z`,
  };
}

export interface FakeTopics {
  topics: WireTopic[];
  threads: WireThread[];
  messages: WireMessage[];
  /** Commands that refuse with the given text instead of doing their work. */
  refuse: Record<string, string>;
  sent: (cmd: string) => Record<string, unknown>[];
}

let shell: CommandShell | undefined;

export function fakeTopics(
  topics: WireTopic[] = [],
  threads: WireThread[] = [],
  messages: WireMessage[] = [],
): FakeTopics {
  shell ??= installCommandShell();
  shell.calls.length = 0;
  const core: FakeTopics = {
    topics: topics.map((t) => ({ ...t })),
    threads: threads.map((t) => ({ ...t })),
    messages: messages.map((m) => ({ ...m })),
    refuse: {},
    sent: (cmd) => shell!.commandsNamed(cmd),
  };
  let next = 1;
  let clock = 0;
  const stamp = () => `2025-03-02T12:00:${String(clock++ % 60).padStart(2, "0")}Z`;
  const guard = (cmd: string) => {
    if (core.refuse[cmd] !== undefined) throw core.refuse[cmd];
  };
  const topic = (id: unknown) => {
    const found = core.topics.find((t) => t.id === id);
    if (!found) throw "not found";
    return found;
  };
  const light = ({ nodes: _n, links: _l, ...rest }: WireTopic) => rest;
  const answer = (cmd: string, handler: (args: Record<string, unknown>) => unknown) =>
    shell!.answer(cmd, (args) => {
      guard(cmd);
      return handler(args);
    });
  const named = (name: unknown, message = "topic name cannot be empty") => {
    const trimmed = String(name).trim();
    if (trimmed === "") throw message;
    return trimmed;
  };

  answer("list_topics", ({ projectId }) =>
    core.topics.filter((t) => t.projectId === projectId).map(light),
  );
  answer("get_topic", ({ id }) => topic(id));
  answer("create_topic", ({ projectId, name, description }) => {
    const made = wireTopic(`topic${next++}`, {
      projectId: String(projectId),
      name: named(name),
      description: String(description).trim(),
    });
    core.topics.push(made);
    return made;
  });
  answer("update_topic", ({ id, name, description }) => {
    const trimmed = named(name);
    const found = topic(id);
    Object.assign(found, { name: trimmed, description: String(description).trim() });
    found.updatedAt = stamp();
    return found;
  });
  answer("delete_topic", ({ id }) => {
    topic(id);
    core.topics = core.topics.filter((t) => t.id !== id);
    return null;
  });
  answer("close_topic", ({ id, resolution }) => {
    Object.assign(topic(id), { state: "closed", resolution: String(resolution) });
    return null;
  });
  answer("reopen_topic", ({ id }) => {
    topic(id).state = "open";
    return null;
  });
  answer("set_topic_resolution", ({ id, resolution }) => {
    topic(id).resolution = String(resolution);
    return null;
  });
  answer("save_topic_description_nodes", ({ topicId, nodesJson }) => {
    const found = topic(topicId);
    found.descriptionNodes = JSON.parse(String(nodesJson) || "[]");
    found.updatedAt = stamp();
    return null;
  });
  answer("list_threads", ({ topicId }) => {
    topic(topicId);
    return core.threads.filter((t) => t.topicId === topicId);
  });
  answer("create_thread", ({ topicId, name }) => {
    topic(topicId);
    const made = wireThread(`thread${next++}`, String(topicId), String(name));
    core.threads.push(made);
    return made;
  });
  answer("rename_thread", ({ id, name }) => {
    const trimmed = named(name, "name cannot be empty");
    const found = core.threads.find((t) => t.id === id);
    if (!found) throw "not found";
    found.name = trimmed;
    return null;
  });
  answer("delete_thread", ({ id }) => {
    if (!core.threads.some((t) => t.id === id)) throw "not found";
    core.threads = core.threads.filter((t) => t.id !== id);
    return null;
  });
  answer("list_messages", ({ threadId }) => {
    if (!core.threads.some((t) => t.id === threadId))
      throw `thread "${String(threadId)}" not found in any project`;
    return core.messages.filter((m) => m.threadId === threadId);
  });
  answer("add_message", ({ threadId, body, author }) => {
    const made: WireMessage = {
      id: `message${next++}`,
      threadId: String(threadId),
      body: String(body),
      createdAt: stamp(),
    };
    if (author !== "") made.author = String(author);
    core.messages.push(made);
    return made;
  });
  answer("delete_message", ({ id }) => {
    if (!core.messages.some((m) => m.id === id)) throw "not found";
    core.messages = core.messages.filter((m) => m.id !== id);
    return null;
  });
  answer("get_node_tree", () => []);
  answer("get_node_definitions", () => []);
  return core;
}
