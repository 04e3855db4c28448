import { act, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { cardAttrs, LinkChip, LinkPreviewCard, type CardAttrs } from "./LinkPreviewViews";

let shell: CommandShell;

const JIRA = "https://team1.atlassian.net/browse/ENG-12";
const ANSWER = {
  type: "jira",
  title: "Fix the login",
  subtitle: "Ana Lima",
  status: "In Progress",
  issueType: "Bug",
  url: JIRA,
};

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("fetch_link_preview", () => ANSWER);
  shell.answer("open_url", () => null);
});

afterEach(() => {
  vi.restoreAllMocks();
});

const card = (attrs: Partial<CardAttrs>) => cardAttrs({ url: JIRA, previewType: "jira", ...attrs });

async function showCard(attrs: CardAttrs, update = vi.fn()) {
  const view = render(<LinkPreviewCard attrs={attrs} update={update} />);
  await act(async () => {});
  return { ...view, update };
}

const shape = (root: HTMLElement) => {
  const element = root.firstElementChild as HTMLElement;
  return {
    tag: element.tagName.toLowerCase(),
    className: element.className,
    tooltip: element.getAttribute("title"),
    parts: [...element.children].map((child) => [
      child.className.split("__")[1],
      child.textContent,
    ]),
  };
};

describe("preview card", () => {
  it("fetches a card not yet loaded once and stores the whole answer in one update", async () => {
    const { container, update } = await showCard(card({}));
    expect(shape(container)).toEqual({
      tag: "span",
      className: "link-preview-card link-preview-card--loading",
      tooltip: null,
      parts: [
        ["icon", "\u23F3"],
        ["title", "Loading preview\u2026"],
      ],
    });
    expect(shell.commandsNamed("fetch_link_preview")).toEqual([{ url: JIRA }]);
    expect(update.mock.calls).toEqual([
      [
        {
          previewType: "jira",
          title: "Fix the login",
          subtitle: "Ana Lima",
          status: "In Progress",
          issueType: "Bug",
          loaded: true,
          error: "",
        },
      ],
    ]);
  });

  it("takes missing status and issue type as empty texts", async () => {
    shell.answer("fetch_link_preview", () => ({
      type: "confluence",
      title: "Notes",
      subtitle: "ENG",
      url: JIRA,
    }));
    const { update } = await showCard(card({}));
    expect(update.mock.calls[0][0]).toMatchObject({
      status: "",
      issueType: "",
      previewType: "confluence",
    });
  });

  it("stores a failure's text as the error and nothing else", async () => {
    shell.answer("fetch_link_preview", () => {
      throw "Jira answered 404 for https://team1.atlassian.net/rest/api/3/issue/ENG-12";
    });
    const { update } = await showCard(card({}));
    expect(update.mock.calls).toEqual([
      [
        {
          loaded: true,
          error: "Jira answered 404 for https://team1.atlassian.net/rest/api/3/issue/ENG-12",
        },
      ],
    ]);
  });

  it("drops an answer that arrives after the card is gone", async () => {
    let answer: (() => void) | undefined;
    shell.answer("fetch_link_preview", () => new Promise((r) => (answer = () => r(ANSWER))));
    const { unmount, update } = await showCard(card({}));
    unmount();
    await act(async () => answer!());
    expect(update).not.toHaveBeenCalled();
  });

  it.each([
    ["true", { loaded: true, title: "T" }, 0],
    ["the text true", { loaded: "true" as unknown as boolean }, 1],
    ["1", { loaded: 1 as unknown as boolean }, 1],
  ])("with loaded %s fetches %s times", async (_, attrs, fetches) => {
    await showCard(cardAttrs({ url: JIRA, ...attrs }));
    expect(shell.commandsNamed("fetch_link_preview")).toHaveLength(fetches);
  });

  it.each([
    [
      "a Jira card with status and no subtitle",
      { loaded: true, title: "Fix", status: "Done", issueType: "Bug" },
      "link-preview-card link-preview-card--jira",
      [
        ["icon", "\u{1F3AF}"],
        ["title", "Fix"],
        ["badge", "Done"],
      ],
    ],
    [
      "a Confluence card with a subtitle",
      { loaded: true, previewType: "confluence", title: "Notes", subtitle: "Engineering" },
      "link-preview-card link-preview-card--confluence",
      [
        ["icon", "\u{1F4D8}"],
        ["title", "Notes"],
        ["sep", "\u00B7"],
        ["subtitle", "Engineering"],
      ],
    ],
    [
      "a card of another type",
      { loaded: true, previewType: "other", title: "X" },
      "link-preview-card link-preview-card--other",
      [
        ["icon", "\u{1F517}"],
        ["title", "X"],
      ],
    ],
  ])("shows %s", async (_, attrs, className, parts) => {
    const { container } = await showCard(card(attrs));
    expect(shape(container)).toEqual({ tag: "span", className, tooltip: JIRA, parts });
    expect(container.textContent).not.toContain("Bug");
  });

  it("shows a failed card as a link with the error as tooltip, opened only through open_url", async () => {
    const { container } = await showCard(card({ loaded: true, error: "Missing Jira credentials" }));
    expect(shape(container)).toEqual({
      tag: "a",
      className: "link-preview-card link-preview-card--error",
      tooltip: "Missing Jira credentials",
      parts: [
        ["icon", "\u{1F517}"],
        ["title", JIRA],
      ],
    });
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    act(() => void container.firstElementChild!.dispatchEvent(click));
    expect(click.defaultPrevented).toBe(true);
    expect(shell.commandsNamed("open_url")).toEqual([{ url: JIRA }]);
  });

  it("opens a loaded card on click and does nothing for a loading one", async () => {
    shell.answer("fetch_link_preview", () => new Promise(() => {}));
    const loading = await showCard(card({}));
    fireEvent.click(loading.container.firstElementChild!);
    const loaded = await showCard(card({ loaded: true, title: "Fix" }));
    fireEvent.click(loaded.container.firstElementChild!);
    expect(shell.commandsNamed("open_url")).toEqual([{ url: JIRA }]);
  });

  it("never draws a stored card of another scheme as a link nor opens it", async () => {
    const { container } = await showCard(
      cardAttrs({ url: "javascript:alert(1)", loaded: true, error: "x" }),
    );
    expect(container.querySelector("a")).toBeNull();
    fireEvent.click(container.firstElementChild!);
    expect(shell.commandsNamed("open_url")).toEqual([]);
  });
});

