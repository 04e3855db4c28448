import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";

const css = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "tokens.css"), "utf8");

/** The declarations of the block whose selector list ends with `selector`. */
function block(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  expect(start, selector).toBeGreaterThanOrEqual(0);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  const declarations = new Map<string, string>();
  for (const line of body.split(";")) {
    const at = line.indexOf(":");
    if (at < 0) continue;
    declarations.set(line.slice(0, at).trim(), line.slice(at + 1).trim());
  }
  return declarations;
}

const themes = {
  default: block(`:root[data-theme="default"]`),
  neon: block(`:root[data-theme="neon"]`),
  paper: block(`:root[data-theme="paper"]`),
};
const hues = [
  "neutral",
  "red",
  "emerald",
  "amber",
  "orange",
  "yellow",
  "sky",
  "indigo",
  "violet",
  "teal",
  "rose",
  "pink",
  "cyan",
];
const steps = ["50", "100", "200", "300", "400", "500", "600", "700", "800", "900", "950"];
const semantic = [
  "background",
  "foreground",
  "shell",
  "raised",
  "brand",
  "primary",
  "primary-foreground",
  "scrim",
  "shadow",
  "selection",
  "edge",
  "border",
  "input",
  "ring",
  "muted",
  "muted-foreground",
  "accent",
  "accent-foreground",
];
const triplets = [
  ...hues.flatMap((h) => steps.map((s) => `--${h}-${s}`)),
  ...semantic.map((n) => `--${n}`),
];
const TRIPLET = /^(\d{1,3}) (\d{1,3}) (\d{1,3})$/;

describe("theme tokens", () => {
  it.each(Object.entries(themes))("%s defines the same 207 tokens as the others", (_, tokens) => {
    expect(tokens.size).toBe(207);
    expect([...tokens.keys()].sort()).toEqual([...themes.default.keys()].sort());
  });

  it.each(Object.entries(themes))(
    "%s writes every palette and semantic colour as a triplet",
    (_, tokens) => {
      for (const name of triplets) {
        const match = TRIPLET.exec(tokens.get(name) ?? "");
        expect(match, name).not.toBeNull();
        expect(
          match!.slice(1).every((n) => Number(n) <= 255),
          name,
        ).toBe(true);
      }
    },
  );

  it.each(Object.entries(themes))("%s refers only to tokens it defines", (_, tokens) => {
    for (const [name, value] of tokens) {
      for (const [, used] of value.matchAll(/var\((--[a-z0-9-]+)\)/g))
        expect(tokens.has(used!), `${name} -> ${used}`).toBe(true);
    }
  });

  it.each([
    ["default", "19 19 21", "dark"],
    ["neon", "11 8 32", "dark"],
    ["paper", "247 246 243", "light"],
  ] as const)("%s paints the window as its darkest neutral, %s", (theme, background, scheme) => {
    const tokens = themes[theme];
    expect(tokens.get("--background")).toBe(background);
    expect(tokens.get("--neutral-950")).toBe(background);
    expect(tokens.get("color-scheme")).toBe(scheme);
  });

  it("turns the palette round in paper, so each step keeps its role", () => {
    expect(themes.paper.get("--neutral-100")).toBe("28 27 25");
    expect(themes.paper.get("--red-50")).toBe(themes.default.get("--red-950"));
    expect(themes.paper.get("--red-950")).toBe(themes.default.get("--red-50"));
    expect(themes.paper.get("--red-600")).toBe(themes.default.get("--red-600"));
    expect(themes.paper.get("--scrim")).toBe("28 27 25");
    expect(themes.default.get("--scrim")).toBe("0 0 0");
    expect(themes.neon.get("--sky-400")).toBe("34 228 255");
  });
});

describe("theme on the root element", () => {
  const style = document.createElement("style");
  style.textContent = css;
  document.head.append(style);
  afterEach(() => document.documentElement.removeAttribute("data-theme"));

  it.each([
    [undefined, "19 19 21"],
    ["default", "19 19 21"],
    ["neon", "11 8 32"],
    ["paper", "247 246 243"],
    ["blue", "19 19 21"],
  ])("data-theme %j gives --background %s", (theme, expected) => {
    if (theme !== undefined) document.documentElement.setAttribute("data-theme", theme);
    expect(getComputedStyle(document.documentElement).getPropertyValue("--background").trim()).toBe(
      expected,
    );
  });
});
