// A stand-in for the core's node commands behind the fake shell: flat node lists per context,
// nested by parent and ordered by position as the core answers them, with answers that can be
// held back or refused per command. Other commands answer from `records` (empty lists by default).

import { installFakeShell, type FakeShell } from "../../frame/bridge/testing/fakeShell";

export interface WireNode {
  id: string;
  type: string;
  parentId?: string;
  contextId: string;
  contextType: string;
  content: Record<string, unknown> | null;
  position: number;
  createdAt: string;
  updatedAt: string;
}

const CONTEXTS = ["wiki", "standup", "meeting", "task", "project"];

/** The node-type table as the core answers it (the block pairs and the simple types). */
export const wireDefinitions = [
  ...CONTEXTS.flatMap((context) => [
    {
      type: `urn:qd:node:${context}-block`,
      label: `${context[0].toUpperCase()}${context.slice(1)} Block`,
      icon: "layout",
      contextTypes: [context],
      allowedChildren: [`urn:qd:node:${context}-content-group`],
      defaultContent: {},
    },
    {
      type: `urn:qd:node:${context}-content-group`,
      label: "Content Group",
      icon: "align-left",
      contextTypes: null,
      allowedChildren: [],
      defaultContent: { nodes: [] },
    },
  ]),
  ...["text", "heading", "checklist", "radiobutton"].map((name) => ({
    type: `urn:qd:node:${name}`,
    label: name,
    icon: "type",
    contextTypes: null,
    allowedChildren: [],
    defaultContent: {},
  })),
];

/** A block with its content group holding `nodes` (or the given content). */
export function wireBlock(
  contextType: string,
  contextId: string,
  id: string,
  position: number,
  content: Record<string, unknown> | null = { nodes: [] },
): WireNode[] {
  const at = "2025-01-01T00:00:00Z";
  return [
    {
      id,
      type: `urn:qd:node:${contextType}-block`,
      contextId,
      contextType,
      content: {},
      position,
      createdAt: at,
      updatedAt: at,
    },
    {
      id: `${id}-g`,
      type: `urn:qd:node:${contextType}-content-group`,
      parentId: id,
      contextId,
      contextType,
      content,
      position: 0,
      createdAt: at,
      updatedAt: at,
    },
  ];
}

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeNodeCore {
  shell: FakeShell;
  /** Every stored node of every context, in stored order. */
  nodes: WireNode[];
  records: Record<string, unknown>;
  /** Commands sent, in order, with their arguments. */
  calls: () => { cmd: string; args: Record<string, unknown> }[];
  sent: (cmd: string) => Record<string, unknown>[];
  refuse: (cmd: string, text: string) => void;
  /** Lets `cmd` through again after a refusal. */
  accept: (cmd: string) => void;
  /** Holds every answer of `cmd` until the returned function is called. */
  hold: (cmd: string) => () => void;
  on: (cmd: string, handler: Handler) => void;
}

// The stored nodes as get_node_tree answers them: children under their parents, by position.
export function nest(list: WireNode[]): unknown[] {
  const byParent = new Map<string, WireNode[]>();
  for (const node of list) {
    const key = node.parentId ?? "";
    byParent.set(key, [...(byParent.get(key) ?? []), node]);
  }
  const build = (parent: string): unknown[] =>
    [...(byParent.get(parent) ?? [])]
      .map((node, index) => ({ node, index }))
      .sort((a, b) => a.node.position - b.node.position || a.index - b.index)
      .map(({ node }) => {
        const children = build(node.id);
        return children.length > 0 ? { ...node, children } : { ...node };
      });
  return build("");
}

