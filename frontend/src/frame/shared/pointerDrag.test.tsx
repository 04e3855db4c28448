import { act, fireEvent, render, screen } from "@testing-library/react";
import { DndContext, useDraggable, useSensor, useSensors } from "@dnd-kit/core";
import { beforeEach, describe, expect, it } from "vitest";
import { DROP_CLICK_MS, PointerDragSensor } from "./pointerDrag";

const pressed: string[] = [];
const drags: string[] = [];

function Card() {
  const { attributes, listeners, setNodeRef } = useDraggable({ id: "card" });
  return (
    <button
      type="button"
      ref={setNodeRef}
      {...attributes}
      {...listeners}
      onClick={() => pressed.push("card")}
    >
      Card
    </button>
  );
}

function Board() {
  const sensors = useSensors(useSensor(PointerDragSensor, { distance: 4 }));
  return (
    <DndContext
      sensors={sensors}
      onDragStart={() => drags.push("start")}
      onDragEnd={() => drags.push("end")}
      onDragCancel={() => drags.push("cancel")}
    >
      <Card />
      <button type="button" onClick={() => pressed.push("other")}>
        Other
      </button>
    </DndContext>
  );
}

const card = () => screen.getByRole("button", { name: "Card" });
const other = () => screen.getByRole("button", { name: "Other" });

function press(button = 0) {
  fireEvent.pointerDown(card(), { clientX: 10, clientY: 10, isPrimary: true, button });
}
const moveTo = (y: number) => fireEvent.pointerMove(document, { clientX: 10, clientY: y });

function drop() {
  press();
  moveTo(12);
  moveTo(40);
  fireEvent.pointerUp(document, { clientX: 10, clientY: 40 });
}

beforeEach(() => {
  pressed.length = 0;
  drags.length = 0;
  render(<Board />);
});

describe("a drag by pointer", () => {
  it("starts only past its distance, with the primary button; a shorter press stays a click", () => {
    press();
    moveTo(13);
    fireEvent.pointerUp(document, { clientX: 10, clientY: 13 });
    fireEvent.click(card(), { detail: 1 });
    expect(drags).toEqual([]);
    expect(pressed).toEqual(["card"]);

    press(2);
    moveTo(40);
    fireEvent.pointerUp(document, { clientX: 10, clientY: 40 });
    expect(drags).toEqual([]);
  });

  it("is cancelled by Escape, after which moving and releasing do nothing", () => {
    press();
    moveTo(40);
    fireEvent.keyDown(document, { code: "Escape", key: "Escape" });
    moveTo(60);
    fireEvent.pointerUp(document, { clientX: 10, clientY: 60 });
    expect(drags).toEqual(["start", "cancel"]);
  });

  it("holds back the click its release makes, and no other", async () => {
    drop();
    expect(drags).toEqual(["start", "end"]);
    // The release's own click, as it lands when the card is let go over itself.
    fireEvent.click(card(), { detail: 1 });
    // Enter on a focused button, or a script's click, in the same moment.
    fireEvent.click(other(), { detail: 0 });
    fireEvent.click(card(), { detail: 0 });
    expect(pressed).toEqual(["other", "card"]);

    await act(() => new Promise((done) => setTimeout(done, DROP_CLICK_MS + 10)));
    fireEvent.click(card(), { detail: 1 });
    expect(pressed).toEqual(["other", "card", "card"]);
  });
});
