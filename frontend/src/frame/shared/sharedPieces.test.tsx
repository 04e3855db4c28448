import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CardGrid } from "./CardGrid";
import { resourceKey, resourceKindIcon, sectionForResourceKind } from "./resourceKinds";
import { SectionLabel } from "./SectionLabel";
import { SplitView } from "./SplitView";
import { TransientLabel } from "./TransientLabel";

afterEach(() => vi.useRealTimers());

describe("resource kinds", () => {
  it.each([
    ["wiki", "wiki", "file-text"],
    ["meeting", "meetings", "calendar"],
    ["topic", "topics", "message-circle"],
    ["task", undefined, "file-text"],
    [undefined, undefined, "file-text"],
  ])("%s: section %s, icon %s", (kind, section, icon) => {
    expect(sectionForResourceKind(kind)).toBe(section);
    expect(resourceKindIcon(kind)).toBe(icon);
  });

  it("keys a reference by its kind and id", () => {
    expect(resourceKey({ resourceType: "meeting", resourceId: "m1" })).toBe("meeting:m1");
  });
});

describe("TransientLabel", () => {
  it("closes itself after 2 seconds, or at once on a click anywhere", () => {
    vi.useFakeTimers();
    const onClose = vi.fn();
    render(<TransientLabel x={10} y={20} label="This page no longer exists" onClose={onClose} />);
    expect((screen.getByRole("status") as HTMLElement).style.top).toBe("26px");
    act(() => vi.advanceTimersByTime(1999));
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTestId("transient-label-layer"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("CardGrid and SectionLabel", () => {
  it("stacks into one column while a detail is open", () => {
    const { container, rerender } = render(<CardGrid>x</CardGrid>);
    const grid = container.firstElementChild as HTMLElement;
    expect([grid.dataset.shape, grid.style.gridTemplateColumns]).toEqual([
      "grid",
      "repeat(auto-fill, minmax(220px, 1fr))",
    ]);
    rerender(<CardGrid stacked>x</CardGrid>);
    expect([grid.dataset.shape, grid.style.gridTemplateColumns]).toEqual([
      "column",
      "minmax(0, 1fr)",
    ]);
  });

  it("is a level-3 heading coloured by its due bucket", () => {
    render(<SectionLabel label="Overdue" tone="overdue" className="mt-2" />);
    const heading = screen.getByRole("heading", { level: 3, name: "Overdue" });
    expect(heading.className).toContain("text-red-400");
    expect(heading.className).not.toContain("text-neutral-500");
    expect(heading.className).toContain("mt-2");
  });
});

describe("SplitView", () => {
  function renderSplit(viewWidth: number) {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      width: viewWidth,
    } as DOMRect);
    const onClose = vi.fn();
    render(
      <SplitView
        storageKey="qd-meeting-panel-width"
        list={(open) => <p>{open ? "list beside detail" : "list alone"}</p>}
        detail={<p>detail</p>}
        onClose={onClose}
      />,
    );
    return onClose;
  }

  function dragBy(dx: number) {
    const divider = screen.getByRole("separator");
    fireEvent.mouseDown(divider, { clientX: 300 });
    fireEvent.mouseMove(document, { clientX: 300 + dx });
    fireEvent.mouseUp(document);
  }

  const listWidth = () =>
    (screen.getByText("list beside detail").parentElement as HTMLElement).style.width;

  it("stops the list where the detail would get narrower than 340 pixels, and stores the width once", () => {
    renderSplit(1000);
    expect(listWidth()).toBe("260px");
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    dragBy(900);
    expect(listWidth()).toBe("660px");
    expect(setItem.mock.calls).toEqual([["qd-meeting-panel-width", "660"]]);
  });

  it("keeps the list at 200 in a view narrower than 540 pixels", () => {
    renderSplit(500);
    dragBy(400);
    expect(listWidth()).toBe("200px");
  });

  it("shows the list alone without a detail, and closes the detail from its bar", () => {
    const onClose = renderSplit(1000);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalled();
    render(
      <SplitView
        storageKey="k"
        list={(open) => <p>{open ? "beside" : "list alone"}</p>}
        onClose={() => {}}
      />,
    );
    expect(screen.getByText("list alone")).toBeTruthy();
  });
});