export function installFakeNodeCore(initial: WireNode[] = []): FakeNodeCore {
  const refusals = new Map<string, string>();
  const gates = new Map<string, (() => void)[]>();
  const handlers = new Map<string, Handler>();
  let nextId = 1;
  const core: FakeNodeCore = {
    shell: undefined as unknown as FakeShell,
    nodes: initial.map((n) => ({ ...n })),
    records: {
      list_all_deadlines: [],
      list_tasks: [],
      get_due_windows: { reminderDays: 7, deadlineDays: 7 },
    },
    calls: () => core.shell.calls,
    sent: (cmd) => core.shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    refuse: (cmd, text) => void refusals.set(cmd, text),
    accept: (cmd) => void refusals.delete(cmd),
    hold: (cmd) => {
      const waiting: (() => void)[] = [];
      gates.set(cmd, waiting);
      return () => {
        gates.delete(cmd);
        for (const release of waiting.splice(0)) release();
      };
    },
    on: (cmd, handler) => void handlers.set(cmd, handler),
  };

  const inContext = (args: Record<string, unknown>) =>
    core.nodes.filter((n) => n.contextId === args.contextId);
  const make = (fields: Omit<WireNode, "id" | "createdAt" | "updatedAt">): WireNode => {
    const node: WireNode = {
      id: `n${nextId++}`,
      ...fields,
      createdAt: "2025-01-02T00:00:00Z",
      updatedAt: "2025-01-02T00:00:00Z",
    };
    if (node.parentId === undefined || node.parentId === "") delete node.parentId;
    core.nodes.push(node);
    return node;
  };

  const answer = (cmd: string, args: Record<string, unknown>): unknown => {
    const handler = handlers.get(cmd);
    if (handler) return handler(args);
    switch (cmd) {
      case "get_node_tree":
        return nest(inContext(args));
      case "get_node_definitions":
        return wireDefinitions;
      case "create_node": {
        const req = args.req as Record<string, unknown>;
        const siblings = core.nodes.filter(
          (n) => n.contextId === req.contextId && (n.parentId ?? "") === req.parentId,
        );
        const position =
          (req.position as number) < 0
            ? siblings.length === 0
              ? 0
              : Math.max(...siblings.map((n) => n.position)) + 1
            : (req.position as number);
        return make({
          type: req.type as string,
          parentId: req.parentId as string,
          contextId: req.contextId as string,
          contextType: req.contextType as string,
          content: req.content as Record<string, unknown>,
          position,
        });
      }
      case "create_node_after": {
        const after = inContext(args).find((n) => n.id === args.afterId);
        if (!after) throw `node not found: ${String(args.afterId)}`;
        const position = after.position + 1;
        for (const n of inContext(args)) {
          if (n.parentId === after.parentId && n.position >= position) n.position += 1;
        }
        return make({
          type: args.nodeType as string,
          parentId: after.parentId,
          contextId: args.contextId as string,
          contextType: args.contextType as string,
          content: {},
          position,
        });
      }
      case "update_node_content": {
        const node = inContext(args).find((n) => n.id === args.id);
        if (!node) throw "not found";
        node.content = (args.content as Record<string, unknown> | null) ?? null;
        return null;
      }
      case "move_node": {
        const node = inContext(args).find((n) => n.id === args.id);
        if (!node) throw "not found";
        node.parentId = (args.newParentId as string) || undefined;
        node.position = args.position as number;
        return null;
      }
      case "delete_node": {
        const gone = new Set([args.id as string]);
        let grew = true;
        while (grew) {
          grew = false;
          for (const n of core.nodes) {
            if (n.parentId && gone.has(n.parentId) && !gone.has(n.id)) {
              gone.add(n.id);
              grew = true;
            }
          }
        }
        core.nodes = core.nodes.filter((n) => !gone.has(n.id));
        return null;
      }
      default:
        if (cmd in core.records) return core.records[cmd];
        throw `Command ${cmd} not found`;
    }
  };

  core.shell = installFakeShell((cmd, args) => {
    const run = () => {
      const refusal = refusals.get(cmd);
      if (refusal !== undefined) throw refusal;
      return answer(cmd, args);
    };
    const waiting = gates.get(cmd);
    if (!waiting) return run();
    return new Promise((resolve, reject) =>
      waiting.push(() => {
        try {
          resolve(run());
        } catch (error) {
          reject(error);
        }
      }),
    );
  });
  return core;
}
