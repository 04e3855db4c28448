import { setWindowBackground } from "../bridge/runtime";

export const THEMES = ["default", "neon", "paper"] as const;
export type ThemeName = (typeof THEMES)[number];
export const THEME_LABELS: Record<ThemeName, string> = {
  default: "Default",
  neon: "Neon",
  paper: "Paper",
};
export const DEFAULT_THEME: ThemeName = "default";

export const THEME_WAIT_MS = 1500;
export const FONT_WAIT_MS = 1500;

// The faces that the first screen draws with; the rest arrive later through font-display: swap.
export const BOOT_FONT_FACES = [
  '400 14px "Geist"',
  '500 14px "Geist"',
  '600 14px "Geist"',
] as const;

export function isThemeName(value: unknown): value is ThemeName {
  return typeof value === "string" && (THEMES as readonly string[]).includes(value);
}

// The window behind the page takes the theme's background too, so resizing or a slow paint never
// shows a colour of another theme. The colour is read back from the style sheet rather than kept
// twice; a value that is not three whole numbers leaves the window as it is.
export function applyTheme(name: string): void {
  const root = document.documentElement;
  root.setAttribute("data-theme", name);
  const raw = getComputedStyle(root).getPropertyValue("--background").trim();
  const parts = raw === "" ? [] : raw.split(/\s+/).map(Number);
  if (parts.length === 3 && parts.every((part) => Number.isInteger(part))) {
    setWindowBackground(parts[0], parts[1], parts[2]);
  }
}

export function currentTheme(): ThemeName | undefined {
  const value = document.documentElement.getAttribute("data-theme");
  return isThemeName(value) ? value : undefined;
}

export async function loadTheme(
  fetchTheme: () => Promise<unknown>,
  cap: number = THEME_WAIT_MS,
): Promise<ThemeName> {
  let result: ThemeName = DEFAULT_THEME;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<undefined>((resolve) => {
    timer = setTimeout(() => resolve(undefined), cap);
  });
  // Called from a microtask so that a fetch that throws at once counts as a rejection.
  const fetched = Promise.resolve().then(fetchTheme);
  try {
    const answer = await Promise.race([fetched, timeout]);
    if (isThemeName(answer)) result = answer;
  } catch {
    // The core's error or "no backend": the default stays.
  } finally {
    clearTimeout(timer);
  }
  applyTheme(result);
  return result;
}

export async function waitForFonts(
  fontSet: FontFaceSet | undefined = globalThis.document?.fonts,
): Promise<void> {
  if (!fontSet) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, FONT_WAIT_MS);
  });
  const loading = Promise.resolve()
    .then(() => Promise.all(BOOT_FONT_FACES.map((face) => fontSet.load(face))))
    .then(
      () => undefined,
      () => undefined,
    );
  try {
    await Promise.race([loading, timeout]);
  } finally {
    clearTimeout(timer);
  }
}
