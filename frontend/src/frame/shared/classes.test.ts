import { describe, expect, it } from "vitest";
import { joinClasses } from "./classes";

describe("joinClasses", () => {
  it.each([
    [["px-2 text-xs", false, "text-2xs text-neutral-400"], "px-2 text-2xs text-neutral-400"],
    [["text-micro", "text-meta"], "text-meta"],
    [["text-md text-neutral-500"], "text-md text-neutral-500"],
    [["text-4xl", { "text-sm": true, hidden: false }], "text-sm"],
    [[["p-1", ["p-3"]], null, undefined, ""], "p-3"],
    [["text-red-400", "text-neutral-500"], "text-neutral-500"],
  ])("joins %j as %s", (values, expected) => {
    expect(joinClasses(...values)).toBe(expected);
  });
});
