import { act, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import {
  installFakeNodeCore,
  wireBlock,
  type FakeNodeCore,
} from "../../editor/testing/fakeNodeCore";
import { editorOf, renderTree } from "../../editor/testing/renderTree";
import { flushBeforeClose, installCloseFlush } from "./closing";

const PAGE = "page-1";
const wiki = { contextId: PAGE, contextType: "wiki", projectId: "p1" };

let core: FakeNodeCore;

async function focusedEditorWith(groupId: string, text: string) {
  await waitFor(() => expect(editorOf(groupId)).toBeDefined());
  const editor = editorOf(groupId)!;
  act(() => {
    editor.view.dom.focus();
    editor.commands.insertContent(text);
  });
  expect(document.activeElement).toBe(editor.view.dom);
  return editor;
}

describe("saving before the window closes", () => {
  beforeEach(() => {
    core = installFakeNodeCore([...wireBlock("wiki", PAGE, "a", 0)]);
  });

  it("saves the focused block's text and answers only once the core has answered the save", async () => {
    const { client } = renderTree(wiki);
    await focusedEditorWith("a-g", "typed just before closing");
    const release = core.hold("update_node_content");
    let answered = false;
    const flushed = flushBeforeClose(client).then(() => void (answered = true));
    await waitFor(() => expect(core.sent("update_node_content")).toHaveLength(1));
    expect(JSON.stringify(core.sent("update_node_content")[0].content)).toContain(
      "typed just before closing",
    );
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(answered).toBe(false);
    release();
    await flushed;
    expect(answered).toBe(true);
  });

  it("answers at once when nothing is focused or unsaved, and sends nothing", async () => {
    const { client } = renderTree(wiki);
    await waitFor(() => expect(editorOf("a-g")).toBeDefined());
    await flushBeforeClose(client);
    expect(core.sent("update_node_content")).toEqual([]);
  });

  it("is what the shell finds on the window", async () => {
    const { client } = renderTree(wiki);
    await focusedEditorWith("a-g", "x");
    installCloseFlush(client);
    await window.__ordelinBeforeClose!();
    expect(core.sent("update_node_content")).toHaveLength(1);
    delete window.__ordelinBeforeClose;
  });
});
