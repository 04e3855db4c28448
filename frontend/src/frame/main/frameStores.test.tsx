import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { actorDisplayName, deadlineDisplayName, meetingDisplayName } from "./displayNames";
import { contentInsets, railWidth } from "./geometry";
import { useHeaderSearch } from "./headerSlots";
import { HeaderSearch } from "./HeaderSearch";
import { useOverlayCounter } from "./overlayCounter";
import { sectionsEditorPlace, sectionNote } from "../../app/SectionsEditor";

beforeEach(() => {
  useHeaderSearch.setState({ enabled: false, isOpen: false, query: "", placeholder: "Search…" });
  useOverlayCounter.setState({ openCount: 0 });
});

describe("header search slot", () => {
  it("is enabled by a screen with its placeholder, and emptied when it closes or the screen goes", () => {
    const search = () => useHeaderSearch.getState();
    search().enable();
    expect(search().placeholder).toBe("Search…");
    search().enable("Search tasks…");
    render(<HeaderSearch />);
    fireEvent.click(screen.getByRole("button", { name: "Search" }));
    const field = screen.getByRole("searchbox", { name: "Search tasks…" });
    fireEvent.change(field, { target: { value: "plan" } });
    expect(search().query).toBe("plan");
    fireEvent.keyDown(field, { key: "Escape" });
    expect([search().isOpen, search().query]).toEqual([false, ""]);
    search().toggle();
    search().setQuery("x");
    search().toggle();
    expect([search().isOpen, search().query]).toEqual([false, ""]);
    search().toggle();
    search().setQuery("y");
    search().disable();
    expect([search().enabled, search().isOpen, search().query]).toEqual([false, false, ""]);
  });
});

describe("overlay counter", () => {
  it("never goes below zero", () => {
    const { claim, release } = useOverlayCounter.getState();
    release();
    claim();
    claim();
    release();
    expect(useOverlayCounter.getState().openCount).toBe(1);
    release();
    release();
    expect(useOverlayCounter.getState().openCount).toBe(0);
  });
});

describe("geometry", () => {
  it("keeps side panels clear of the rail and the header", () => {
    expect([railWidth(true), railWidth(false)]).toEqual([260, 56]);
    expect(contentInsets(false)).toEqual({ left: 56, right: 0, top: 52, bottom: 0 });
  });
});

describe("sections editor", () => {
  const WINDOW = { width: 1280, height: 800 };

  it.each([
    ["below its anchor when it fits", { left: 40, top: 200, bottom: 224 }, { top: 232, left: 40 }],
    ["above it near the bottom", { left: 40, top: 700, bottom: 724 }, { top: 280, left: 40 }],
    ["never above the top margin", { left: 40, top: 300, bottom: 420 }, { top: 8, left: 40 }],
    ["inside the right edge", { left: 1100, top: 100, bottom: 120 }, { top: 128, left: 952 }],
    ["inside the left edge", { left: 2, top: 100, bottom: 120 }, { top: 128, left: 8 }],
  ])("opens %s", (_name, anchor, place) => {
    expect(sectionsEditorPlace(anchor, WINDOW)).toEqual(place);
  });

  it.each([
    ["wiki", true, 3, "Pages and notes that outlive a meeting"],
    ["meetings", false, 0, "Nothing in it yet"],
    ["meetings", false, undefined, undefined],
    ["meetings", false, 2, "2 meetings — kept, just hidden"],
    ["actors", false, 1, "1 actor — kept, just hidden"],
  ] as const)("%s (on: %s, %s records) reads %s", (section, enabled, count, note) => {
    expect(sectionNote(section, enabled, count)).toBe(note);
  });
});

describe("display names", () => {
  it.each([
    [{ name: " Ada ", lastName: "Lovelace " }, "Ada  Lovelace"],
    [{ name: "", lastName: "" }, "Untitled"],
    [{ name: "Ada", lastName: "" }, "Ada"],
  ])("actor %j is %s", (actor, name) => {
    expect(actorDisplayName(actor)).toBe(name);
  });

  it('names an empty meeting or deadline "Untitled"', () => {
    expect([meetingDisplayName({ title: "" }), deadlineDisplayName({ name: "Launch" })]).toEqual([
      "Untitled",
      "Launch",
    ]);
  });
});
