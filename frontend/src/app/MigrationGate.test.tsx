import type { ReactNode } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";

// The frame itself is tested on its own; here only which screen the gate picks matters.
vi.mock("./MainFrame", () => ({ MainFrame: () => <nav aria-label="Main" /> }));

const { MigrationGate } = await import("./MigrationGate");

let shell: CommandShell;

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("run_migration", () => new Promise(() => {}));
});

function wrap(children: ReactNode) {
  return <QueryClientProvider client={new QueryClient()}>{children}</QueryClientProvider>;
}

async function mountGate() {
  const view = render(wrap(<MigrationGate />));
  await act(async () => {});
  return view;
}

describe("MigrationGate in the shell", () => {
  it("draws a blank dark area while it asks", () => {
    shell.answer("needs_migration", () => new Promise(() => {}));
    const { container } = render(wrap(<MigrationGate />));
    expect(container.firstElementChild?.className).toBe("h-full w-full bg-neutral-950");
  });

  it("opens the main frame when no migration is needed", async () => {
    shell.answer("needs_migration", () => false);
    await mountGate();
    expect(screen.getByRole("navigation", { name: "Main" })).toBeTruthy();
    expect(shell.commandsNamed("run_migration")).toHaveLength(0);
  });

  it("shows the migration screen, then the main frame once it settles, without asking again", async () => {
    vi.useFakeTimers();
    shell.answer("needs_migration", () => true);
    await mountGate();
    expect(screen.getByText("Checking your data…")).toBeTruthy();
    act(() => shell.channels[0].onmessage({ name: "migration:done", payload: 13 }));
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.getByRole("navigation", { name: "Main" })).toBeTruthy();
    expect(shell.commandsNamed("needs_migration")).toHaveLength(1);
    vi.useRealTimers();
  });

  it("blocks the frame when the check fails, and lets the user try again", async () => {
    let failing = true;
    shell.answer("needs_migration", () => {
      if (failing) throw "cannot read the data folder to tell its version";
      return false;
    });
    await mountGate();
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("Ordelin could not check your data.");
    expect(alert.textContent).toContain("cannot read the data folder to tell its version");
    expect(screen.queryByRole("navigation", { name: "Main" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await act(async () => {});
    expect(screen.getByRole("alert")).toBeTruthy();
    expect(shell.commandsNamed("needs_migration")).toHaveLength(2);

    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await act(async () => {});
    expect(screen.getByRole("navigation", { name: "Main" })).toBeTruthy();
  });
});
