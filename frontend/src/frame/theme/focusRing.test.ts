import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const theme = readFileSync(join(here, "theme.css"), "utf8");
const tokens = readFileSync(join(here, "tokens.css"), "utf8");

/** The rule bodies for `selector`, each with whether it sits inside an `@layer` block. */
function rules(css: string, selector: string): { body: string; layered: boolean }[] {
  const found: { body: string; layered: boolean }[] = [];
  const open: boolean[] = [];
  let at = 0;
  while (at < css.length) {
    const brace = css.indexOf("{", at);
    const close = css.indexOf("}", at);
    if (brace < 0 && close < 0) break;
    if (brace >= 0 && (close < 0 || brace < close)) {
      const head = css
        .slice(css.lastIndexOf("}", brace) + 1, brace)
        .replace(/\/\*[\s\S]*?\*\//g, "");
      const isLayer = head.trim().startsWith("@layer");
      if (head.trim() === selector) {
        found.push({
          body: css.slice(brace + 1, css.indexOf("}", brace)),
          layered: open.includes(true),
        });
      }
      open.push(isLayer);
      at = brace + 1;
    } else {
      open.pop();
      at = close + 1;
    }
  }
  return found;
}

function channel(theme: string, token: string): number[] {
  const start = tokens.indexOf(`:root[data-theme="${theme}"] {`);
  const body = tokens.slice(start, tokens.indexOf("}", start));
  const match = new RegExp(`--${token}:\\s*(\\d+) (\\d+) (\\d+);`).exec(body);
  expect(match, `${theme} --${token}`).not.toBeNull();
  return match!.slice(1).map(Number);
}

function luminance([r, g, b]: number[]): number {
  const lin = (v: number) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

function contrast(a: number[], b: number[]): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe("the focus ring", () => {
  it("is drawn outside every layer, so a utility that removes the outline cannot hide it", () => {
    const ring = rules(theme, ":focus-visible");
    expect(ring).toHaveLength(1);
    expect(ring[0].layered).toBe(false);
    expect(ring[0].body).toMatch(/outline:\s*2px solid rgb\(var\(--ring\)\)/);
  });

  it("is drawn inside a control marked so, where a clipping container would cut it off", () => {
    const inside = rules(theme, '[data-ring="inside"]:focus-visible');
    expect(inside).toHaveLength(1);
    expect(inside[0].layered).toBe(false);
    const offset = /outline-offset:\s*(-?\d+)px/.exec(inside[0].body);
    const width = /outline:\s*(\d+)px/.exec(rules(theme, ":focus-visible")[0].body);
    expect(Number(offset?.[1])).toBeLessThanOrEqual(-Number(width?.[1]));
  });

  it.each(["default", "neon", "paper"])(
    "stands out at least 3:1 from the surfaces it is drawn on in the %s theme",
    (name) => {
      const ring = channel(name, "ring");
      for (const surface of ["background", "shell", "raised"]) {
        expect(contrast(ring, channel(name, surface)), surface).toBeGreaterThanOrEqual(3);
      }
    },
  );
});
