import { describe, expect, it, vi } from "vitest";
import { loadedOf, type ReadLike } from "./LoadFailure";

const ready: ReadLike = { data: [], status: "success" };
const loading: ReadLike = { status: "pending" };
const refused = (reason: unknown, more: Partial<ReadLike> = {}): ReadLike => ({
  status: "error",
  isError: true,
  error: reason,
  refetch: vi.fn(),
  ...more,
});

describe("loadedOf", () => {
  it.each([
    ["nothing asked", [], "ready"],
    ["every read in", [ready, ready], "ready"],
    ["one still out", [ready, loading], "loading"],
    ["one refused while another is out", [loading, refused("disk")], "failed"],
    // A list already shown is not taken away by a refetch that failed.
    ["a refetch refused over data held", [refused("disk", { data: [1] })], "ready"],
  ] as const)("%s: %s", (_name, reads, state) => {
    expect(loadedOf(...reads).state).toBe(state);
  });

  it("gives the first refusal's text, and trying again asks every refused read again", () => {
    const first = refused("/data/tasks/a.json: invalid JSON at byte 3: expected a value");
    const second = refused(new Error("statuses: Permission denied"), { fetchStatus: "fetching" });
    const loaded = loadedOf(ready, first, second);
    if (loaded.state !== "failed") throw new Error(`not failed: ${loaded.state}`);
    expect(loaded.reason).toBe("/data/tasks/a.json: invalid JSON at byte 3: expected a value");
    expect(loaded.retrying).toBe(true);
    loaded.retry();
    expect(first.refetch).toHaveBeenCalledTimes(1);
    expect(second.refetch).toHaveBeenCalledTimes(1);
  });
});
