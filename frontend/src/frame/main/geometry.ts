import { useRailStore } from "./railStore";

export const RAIL_WIDTH_EXPANDED = 260;
export const RAIL_WIDTH_COLLAPSED = 56;
export const HEADER_HEIGHT = 52;
export const PROJECT_SHORTCUT_COUNT = 9;
export const POPOVER_WIDTH = 320;
export const POPOVER_MARGIN = 8;
export const MENU_OFFSET = 6;

export function useRailExpanded(): boolean {
  return useRailStore((state) => state.expanded);
}

export function railWidth(expanded: boolean): number {
  return expanded ? RAIL_WIDTH_EXPANDED : RAIL_WIDTH_COLLAPSED;
}

/** The content area as distances from the window's edges: side panels stay inside it. */
export function contentInsets(expanded: boolean): {
  left: number;
  right: number;
  top: number;
  bottom: number;
} {
  return { left: railWidth(expanded), right: 0, top: HEADER_HEIGHT, bottom: 0 };
}
