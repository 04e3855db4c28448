import { generateHTML, generateJSON } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { describe, expect, it } from "vitest";
import { taskMention, taskMentionLook } from "./taskMention";

describe("taskMentionLook", () => {
  const tasks = [
    { id: "a", title: "Current", doneAt: null },
    { id: "b", title: "", doneAt: "2024-05-01T00:00:00Z" },
  ];
  it.each([
    [
      "a live task shows its current title",
      { id: "a", title: "Old" },
      tasks,
      "☐ ",
      "Current",
      "task-mention",
      "Current",
    ],
    [
      "a done task is checked and struck",
      { id: "b", title: "Stored" },
      tasks,
      "☑ ",
      "Stored",
      "task-mention task-mention--done",
      "Stored",
    ],
    [
      "a deleted task is orphaned",
      { id: "z", title: "Gone" },
      tasks,
      "☐ ",
      "Gone",
      "task-mention mention--orphaned",
      "Gone (deleted)",
    ],
    [
      "nothing is orphaned while the list loads",
      { id: "z", title: "Gone" },
      undefined,
      "☐ ",
      "Gone",
      "task-mention",
      "Gone",
    ],
    [
      "no title at all",
      { id: "z", title: "" },
      [],
      "☐ ",
      "Untitled task",
      "task-mention mention--orphaned",
      "Untitled task (deleted)",
    ],
  ])("%s", (_name, attrs, list, prefix, label, className, title) => {
    expect(taskMentionLook(attrs, list)).toMatchObject({ prefix, label, className, title });
  });
});

describe("taskMention node", () => {
  const extensions = [StarterKit, taskMention];
  it("reads and writes its span form", () => {
    const json = generateJSON(
      '<p>see <span data-task-mention="" data-id="t1" data-title="Ship">x</span></p>',
      extensions,
    );
    expect(json.content[0].content[1]).toEqual({
      type: "taskMention",
      attrs: { id: "t1", title: "Ship" },
    });
    const html = generateHTML(json, extensions);
    expect(html).toContain(
      '<span data-task-mention="" class="task-mention" data-id="t1" data-title="Ship">☐ Ship</span>',
    );
  });
});
