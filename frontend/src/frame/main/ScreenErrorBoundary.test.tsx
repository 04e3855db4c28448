import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ScreenErrorBoundary } from "./ScreenErrorBoundary";

let broken = true;
function Screen() {
  if (broken) throw new Error("tasks is not iterable");
  return <p>screen</p>;
}

// React reports a caught render error to the window as well; the boundary is what is tested here.
const quiet = (event: ErrorEvent) => event.preventDefault();

beforeEach(() => {
  broken = true;
  vi.spyOn(console, "error").mockImplementation(() => {});
  window.addEventListener("error", quiet);
  return () => window.removeEventListener("error", quiet);
});

describe("ScreenErrorBoundary", () => {
  it('shows the failure and draws the screen again on "Try again"', () => {
    render(
      <ScreenErrorBoundary>
        <Screen />
      </ScreenErrorBoundary>,
    );
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    expect(screen.getByText("tasks is not iterable")).toBeTruthy();
    broken = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(screen.getByText("screen")).toBeTruthy();
  });

  it("shows its fallback instead when given one", () => {
    render(
      <ScreenErrorBoundary fallback={<p>fallback</p>}>
        <Screen />
      </ScreenErrorBoundary>,
    );
    expect(screen.getByText("fallback")).toBeTruthy();
  });
});
