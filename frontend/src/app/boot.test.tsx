import { act, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { settingsService } from "../frame/bridge";
import { queryClient } from "../frame/data";
import { blockRegistry } from "../editor/blockRegistry";
import { boot } from "./boot";

describe("boot outside the shell", () => {
  it("applies the default theme, draws nothing before it has settled, then opens the main frame", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const root = document.createElement("div");
    document.body.append(root);
    const started = boot(root);
    expect(root.childElementCount).toBe(0);
    await act(() => started);
    expect(document.documentElement.getAttribute("data-theme")).toBe("default");
    await waitFor(() => expect(screen.getByRole("navigation", { name: "Main" })).toBeTruthy());
    expect([...blockRegistry.keys()]).toEqual([
      "urn:qd:node:text",
      "urn:qd:node:heading",
      "urn:qd:node:checklist",
      "urn:qd:node:radiobutton",
      ...["wiki", "meeting", "task", "project", "standup"].flatMap((kind) => [
        `urn:qd:node:${kind}-block`,
        `urn:qd:node:${kind}-content-group`,
      ]),
    ]);
    await expect(settingsService.getTheme()).rejects.toThrow(
      "Settings: no backend (the app is not running in its shell)",
    );
    // The frame's reads retry once after a second; the page must not draw after the test's window
    // is gone.
    await waitFor(() => expect(queryClient.isFetching()).toBe(0), { timeout: 5000 });
  });
});
