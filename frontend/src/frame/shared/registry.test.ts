import { describe, expect, it } from "vitest";
import { Registry } from "./registry";

describe("a registry", () => {
  it("keeps what was added in its order, and answers nothing for a key no one added", () => {
    const screens = new Registry<string>("The screen");
    screens.add("wiki", "WikiSection");
    screens.add("home", "ProjectHomeScreen");
    expect(screens.entries()).toEqual([
      ["wiki", "WikiSection"],
      ["home", "ProjectHomeScreen"],
    ]);
    expect(screens.get("standups")).toBeUndefined();
  });

  it("refuses a key added twice, and keeps the first", () => {
    const nodes = new Registry<number>("The rich-text node");
    nodes.add("taskMention", 1);
    expect(() => nodes.add("taskMention", 2)).toThrow(
      'The rich-text node "taskMention" is added twice',
    );
    expect(nodes.values()).toEqual([1]);
  });

  it("refuses an addition after the first read, which a reader would never see", () => {
    const lists = new Registry<number>("The slash list");
    lists.add("meeting", 1);
    expect(lists.get("meeting")).toBe(1);
    expect(() => lists.add("task", 2)).toThrow(
      'The slash list "task" is added after the first read',
    );
  });
});
