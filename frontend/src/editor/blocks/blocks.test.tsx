import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { installFakeNodeCore, type FakeNodeCore } from "../testing/fakeNodeCore";
import { renderTree } from "../testing/renderTree";
import type { Editor } from "@tiptap/core";

function single(type: string, content: Record<string, unknown>): FakeNodeCore {
  return installFakeNodeCore([
    {
      id: "n",
      type: `urn:qd:node:${type}`,
      contextId: "w",
      contextType: "wiki",
      content,
      position: 0,
      createdAt: "",
      updatedAt: "",
    },
  ]);
}

const show = () => renderTree({ contextId: "w", contextType: "wiki", projectId: "p" });
const saved = (core: FakeNodeCore) => core.sent("update_node_content").map((a) => a.content);

describe("the heading block", () => {
  it("saves a level at once with the text so far, then the text on Enter", async () => {
    const core = single("heading", { level: 2, text: "", extra: 1 });
    show();
    fireEvent.click(await screen.findByText("Heading…"));
    const input = screen.getByPlaceholderText("Heading…");
    fireEvent.change(input, { target: { value: "  Plan  " } });
    fireEvent.click(screen.getByText("H1"));
    await waitFor(() => expect(saved(core)).toEqual([{ level: 1, text: "Plan", extra: 1 }]));
    expect(screen.getByPlaceholderText("Heading…")).toBeTruthy();
    fireEvent.keyDown(input, { key: "Enter" });
    await waitFor(() => expect(saved(core)).toHaveLength(2));
    expect(saved(core)[1]).toEqual({ level: 1, text: "Plan", extra: 1 });
    expect((await screen.findByRole("heading", { level: 1 })).textContent).toBe("Plan");
  });

  it("leaves without saving on Escape", async () => {
    const core = single("heading", { text: "Old" });
    show();
    fireEvent.click(await screen.findByRole("heading", { level: 2 }));
    const input = screen.getByDisplayValue("Old");
    fireEvent.change(input, { target: { value: "New" } });
    fireEvent.keyDown(input, { key: "Escape" });
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Old");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(saved(core)).toEqual([]);
  });
});

describe("the checklist and radio-button blocks", () => {
  it("ticks at once and saves a label on blur, trimmed", async () => {
    const core = single("checklist", {});
    show();
    fireEvent.click(await screen.findByRole("checkbox"));
    await waitFor(() => expect(saved(core)).toEqual([{ checked: true }]));
    fireEvent.click(screen.getByText("Click to label…"));
    const input = screen.getByPlaceholderText("Label…");
    fireEvent.change(input, { target: { value: " Buy milk " } });
    fireEvent.blur(input);
    await waitFor(() => expect(saved(core)).toHaveLength(2));
    expect(saved(core)[1]).toEqual({ checked: true, label: "Buy milk" });
    expect(screen.getByText("Buy milk").className).toContain("line-through");
  });

  it("selects an option, and the selected one again clears the choice", async () => {
    const core = single("radiobutton", { label: "Ready?" });
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Yes" }));
    await waitFor(() => expect(saved(core)).toEqual([{ label: "Ready?", selected: "Yes" }]));
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Yes" }).getAttribute("aria-pressed")).toBe("true"),
    );
    fireEvent.click(screen.getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(saved(core)).toHaveLength(2));
    expect(saved(core)[1]).toEqual({ label: "Ready?", selected: null });
  });
});

describe("the text block", () => {
  async function openTextBlock() {
    fireEvent.click(await screen.findByText("Click to write…"));
    return waitFor(() => {
      const element = document.querySelector<HTMLElement & { editor?: Editor }>(".ProseMirror");
      expect(element?.getAttribute("contenteditable")).toBe("true");
      return element!;
    });
  }

  it("opens for writing on a click and saves its document as the body on blur, other keys dropped", async () => {
    const core = single("text", { stale: true });
    show();
    const dom = await openTextBlock();
    act(() => void dom.editor!.commands.insertContent("Hello"));
    fireEvent.blur(dom);
    await waitFor(() => expect(saved(core)).toHaveLength(1));
    expect(saved(core)[0]).toEqual({
      body: {
        type: "doc",
        content: [{ type: "paragraph", content: [{ type: "text", text: "Hello" }] }],
      },
    });
    await waitFor(() => expect(dom.getAttribute("contenteditable")).toBe("false"));
  });

  it("saves what is typed once typing rests, still open, and a blur then writes nothing more", async () => {
    const core = single("text", {});
    show();
    const dom = await openTextBlock();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    try {
      act(() => void dom.editor!.commands.insertContent("Draft"));
      await act(() => vi.advanceTimersByTimeAsync(1100));
      expect(saved(core)).toHaveLength(1);
      expect(dom.getAttribute("contenteditable")).toBe("true");
      fireEvent.blur(dom);
      await act(() => vi.advanceTimersByTimeAsync(2000));
      expect(saved(core)).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
    await waitFor(() => expect(dom.getAttribute("contenteditable")).toBe("false"));
  });
});
