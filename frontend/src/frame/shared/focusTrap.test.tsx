import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { useFocusTrap } from "./focusTrap";

function Layer({
  onEscape,
  fallback,
}: {
  onEscape: () => void;
  fallback?: () => HTMLElement | null;
}) {
  const trap = useFocusTrap(onEscape, fallback);
  return (
    <div ref={trap.ref} onKeyDown={trap.onKeyDown} role="dialog">
      <button type="button">First</button>
      <button type="button" disabled>
        Disabled
      </button>
      <input aria-label="Middle" />
      <input
        aria-label="Keeps Escape"
        onKeyDown={(event) => event.key === "Escape" && event.preventDefault()}
      />
      <button type="button" tabIndex={-1}>
        Out of the loop
      </button>
      <button type="button">Last</button>
    </div>
  );
}

function Screen({ keepOpener = true }: { keepOpener?: boolean }) {
  const [open, setOpen] = useState(false);
  const escaped = vi.fn(() => setOpen(false));
  return (
    <>
      <button type="button" id="before">
        Before
      </button>
      {(keepOpener || !open) && (
        <button type="button" onClick={() => setOpen(true)}>
          Opener
        </button>
      )}
      <button type="button" onClick={() => setOpen(false)}>
        Elsewhere
      </button>
      {open && <Layer onEscape={escaped} fallback={() => document.getElementById("before")} />}
    </>
  );
}

const button = (name: string) => screen.getByRole("button", { name });
const tab = (shiftKey = false) =>
  fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey });

function openLayer(keepOpener = true) {
  render(<Screen keepOpener={keepOpener} />);
  button("Opener").focus();
  fireEvent.click(button("Opener"));
  screen.getByRole("dialog");
}

describe("a modal layer holds the keyboard", () => {
  it.each([
    ["Tab from the last control", "Last", false, "First"],
    ["Shift+Tab from the first control", "First", true, "Last"],
  ])("%s wraps round inside the layer", (_, from, shiftKey, to) => {
    openLayer();
    button(from).focus();
    tab(shiftKey);
    expect(document.activeElement).toBe(button(to));
  });

  it("leaves Tab between the layer's inner controls to the browser", () => {
    openLayer();
    screen.getByRole("textbox", { name: "Middle" }).focus();
    const event = new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true });
    document.activeElement!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });

  it("Escape closes it and gives the focus back to its opener", () => {
    openLayer();
    screen.getByRole("textbox", { name: "Middle" }).focus();
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(button("Opener"));
  });

  it("Escape used by a control inside does not close it", () => {
    openLayer();
    screen.getByRole("textbox", { name: "Keeps Escape" }).focus();
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("gives the focus to the fallback when its opener has gone", () => {
    openLayer(false);
    button("Last").focus();
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(document.activeElement).toBe(button("Before"));
  });

  it("leaves the focus where the person put it outside the layer", () => {
    openLayer();
    button("Elsewhere").focus();
    fireEvent.click(button("Elsewhere"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(button("Elsewhere"));
  });
});
