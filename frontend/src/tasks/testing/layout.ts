import { vi } from "vitest";

/**
 * jsdom lays nothing out: gives each list row (an `li`) a slot `rowHeight` pixels high and `width`
 * wide, in list order, so that a keyboard drag can measure where the rows are. Answers the spy;
 * `mockRestore()` ends it.
 */
export function layoutListRows(rowHeight: number, width: number) {
  return vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (
    this: Element,
  ) {
    const li = this.closest("li");
    const index = li?.parentElement ? Array.from(li.parentElement.children).indexOf(li) : -1;
    const top = index < 0 ? 0 : index * rowHeight;
    const height = index < 0 ? 0 : rowHeight;
    return {
      x: 0,
      y: top,
      top,
      left: 0,
      right: width,
      bottom: top + height,
      width,
      height,
      toJSON: () => ({}),
    } as DOMRect;
  });
}
