import { describe, expect, it } from "vitest";
import { PROJECT_COLORS, nameConfirmed, projectColor, projectInitial, relativeTime } from "./model";

function hashColor(id: string): string {
  let h = 0n;
  for (const unit of Array.from({ length: id.length }, (_, i) => id.charCodeAt(i)))
    h = (h * 31n + BigInt(unit)) % 2n ** 32n;
  return PROJECT_COLORS[Number(h % 9n)];
}

describe("projectColor", () => {
  it.each([
    ["a"],
    ["b"],
    [""],
    ["7f0c2a2e-2a43-4c43-9d2b-2d0f4a8e9b11"],
    ["z".repeat(200)],
    ["ünïcødé 😀"],
  ])("follows the hash rule for %s", (id) => {
    expect(projectColor(id)).toBe(hashColor(id));
    expect(projectColor(id)).toBe(projectColor(id));
  });

  it("gives different ids colours from the palette", () => {
    expect(projectColor("a")).toBe(PROJECT_COLORS[97 % 9]);
    expect(projectColor("b")).toBe(PROJECT_COLORS[98 % 9]);
  });
});

describe("projectInitial", () => {
  it.each([
    ["launch", "L"],
    ["  beta", "B"],
    ["😀 party", "😀"],
    ["", "?"],
    ["   ", "?"],
  ])("%j gives %j", (name, initial) => {
    expect(projectInitial(name)).toBe(initial);
  });
});

describe("nameConfirmed", () => {
  it.each([
    ["launch", "Launch", false],
    ["Launch  ", "Launch", true],
    ["Launch", " Launch ", true],
    ["Launc", "Launch", false],
  ])("%j against %j", (typed, name, ok) => {
    expect(nameConfirmed(typed, name)).toBe(ok);
  });
});

describe("relativeTime", () => {
  const now = new Date(2024, 5, 15, 18, 30, 0);
  const ago = (ms: number) => new Date(now.getTime() - ms).toISOString();
  const minute = 60_000;
  const hour = 60 * minute;

  it.each([
    ["59 s ago", ago(59_000), "just now"],
    ["in the future", ago(-5 * minute), "just now"],
    ["5 min ago", ago(5 * minute + 1000), "5 min ago"],
    ["61 min ago, same day", ago(61 * minute), "1 h ago"],
    ["25 h ago", ago(25 * hour), "yesterday"],
    ["3 days ago", ago(3 * 24 * hour), "3 days ago"],
  ])("%s", (_name, value, label) => {
    expect(relativeTime(value, now)).toBe(label);
  });

  it("gives the short date after a week, with the year only when it differs", () => {
    const eightDays = new Date(2024, 5, 7, 12, 0, 0);
    expect(relativeTime(eightDays.toISOString(), now)).toBe(
      eightDays.toLocaleDateString(undefined, { month: "short", day: "numeric" }),
    );
    const lastYear = new Date(2023, 11, 1, 12, 0, 0);
    expect(relativeTime(lastYear.toISOString(), now)).toContain("2023");
  });
});
