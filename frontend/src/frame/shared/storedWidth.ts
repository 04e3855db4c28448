import { useCallback, useState } from "react";

export interface WidthBounds {
  min: number;
  max?: number;
  fallback: number;
}

// The stored widths of the screens' resizable panes. The split views' upper bound depends on the
// container while dragging, so on reading they have none.
export const PANE_WIDTHS = {
  meetingPanel: { key: "qd-meeting-panel-width", bounds: { min: 200, fallback: 260 } },
  topicPanel: { key: "qd-topic-panel-width", bounds: { min: 200, fallback: 260 } },
  actorPane: { key: "qd-actor-pane-width", bounds: { min: 300, max: 720, fallback: 380 } },
  reminderPane: { key: "qd-reminder-pane-width", bounds: { min: 300, max: 720, fallback: 380 } },
  standupPane: { key: "qd-standup-pane-width", bounds: { min: 300, max: 720, fallback: 380 } },
  deadlinePane: { key: "qd-deadline-pane-width", bounds: { min: 300, max: 720, fallback: 380 } },
} as const satisfies Record<string, { key: string; bounds: WidthBounds }>;

export const TASK_PANEL_WIDTH_KEY = "qd-task-panel-width";
export const TASK_PANEL_FALLBACK = 420;

// Local storage may be missing or refuse access (a locked-down profile): every such failure
// reads as 'nothing stored' and a write that fails is dropped.
function readRaw(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function readStoredWidth(key: string, bounds: WidthBounds): number {
  const raw = readRaw(key);
  if (raw === null || raw.trim() === "") return bounds.fallback;
  const width = Number(raw);
  if (!Number.isFinite(width)) return bounds.fallback;
  if (width < bounds.min) return bounds.fallback;
  if (bounds.max !== undefined && width > bounds.max) return bounds.fallback;
  return width;
}

export function storeWidth(key: string, width: number): void {
  try {
    globalThis.localStorage?.setItem(key, String(width));
  } catch {
    // A full or refused storage only costs the remembered width.
  }
}

// The task list keeps its own reading rule: any positive number, no upper bound.
export function readTaskPanelWidth(): number {
  const raw = readRaw(TASK_PANEL_WIDTH_KEY);
  const width = raw === null || raw.trim() === "" ? NaN : Number(raw);
  return Number.isFinite(width) && width > 0 ? width : TASK_PANEL_FALLBACK;
}

export interface PersistedWidth {
  width: number;
  setWidth: (width: number) => void;
  persist: (width: number) => void;
}

export function usePersistedWidth(key: string, bounds: WidthBounds): PersistedWidth {
  const [width, setWidth] = useState(() => readStoredWidth(key, bounds));
  const persist = useCallback((value: number) => storeWidth(key, value), [key]);
  return { width, setWidth, persist };
}
