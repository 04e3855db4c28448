import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { VIRTUAL_GRID_FROM, VirtualCardGrid } from "./VirtualCardGrid";

const names = (count: number) => Array.from({ length: count }, (_, i) => `Card ${i}`);
const grid = (items: readonly string[]) => (
  <VirtualCardGrid
    items={items}
    keyOf={(name) => name}
    card={(name) => <button type="button">{name}</button>}
  />
);
const drawn = () => screen.getAllByRole("button").map((button) => button.textContent);

describe("a card grid shortened by a search", () => {
  // Every fifth card is found: a long grid comes below the length from which grids are long.
  const search = (items: readonly string[]) => items.filter((_, i) => i % 5 === 0);

  it("once long, draws the cards found into the grid already drawn", () => {
    const all = names(150);
    expect(search(all).length).toBeLessThan(VIRTUAL_GRID_FROM);
    const { rerender } = render(grid(all));
    const first = screen.getByRole("button", { name: "Card 0" });
    expect(drawn().length).toBeLessThan(all.length);

    rerender(grid(search(all)));
    expect(screen.getByRole("button", { name: "Card 0" })).toBe(first);
    const now = drawn();
    expect(now.length).toBeGreaterThan(1);
    expect(now).toEqual(search(all).slice(0, now.length));

    rerender(grid(all));
    expect(screen.getByRole("button", { name: "Card 0" })).toBe(first);
    expect(drawn()).toEqual(all.slice(0, drawn().length));
  });

  it("never long, draws every card found", () => {
    const all = names(40);
    const { rerender } = render(grid(all));
    expect(drawn()).toEqual(all);
    rerender(grid(search(all)));
    expect(drawn()).toEqual(search(all));
  });
});
