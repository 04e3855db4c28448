import { fireEvent } from "@testing-library/react";

/**
 * Lets the page scroll in jsdom, which lays nothing out nor scrolls: the page's scroll offset is
 * kept by hand as a virtual list asks for it, each move told with a scroll event. Every box lies at
 * 0 in jsdom, a list's too, so the page's box is put where the list keeps its place within the
 * page's content as it scrolls. Returns what puts the page back.
 */
export function scrollablePage(): () => void {
  const page = document.documentElement;
  let top = 0;
  Object.defineProperty(page, "scrollTop", {
    configurable: true,
    get: () => top,
    set: (to: number) => (top = to),
  });
  page.scrollTo = ((options: ScrollToOptions) => {
    top = options.top ?? top;
    fireEvent.scroll(page);
  }) as typeof page.scrollTo;
  page.getBoundingClientRect = () => new DOMRect(0, top, 0, 0);
  return () => {
    delete (page as { getBoundingClientRect?: unknown }).getBoundingClientRect;
    delete (page as { scrollTop?: number }).scrollTop;
    delete (page as { scrollTo?: unknown }).scrollTo;
  };
}
