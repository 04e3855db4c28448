import { describe, expect, it } from "vitest";
import { shortDate } from "../dates";
import {
  backlinkListState,
  backlinkPanel,
  buildBacklinkEntries,
  type Backlink,
  type BacklinkEntry,
} from "./backlinks";

const HERE = { id: "p1", name: "Alpha" };
const THERE = { id: "p2", name: "Beta" };

const entriesOf = (records: Backlink[]) => buildBacklinkEntries(records, "p1");
const one = (record: Backlink) => entriesOf([record])[0];

describe("buildBacklinkEntries", () => {
  it.each<[string, Backlink, Partial<BacklinkEntry>]>([
    [
      "a page of the same project",
      { kind: "page", id: "w1", title: "Plan", project: HERE },
      {
        key: "page:w1",
        words: "Plan",
        title: "Plan",
        target: { project: "open", id: "p1", section: "wiki", open: "page", targetId: "w1" },
      },
    ],
    [
      "a page of another project",
      { kind: "page", id: "w2", title: "Plan", project: THERE },
      { words: "Plan · Beta" },
    ],
    [
      "a thread",
      {
        kind: "thread",
        threadId: "th1",
        name: "Costs",
        topicId: "t1",
        topicName: "Budget",
        project: HERE,
      },
      {
        key: "thread:th1",
        words: "Thread in Budget",
        title: "Thread \u201cCosts\u201d in Budget",
        target: { project: "open", id: "p1", section: "topics", open: "page", targetId: "t1" },
      },
    ],
    [
      "a task without a project",
      { kind: "task", id: "k1", title: "Call", project: { state: "none" } },
      {
        words: "Call · No project",
        target: { project: "close", section: "tasks", open: "task", targetId: "k1" },
      },
    ],
    [
      "a task whose project is gone",
      { kind: "task", id: "k2", title: "Call", project: { state: "unknown", id: "zz" } },
      {
        words: "Call · Unknown project",
        target: { project: "close", section: "tasks", open: "task", targetId: "k2" },
      },
    ],
    [
      "a task of a known project",
      {
        kind: "task",
        id: "k3",
        title: "Call",
        project: { state: "known", id: "p2", name: "Beta" },
      },
      {
        words: "Call · Beta",
        target: { project: "open", id: "p2", section: "tasks", open: "task", targetId: "k3" },
      },
    ],
    [
      "a stand-up with a valid day",
      { kind: "standup", day: "2024-05-01", project: HERE },
      {
        key: "standup:p1:2024-05-01",
        words: `Standup · ${shortDate("2024-05-01")}`,
        order: "2024-05-01",
        target: {
          project: "open",
          id: "p1",
          section: "standups",
          open: "page",
          targetId: "2024-05-01",
        },
      },
    ],
    [
      "a stand-up with an unreadable day",
      { kind: "standup", day: null, rawDay: "2024-13-45", project: HERE },
      {
        key: "standup:p1:2024-13-45",
        words: "Standup · 2024-13-45",
        target: { project: "open", id: "p1", section: "standups", open: "section" },
      },
    ],
    [
      "a stand-up with no day at all",
      { kind: "standup", day: null, rawDay: "", project: HERE },
      { words: "Standup · Date unreadable" },
    ],
    [
      "the project home",
      { kind: "home", project: THERE },
      {
        key: "home:p2",
        words: "Home · Beta",
        target: { project: "open", id: "p2", section: "home", open: "section" },
      },
    ],
  ])("%s", (_name, record, expected) => {
    expect(one(record)).toMatchObject(expected);
  });

  it("orders pages, meetings, topics and threads by name, tasks, stand-ups oldest first, then home", () => {
    const entries = entriesOf([
      { kind: "home", project: HERE },
      { kind: "standup", day: "2024-05-02", project: HERE },
      { kind: "standup", day: "2024-05-01", project: HERE },
      { kind: "task", id: "k1", title: "Alpha task", project: { state: "none" } },
      {
        kind: "thread",
        threadId: "th",
        name: "x",
        topicId: "t",
        topicName: "Budget",
        project: HERE,
      },
      { kind: "topic", id: "t2", name: "Agenda", project: HERE },
      { kind: "meeting", id: "m1", title: "Sync", project: HERE },
      { kind: "page", id: "w1", title: "Zeta", project: HERE },
    ]);
    expect(entries.map((entry) => entry.key)).toEqual([
      "page:w1",
      "meeting:m1",
      "topic:t2",
      "thread:th",
      "task:k1",
      "standup:p1:2024-05-01",
      "standup:p1:2024-05-02",
      "home:p1",
    ]);
  });
});

describe("backlink panel state", () => {
  const entry = one({ kind: "page", id: "w1", title: "Plan", project: HERE });

  it.each([
    [{ status: "failed" } as const, { state: "failed" }],
    [{ status: "loading" } as const, undefined],
    [{ status: "ready", value: [] } as const, undefined],
    [{ status: "ready", value: [entry] } as const, { state: "list", entries: [entry] }],
  ])("%j gives %j", (load, expected) => {
    expect(backlinkListState(load)).toEqual(expected);
  });

  it.each([
    [true, { status: "ready", value: [] } as const, false, undefined],
    [true, { status: "ready", value: [] } as const, true, { outline: true, links: undefined }],
    [false, { status: "ready", value: [] } as const, true, undefined],
    [false, { status: "failed" } as const, true, { outline: false, links: { state: "failed" } }],
  ])("outline %s, %j, side column %s gives %j", (outline, load, shown, expected) => {
    expect(backlinkPanel(outline, load, shown)).toEqual(expected);
  });
});
