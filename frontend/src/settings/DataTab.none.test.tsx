import { act, fireEvent, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { DataTab } from "./DataTab";

describe("data tab outside the shell", () => {
  it("ends both actions with the refusal of the settings service", async () => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <DataTab />
      </QueryClientProvider>,
    );
    const refusal = "Error: Settings: no backend (the app is not running in its shell)";
    await act(
      async () => void fireEvent.click(screen.getByRole("button", { name: "Seed Demo Project" })),
    );
    await act(
      async () => void fireEvent.click(screen.getByRole("button", { name: "Purge All Data" })),
    );
    await act(
      async () => void fireEvent.click(screen.getByRole("button", { name: "Confirm Purge" })),
    );
    expect(screen.getAllByRole("alert").map((line) => line.textContent)).toEqual([
      refusal,
      refusal,
    ]);
  });
});
