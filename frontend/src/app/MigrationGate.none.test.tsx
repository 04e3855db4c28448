import { act, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";

vi.mock("./MainFrame", () => ({ MainFrame: () => <nav aria-label="Main" /> }));

const { MigrationGate } = await import("./MigrationGate");

describe("MigrationGate outside the shell", () => {
  it("opens the main frame when the check is refused for want of a backend", async () => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <MigrationGate />
      </QueryClientProvider>,
    );
    await act(async () => {});
    expect(screen.getByRole("navigation", { name: "Main" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
