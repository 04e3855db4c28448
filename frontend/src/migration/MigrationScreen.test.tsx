import { StrictMode } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { MigrationScreen } from "./MigrationScreen";

let shell: CommandShell;

beforeEach(() => {
  shell = installCommandShell();
  // The run stays open: what the screen shows comes from the channel alone.
  shell.answer("run_migration", () => new Promise<null>(() => {}));
});

afterEach(() => {
  vi.useRealTimers();
});

function send(name: string, payload?: unknown) {
  const channel = shell.channels.at(-1)!;
  act(() => channel.onmessage(payload === undefined ? { name } : { name, payload }));
}

async function mount(onSettled = vi.fn()) {
  render(
    <StrictMode>
      <MigrationScreen onSettled={onSettled} />
    </StrictMode>,
  );
  await act(async () => {});
  return onSettled;
}

describe("MigrationScreen", () => {
  it("starts one run even when mounted twice, handing its channel to the core", async () => {
    await mount();
    expect(shell.commandsNamed("run_migration")).toHaveLength(1);
    expect(shell.commandsNamed("run_migration")[0].onEvent).toBe(shell.channels[0]);
    expect(screen.getByText("Checking your data…")).toBeTruthy();
  });

  it("shows an outdated folder being upgraded and hands over 2 s after it is done", async () => {
    vi.useFakeTimers();
    const onSettled = await mount();
    const seen: string[] = [];
    const status = () => screen.getByRole("status").textContent ?? "";

    send("migration:start");
    seen.push(status());
    send("migration:backed-up", "/data/_backup/pre-migration");
    seen.push(status());
    for (const index of [1, 2, 3]) {
      send("migration:progress", { stepIndex: index, stepCount: 3, description: `step ${index}` });
      seen.push(status());
    }
    send("migration:done", 13);
    seen.push(status());
    expect(seen).toEqual([
      "Checking your data…",
      "Backing up your data…",
      "Updating data format (1 of 3)step 1",
      "Updating data format (2 of 3)step 2",
      "Updating data format (3 of 3)step 3",
      "Your data store has been migrated to the latest version.",
    ]);

    act(() => vi.advanceTimersByTime(1999));
    expect(onSettled).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onSettled).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      "rolled-back with the core text",
      "migration:rolled-back",
      "step 4 failed: disk full",
      "step 4 failed: disk full",
    ],
    [
      "rolled-back without a payload",
      "migration:rolled-back",
      null,
      "Migration failed; your data was restored.",
    ],
    ["error with the core text", "migration:error", "cannot restore: gone", "cannot restore: gone"],
    [
      "error without a payload",
      "migration:error",
      null,
      "Migration failed and could not be rolled back.",
    ],
    [
      "refused",
      "migration:refused",
      "the settings file cannot be read",
      "the settings file cannot be read",
    ],
  ])("%s shows the message", async (_name, event, payload, shown) => {
    await mount();
    send(event, payload);
    expect(screen.getByText(shown)).toBeTruthy();
  });

  it("lets a rolled-back run continue at once, but offers no way past an error or a refusal", async () => {
    const onSettled = await mount();
    send("migration:refused", "no");
    expect(screen.queryByRole("button")).toBeNull();
    send("migration:error", "broken");
    expect(screen.getByText("Migration failed.")).toBeTruthy();
    expect(screen.getByText("A backup of your data was preserved before this ran.")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
    send("migration:rolled-back", "undone");
    expect(screen.getByText("Your data was not changed — nothing was lost.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(onSettled).toHaveBeenCalledTimes(1);
  });

  it('does not hand over when the screen leaves "done" before the timer', async () => {
    vi.useFakeTimers();
    const onSettled = await mount();
    send("migration:done", 13);
    act(() => vi.advanceTimersByTime(1000));
    send("migration:error", "late");
    act(() => vi.advanceTimersByTime(5000));
    expect(onSettled).not.toHaveBeenCalled();
  });

  it("stays in its last state when the run itself fails", async () => {
    shell.answer("run_migration", () => {
      throw "migration already running";
    });
    await mount();
    expect(screen.getByText("Checking your data…")).toBeTruthy();
  });
});
