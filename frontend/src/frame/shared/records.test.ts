import { describe, expect, it } from "vitest";
import { withRecord } from "./records";

describe("a record put into a cached list", () => {
  it("goes last when the list lacks it, in place of its entry when a fetch brought it first", () => {
    const a = { id: "a", v: 1 };
    const b = { id: "b", v: 1 };
    expect(withRecord(undefined, a)).toEqual([a]);
    expect(withRecord([a], b)).toEqual([a, b]);
    const fresh = { id: "a", v: 2 };
    expect(withRecord([a, b], fresh)).toEqual([fresh, b]);
  });
});
