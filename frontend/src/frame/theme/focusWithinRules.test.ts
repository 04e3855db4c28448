import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { compile } from "tailwindcss";
import { describe, expect, it } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const sources = resolve(here, "../..");
const modules = resolve(sources, "../node_modules");

/** The page's style sheet as the build makes it for `candidates` (the font faces left out). */
async function styleSheet(candidates: string[]): Promise<string> {
  const entry = join(sources, "index.css");
  const compiler = await compile(readFileSync(entry, "utf8"), {
    base: sources,
    loadStylesheet: async (id, base) => {
      if (id.startsWith("@fontsource/")) return { path: id, base, content: "" };
      const path =
        id === "tailwindcss" ? join(modules, "tailwindcss/index.css") : resolve(base, id);
      return { path, base: dirname(path), content: readFileSync(path, "utf8") };
    },
  });
  return compiler.build(candidates);
}

/** Every class of the front end's sources written with the `group-focus-within` variant. */
function focusWithinClasses(): string[] {
  const found = new Set<string>();
  const walk = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name))
        for (const match of readFileSync(path, "utf8").matchAll(/group-focus-within:[\w/.-]+/g))
          found.add(match[0]);
    }
  };
  walk(sources);
  return [...found].sort();
}

/** The selectors of the rules in `css` that mention :focus-within. */
function focusWithinSelectors(css: string): string[] {
  return [...css.matchAll(/([^{}]*:focus-within[^{}]*)\{/g)].map((match) => match[1].trim());
}

describe("rules under a :focus-within", () => {
  it("name the element that holds the focus by its class, so a focus change looks under no other", async () => {
    const classes = focusWithinClasses();
    expect(classes.length).toBeGreaterThan(0);
    const selectors = focusWithinSelectors(await styleSheet(classes));
    expect(selectors.length).toBe(classes.length);
    for (const selector of selectors) {
      // `:where(.group):focus-within` leaves the web view no class to go by: every element above
      // the focus has its whole subtree matched again at each focus change.
      expect(selector).not.toMatch(/:where\([^)]*\):focus-within/);
      expect(selector).toMatch(/\.group:focus-within/);
    }
  });
});
