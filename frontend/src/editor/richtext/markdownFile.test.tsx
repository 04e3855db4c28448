import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { installFakeNodeCore, wireBlock, type FakeNodeCore } from "../testing/fakeNodeCore";
import { editorOf, renderTree } from "../testing/renderTree";
import { linkKind, renderMarkdown } from "./markdown";

describe("rendering a markdown file", () => {
  it.each([
    ["raw HTML", '<b>bold</b> <div onclick="x()">d</div>', ["<b>", "<div"]],
    ["a script", "<script>alert(1)</script>", ["<script"]],
    ["a remote image", "![the chart](https://example.com/chart.png)", ["<img", "example.com"]],
    ["an inline image in HTML", '<img src="https://example.com/x.png" onerror="x()">', ["<img"]],
    ["a script link", "[go](javascript:alert(1))", ["<a", "href"]],
    ["a data link", "[go](data:text/html;base64,PHNjcmlwdD4=)", ["<a"]],
    ["an event attribute", '<a href="x" onmouseover="x()">a</a>', ['onmouseover="']],
  ])("shows %s as text only", (_label, text, absent) => {
    const html = renderMarkdown(text);
    for (const piece of absent) expect(html).not.toContain(piece);
  });

  it("keeps an image's alternative text, escaped", () => {
    expect(renderMarkdown("![a <b> & c](x.png)")).toBe("<p>a &lt;b&gt; &amp; c</p>\n");
  });

  it("renders headings, emphasis and links, bare web addresses included", () => {
    const html = renderMarkdown(
      "# Plan\n\n*soon* [docs](https://example.com/d) https://example.org/bare",
    );
    expect(html).toContain("<h1>Plan</h1>");
    expect(html).toContain("<em>soon</em>");
    expect(html).toContain('<a href="https://example.com/d">docs</a>');
    expect(html).toContain('<a href="https://example.org/bare">');
  });

  it.each([
    ["https://example.com", "external"],
    ["HTTP://EXAMPLE.COM", "external"],
    ["mailto:a@example.com", "external"],
    ["notes/other.md", "ignore"],
    ["../x.md", "ignore"],
    ["#section", "ignore"],
    ["file:///etc/passwd", "ignore"],
    ["javascript:alert(1)", "ignore"],
    ["ftp://example.com", "ignore"],
    ["", "ignore"],
  ])("a link to %j is %s", (href, kind) => {
    expect(linkKind(href)).toBe(kind);
  });
});

const PAGE = "page-1";
const PATH = "/home/u/notes/plan.md";
const markdownBlock = (path: string, height = "full") => ({
  nodes: [{ type: "urn:qd:node:rtt:markdown-file", attrs: { path, height } }],
});

let core: FakeNodeCore;

function setup(path = PATH, height = "full") {
  core = installFakeNodeCore(wireBlock("wiki", PAGE, "a", 0, markdownBlock(path, height)));
  core.records.read_markdown_file =
    "# Plan\n\n[web](https://example.com/a) [mail](mailto:a@example.com) [near](other.md)";
  core.records.open_link = null;
  core.records.open_markdown_file = null;
  renderTree({ contextId: PAGE, contextType: "wiki", projectId: "p1" });
}

describe("a linked markdown file in a block", () => {
  beforeEach(() => setup());

  it("shortens at once: the stored node carries the short height and the body stops at 400 px", async () => {
    fireEvent.click(await screen.findByRole("button", { name: "Shorten plan.md" }));
    await waitFor(() => expect(core.sent("update_node_content")).toHaveLength(1));
    expect(JSON.stringify(core.sent("update_node_content")[0].content)).toContain(
      '"height":"short"',
    );
    expect(screen.getByTestId("markdown-body").style.maxHeight).toBe("400px");
    fireEvent.click(screen.getByRole("button", { name: "Full height plan.md" }));
    await waitFor(() => expect(core.sent("update_node_content")).toHaveLength(2));
    expect(JSON.stringify(core.sent("update_node_content")[1].content)).toContain(
      '"height":"full"',
    );
    expect(screen.getByTestId("markdown-body").style.maxHeight).toBe("");
  });

  it("opens web and mail links through the core and lets a relative link do nothing", async () => {
    const body = await screen.findByTestId("markdown-body");
    await within(body).findByRole("heading", { name: "Plan" });
    for (const name of ["web", "mail", "near"]) {
      const followed = fireEvent.click(within(body).getByRole("link", { name }));
      expect(followed).toBe(false); // the window never navigates
    }
    await waitFor(() => expect(core.sent("open_link")).toHaveLength(2));
    expect(core.sent("open_link")).toEqual([
      { url: "https://example.com/a" },
      { url: "mailto:a@example.com" },
    ]);
  });

  it("says why a link or the file did not open, and clears it on the next try", async () => {
    core.refuse("open_markdown_file", "no program for markdown");
    fireEvent.click(await screen.findByRole("button", { name: "Open file plan.md" }));
    expect((await screen.findByRole("alert")).textContent).toBe("no program for markdown");
    core.accept("open_markdown_file");
    fireEvent.click(screen.getByRole("button", { name: "Open file plan.md" }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(core.sent("open_markdown_file")).toEqual([{ path: PATH }, { path: PATH }]);
  });

  it("reads the file again on Reload and whenever the window gets the focus", async () => {
    await screen.findByRole("heading", { name: "Plan" });
    const reads = () => core.sent("read_markdown_file").length;
    const before = reads();
    fireEvent.click(screen.getByRole("button", { name: "Reload plan.md" }));
    await waitFor(() => expect(reads()).toBe(before + 1));
    core.records.read_markdown_file = "# Changed";
    act(() => void window.dispatchEvent(new Event("focus")));
    expect(await screen.findByRole("heading", { name: "Changed" })).toBeDefined();
    expect(reads()).toBe(before + 2);
  });
});

describe("a markdown block in other states", () => {
  it("shows only the icon, an empty name and 'No file linked' when no path is set", async () => {
    setup("");
    expect(await screen.findByText("No file linked")).toBeDefined();
    const card = screen.getByTestId("markdown-body").parentElement!;
    expect(within(card).queryAllByRole("button")).toEqual([]);
    expect(core.sent("read_markdown_file")).toEqual([]);
  });

  it("shows the core's reason when the file cannot be read", async () => {
    core = installFakeNodeCore(wireBlock("wiki", PAGE, "a", 0, markdownBlock(PATH)));
    core.refuse("read_markdown_file", "not a markdown file");
    renderTree({ contextId: PAGE, contextType: "wiki", projectId: "p1" });
    expect((await screen.findByRole("alert")).textContent).toBe("not a markdown file");
  });

  it("counts any height but 'short' as full", async () => {
    setup(PATH, "tall");
    expect(await screen.findByRole("button", { name: "Shorten plan.md" })).toBeDefined();
    expect(editorOf("a-g")).toBeDefined();
  });
});
