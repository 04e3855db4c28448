import { clsx, type ClassValue } from "clsx";
import { extendTailwindMerge } from "tailwind-merge";

// The style sheet's own font-size scale; tailwind-merge must know these as font sizes so that
// `text-2xs` replaces `text-xs` while a text colour beside it survives.
export const FONT_SIZES = [
  "micro",
  "2xs",
  "xs",
  "meta",
  "sm",
  "md",
  "lg",
  "xl",
  "2xl",
  "3xl",
  "4xl",
] as const;

const mergeClasses = extendTailwindMerge({
  extend: { classGroups: { "font-size": [{ text: [...FONT_SIZES] }] } },
});

export function joinClasses(...values: ClassValue[]): string {
  return mergeClasses(clsx(values));
}

export const PRIMARY_COLORS = "bg-primary text-primary-foreground enabled:hover:brightness-90";
export const PRIMARY_BUTTON = `${PRIMARY_COLORS} rounded-lg px-3 py-1.5 text-xs font-medium disabled:opacity-40`;
export const INLINE_SUBMIT = `shrink-0 ${PRIMARY_BUTTON}`;
export const SECTION_LABEL = "text-2xs font-semibold uppercase tracking-wider text-neutral-500";
export const PAGE_TITLE = "text-3xl font-semibold tracking-tight text-neutral-50";
export const HOVER_BRIGHTEN = "hover:text-neutral-200";
export const SELECTED_SURFACE = "bg-neutral-800 ring-1 ring-edge";
export const FOCUS_RING = "focus:outline-none focus:ring-1 focus:ring-edge";
export const ROW_ICON = "h-4 w-4 shrink-0 text-neutral-400";
export const STRONG_TEXT = "text-neutral-200";
export const INLINE_INPUT =
  "flex-1 bg-transparent text-sm text-neutral-100 outline-none placeholder:text-neutral-500";
export const TOGGLE_ON = "bg-neutral-700 text-neutral-100";
export const TOGGLE_OFF = "text-neutral-400 hover:text-neutral-200";

export type HeadingLevel = 1 | 2 | 3;
export const HEADING_TAGS: Record<HeadingLevel, "h1" | "h2" | "h3"> = { 1: "h1", 2: "h2", 3: "h3" };
export const HEADING_CLASSES: Record<HeadingLevel, string> = {
  1: "text-2xl font-bold",
  2: "text-xl font-semibold",
  3: "text-lg font-medium",
};
