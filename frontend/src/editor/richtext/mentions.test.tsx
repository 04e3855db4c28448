import { act, fireEvent, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { queryKeys } from "../../frame/bridge";
import { installFakeNodeCore, wireBlock } from "../testing/fakeNodeCore";
import { editorOf, renderTree } from "../testing/renderTree";

const rtt = (name: string) => `urn:qd:node:rtt:${name}`;
const stored = {
  nodes: [
    {
      type: rtt("paragraph"),
      attrs: { textAlign: null },
      children: [
        { type: rtt("text"), text: "Due " },
        { type: rtt("deadline-mention"), attrs: { id: "d1", name: "Launch", date: "2031-05-04" } },
        { type: rtt("text"), text: " and " },
        {
          type: rtt("reminder-mention"),
          attrs: {
            id: "r1",
            message: "Call Ann",
            triggerAt: "2031-05-01T09:00:00Z",
            dismissed: false,
          },
        },
      ],
    },
  ],
};

describe("deadline and reminder mentions in a block", () => {
  it("show their records' texts, turn orphaned when the records go, and are saved back as stored", async () => {
    const core = installFakeNodeCore(wireBlock("wiki", "w", "a", 0, stored));
    core.records.list_all_deadlines = [
      { id: "d1", projectId: "p", name: "Launch", date: "2031-05-04", done: false, createdAt: "" },
    ];
    let reminderGone = false;
    core.on("get_reminder", () => {
      if (reminderGone) throw "not found";
      return {
        id: "r1",
        message: "Call Ann",
        triggerAt: "2031-05-01T09:00:00Z",
        dismissed: false,
        createdAt: "",
      };
    });
    const { client } = renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    const editor = editorOf("a-g")!;

    // The stored text of each mention, as the editor writes it out.
    const html = document.createElement("div");
    html.innerHTML = editor.getHTML();
    expect(html.querySelector("span[data-deadline-mention]")!.textContent).toBe(
      "\u{1F4C5} Launch \u00b7 2031-05-04",
    );
    expect(html.querySelector("span[data-reminder-mention]")!.textContent).toBe(
      "\u{1F514} Call Ann \u00b7 2031-05-01T09:00:00Z",
    );

    // The live views.
    const deadline = () =>
      document.querySelector<HTMLElement>("[data-node-id='a-g'] span.deadline-card")!;
    const reminder = () =>
      document.querySelector<HTMLElement>("[data-node-id='a-g'] span.reminder-card")!;
    await waitFor(() => expect(deadline().textContent).toContain("Launch"));
    expect(deadline().querySelector(".deadline-card__icon")!.textContent).toBe("\u{1F4C5}");
    expect(deadline().querySelector(".deadline-card__sep")!.textContent).toBe("\u00b7");
    expect(deadline().className).not.toContain("mention--orphaned");
    await waitFor(() =>
      expect(reminder().querySelector(".reminder-card__msg")!.textContent).toBe("Call Ann"),
    );
    expect(reminder().querySelector(".reminder-card__icon")!.textContent).toBe("\u{1F514}");
    expect(reminder().className).not.toContain("mention--orphaned");

    // Both records go.
    core.records.list_all_deadlines = [];
    reminderGone = true;
    await act(() => client.invalidateQueries({ queryKey: queryKeys.allDeadlines() }));
    await act(() => client.invalidateQueries({ queryKey: queryKeys.remindersRoot() }));
    await waitFor(() => expect(deadline().className).toContain("mention--orphaned"));
    await waitFor(() => expect(reminder().className).toContain("mention--orphaned"));
    expect(deadline().title).toBe("Deadline: Launch (deleted)");
    expect(reminder().title).toBe("Reminder: Call Ann (deleted)");

    // Leaving the block unchanged writes nothing; once edited, both mentions are written back
    // exactly as they were stored.
    fireEvent.blur(editor.view.dom);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(core.sent("update_node_content")).toEqual([]);
    act(() => {
      editor.commands.insertContentAt(1, "x");
      editor.commands.deleteRange({ from: 1, to: 2 });
    });
    fireEvent.blur(editor.view.dom);
    await waitFor(() => expect(core.sent("update_node_content")).toHaveLength(1));
    expect(core.sent("update_node_content")[0].content).toEqual(stored);
  });
});