describe("link chip", () => {
  it.each([
    ["https://www.example.org/docs/a?q=1#top", "example.org/docs/a"],
    ["https://example.org/", "example.org"],
    ["http://www.example.org:8080", "example.org"],
    ["https://", "https://"],
    ["https://[nope", "https://[nope"],
  ])("shows %s as %s", (url, title) => {
    const { container } = render(<LinkChip url={url} />);
    const link = container.querySelector("a")!;
    expect([link.className, link.getAttribute("href"), link.title]).toEqual([
      "link-preview-card",
      url,
      url,
    ]);
    expect(link.textContent).toBe(`\u{1F517}${title}`);
  });

  it("opens through open_url with the web view's own navigation prevented", () => {
    const { container } = render(<LinkChip url="https://example.org/a" />);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    act(() => void container.querySelector("a")!.dispatchEvent(click));
    expect(click.defaultPrevented).toBe(true);
    expect(shell.commandsNamed("open_url")).toEqual([{ url: "https://example.org/a" }]);
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "ftp://example.org/"])(
    "never draws %s as a link nor opens it",
    (url) => {
      const { container } = render(<LinkChip url={url} />);
      expect(container.querySelector("a")).toBeNull();
      fireEvent.click(container.firstElementChild!);
      expect(shell.commandsNamed("open_url")).toEqual([]);
    },
  );
});
