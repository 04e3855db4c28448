import { describe, expect, it } from "vitest";
import {
  Config,
  DueWindows,
  MODEL_CLASSES,
  Node,
  OverviewFilters,
  Project,
  SettingsInfo,
  Standup,
  Task,
  Topic,
  TopicLink,
  convertNested,
} from "./models";

const node = (id: string, children?: unknown[]) => ({
  id,
  type: "urn:qd:node:rtt:paragraph",
  contextId: "w1",
  contextType: "wiki",
  content: null,
  position: 0,
  createdAt: "2024-05-01T09:30:00+02:00",
  updatedAt: "2024-05-01T09:30:00+02:00",
  ...(children ? { children } : {}),
});

describe("models", () => {
  it("are built alike from a record and from its JSON text", () => {
    const record = {
      id: "t1",
      projectId: "",
      title: "Write",
      checklist: [{ id: "c", text: "x", done: false }],
      nodes: [node("n1"), null],
    };
    expect(Task.fromWire(JSON.stringify(record))).toEqual(Task.fromWire(record));
    expect(new Task(record)).toEqual(Task.fromWire(record));
  });

  it.each(Object.entries(MODEL_CLASSES))(
    "%s built from nothing holds every declared key, in order, empty",
    (_, cls) => {
      const model = cls.fromWire() as object;
      const keys = (cls as unknown as { keys: readonly string[] }).keys;
      expect(Object.keys(model)).toEqual([...keys]);
      expect(Object.values(model).every((v) => v === undefined)).toBe(true);
    },
  );

  it("keep every key of a stand-up as the core writes it, in its order", () => {
    const wire = {
      id: "s1",
      projectId: "p",
      day: "2024-05-01",
      nodes: [node("n1")],
      createdAt: "2024-05-01T09:30:00+02:00",
      updatedAt: "2024-05-01T10:00:00+02:00",
    };
    const standup = Standup.fromWire(JSON.stringify(wire));
    expect(Object.keys(standup)).toEqual(Object.keys(wire));
    expect([standup.createdAt, standup.updatedAt]).toEqual([wire.createdAt, wire.updatedAt]);
    expect(standup.nodes![0]).toBeInstanceOf(Node);
  });

  it("keep the declared keys only, and leave missing ones empty rather than null", () => {
    const task = Task.fromWire({ id: "t1", projectId: "p", title: "T", sections: ["x"], bogus: 1 });
    expect("bogus" in task).toBe(false);
    expect("sections" in task).toBe(false);
    expect(task.checklist).toBeUndefined();
    expect(task.deadlineId).toBeUndefined();
    expect(Project.fromWire({ id: "p", name: "P", sections: null }).sections).toBeNull();
  });

  it("turn nested records into models at every depth", () => {
    const tree = Node.fromWire(node("a", [node("b", [node("c", [node("d")])]), null]));
    const b = tree.children![0]!;
    const c = b.children![0]!;
    expect([tree, b, c, c.children![0]].every((n) => n instanceof Node)).toBe(true);
    expect(tree.children![1]).toBeNull();
    expect(tree.createdAt).toBe("2024-05-01T09:30:00+02:00");

    const info = SettingsInfo.fromWire({
      config: {
        jsonDataDir: "/d",
        overviewFilters: { projectFilter: "all" },
        dueWindows: { reminderDays: 1, deadlineDays: 7 },
      },
      defaultJsonDir: "/d",
    });
    expect(info.config).toBeInstanceOf(Config);
    expect(info.config.overviewFilters).toBeInstanceOf(OverviewFilters);
    expect(info.config.dueWindows).toBeInstanceOf(DueWindows);

    const topic = Topic.fromWire({
      id: "t",
      links: [{ id: "l", topicId: "t" }],
      descriptionNodes: [{ raw: true }],
    });
    expect(topic.links![0]).toBeInstanceOf(TopicLink);
    expect(topic.descriptionNodes).toEqual([{ raw: true }]);
  });

  it.each([
    [null, null],
    [undefined, undefined],
    [false, false],
    [0, 0],
    ["", ""],
    ["text", "text"],
    [7, 7],
  ])("convertNested passes %j through unchanged", (value, expected) => {
    expect(convertNested(value, TopicLink)).toBe(expected);
  });

  it("convertNested converts arrays inside arrays", () => {
    const out = convertNested([[{ id: "l" }], null], TopicLink) as unknown[][];
    expect(out[0]![0]).toBeInstanceOf(TopicLink);
    expect(out[1]).toBeNull();
  });
});
