import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { compile } from "tailwindcss";
import { describe, expect, it } from "vitest";
import { FONT_SIZES } from "../shared/classes";

// The style sheet compiled as the build compiles it (the page's own entry with Tailwind and the
// theme), asked for the classes in question only.
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);

async function utilities(classes: string[]): Promise<string> {
  const entry = await readFile(join(here, "../../index.css"), "utf8");
  const compiler = await compile(entry.replace(/^@import "@fontsource[^\n]*$/gm, ""), {
    base: resolve(here, "../.."),
    loadStylesheet: async (id: string, base: string) => {
      const path =
        id === "tailwindcss" ? require.resolve("tailwindcss/index.css") : resolve(base, id);
      return { path, base: dirname(path), content: await readFile(path, "utf8") };
    },
  });
  return compiler.build(classes);
}

function rule(css: string, name: string): string {
  const start = css.indexOf(`.${name} {`);
  expect(start, name).toBeGreaterThanOrEqual(0);
  return css.slice(start, css.indexOf("}", start));
}

describe("font sizes of the style sheet", () => {
  const scale: Record<(typeof FONT_SIZES)[number], [string, string]> = {
    micro: ["10px", "14px"],
    "2xs": ["11px", "16px"],
    xs: ["12px", "16px"],
    meta: ["13px", "18px"],
    sm: ["14px", "20px"],
    md: ["15px", "24px"],
    lg: ["18px", "28px"],
    xl: ["20px", "28px"],
    "2xl": ["24px", "32px"],
    "3xl": ["28px", "36px"],
    "4xl": ["34px", "40px"],
  };

  it("gives every named size its size and line height", async () => {
    const css = await utilities(FONT_SIZES.map((size) => `text-${size}`));
    for (const size of FONT_SIZES) {
      const [fontSize, lineHeight] = scale[size];
      const body = rule(css, `text-${size}`);
      expect(body, size).toContain(`font-size: ${fontSize};`);
      expect(body, size).toContain(lineHeight);
    }
  });

  it("keeps a size and a colour side by side", async () => {
    const css = await utilities(["text-2xs", "text-neutral-500"]);
    expect(rule(css, "text-neutral-500")).toContain("color: rgb(var(--neutral-500))");
    expect(rule(css, "text-2xs")).not.toContain("color");
  });
});
