import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SidePanel } from "./SidePanel";
import { SIDE_PANE_DEFAULT, SidePane } from "./SidePane";

const KEY = "qd-actor-pane-width";

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

function paneWidth(): string {
  return (screen.getByTestId("side-panel-resize").parentElement as HTMLElement).style.width;
}

function drag(fromX: number, toX: number) {
  const handle = screen.getByTestId("side-panel-resize");
  fireEvent.mouseDown(handle, { button: 0, clientX: fromX });
  fireEvent.mouseMove(document, { clientX: toX });
  fireEvent.mouseUp(document, { clientX: toX });
}

describe("SidePanel", () => {
  it("reports each width while dragging its left edge and the last one when let go", () => {
    const onWidth = vi.fn();
    const onResized = vi.fn();
    render(
      <SidePanel
        title="Thread"
        onClose={() => {}}
        width={400}
        minWidth={300}
        maxWidth={600}
        onWidth={onWidth}
        onResized={onResized}
      />,
    );
    const handle = screen.getByTestId("side-panel-resize");
    fireEvent.mouseDown(handle, { button: 0, clientX: 500 });
    fireEvent.mouseMove(document, { clientX: 450 });
    fireEvent.mouseMove(document, { clientX: 100 });
    fireEvent.mouseMove(document, { clientX: 900 });
    expect(onWidth.mock.calls.map(([w]) => w)).toEqual([450, 600, 300]);
    expect(onResized).not.toHaveBeenCalled();
    fireEvent.mouseUp(document);
    expect(onResized).toHaveBeenCalledWith(300);
    // Moving after the release changes nothing.
    fireEvent.mouseMove(document, { clientX: 400 });
    expect(onWidth).toHaveBeenCalledTimes(3);
  });

  it("holds icon, title, actions, a close button, the body and the footer", () => {
    const onClose = vi.fn();
    render(
      <SidePanel
        icon={<svg data-testid="icon" />}
        title={<span>Title</span>}
        actions={<button type="button">Act</button>}
        onClose={onClose}
        footer={<div>Footer</div>}
        width={320}
        minWidth={300}
        maxWidth={720}
        onWidth={() => {}}
        surface="shell"
      >
        <p>Body</p>
      </SidePanel>,
    );
    const header = screen.getByRole("banner");
    expect(header.textContent).toBe("TitleAct");
    expect(screen.getByTestId("icon")).toBeTruthy();
    expect(screen.getByText("Body")).toBeTruthy();
    expect(screen.getByText("Footer")).toBeTruthy();
    expect(paneWidth()).toBe("320px");
    expect(screen.getByRole("complementary").className).toContain("bg-shell");
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("SidePane", () => {
  it.each([
    [null, SIDE_PANE_DEFAULT],
    ["250", 380],
    ["300", 300],
    ["512", 512],
    ["720", 720],
    ["721", 380],
    ["wide", 380],
    ["NaN", 380],
  ])("stored %j opens %d wide", (stored, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    render(<SidePane title="Ann" storageKey={KEY} onClose={() => {}} />);
    expect(paneWidth()).toBe(`${expected}px`);
  });

  it("opens at the default when the storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    render(<SidePane title="Ann" storageKey={KEY} onClose={() => {}} />);
    expect(paneWidth()).toBe("380px");
  });

  it("follows a drag and stores only the final width, held to 720 at most", () => {
    render(<SidePane title="Ann" storageKey={KEY} onClose={() => {}} />);
    const handle = screen.getByTestId("side-panel-resize");
    fireEvent.mouseDown(handle, { button: 0, clientX: 1000 });
    fireEvent.mouseMove(document, { clientX: 900 });
    expect(paneWidth()).toBe("480px");
    expect(localStorage.getItem(KEY)).toBeNull();
    fireEvent.mouseMove(document, { clientX: 380 });
    fireEvent.mouseUp(document);
    expect(paneWidth()).toBe("720px");
    expect(localStorage.getItem(KEY)).toBe("720");
  });

  it("keeps its width when the storage refuses the write", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    render(<SidePane title="Ann" storageKey={KEY} onClose={() => {}} />);
    drag(1000, 900);
    expect(paneWidth()).toBe("480px");
  });

  it("closes on Escape from the page, not from a field, an editor or a claimed key", () => {
    const onClose = vi.fn();
    render(
      <div>
        <SidePane title="Ann" storageKey={KEY} onClose={onClose}>
          <input aria-label="Last name" />
          <textarea aria-label="Notes" />
          <select aria-label="Pick">
            <option>a</option>
          </select>
          <div contentEditable suppressContentEditableWarning data-testid="editor">
            <p data-testid="paragraph">text</p>
          </div>
        </SidePane>
        <div
          data-testid="claims"
          onKeyDown={(event) => {
            if (event.key === "Escape") event.preventDefault();
          }}
        />
      </div>,
    );
    for (const target of [
      screen.getByLabelText("Last name"),
      screen.getByLabelText("Notes"),
      screen.getByLabelText("Pick"),
      screen.getByTestId("editor"),
      screen.getByTestId("paragraph"),
      screen.getByTestId("claims"),
    ]) {
      fireEvent.keyDown(target, { key: "Escape" });
    }
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: "Enter" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stops listening for Escape once it is gone", () => {
    const onClose = vi.fn();
    const { unmount } = render(<SidePane title="Ann" storageKey={KEY} onClose={onClose} />);
    unmount();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
  });
});
