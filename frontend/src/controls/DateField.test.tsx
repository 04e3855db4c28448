import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { DateField, OUT_OF_YEARS, isInsideDateCalendar } from "./DateField";
import { typeDate } from "./testing/dateField";

let changes: string[] = [];
function Host({
  withTime = false,
  initial = "",
  wholeDateOnly = false,
}: {
  withTime?: boolean;
  initial?: string;
  wholeDateOnly?: boolean;
}) {
  const [value, setValue] = useState(initial);
  return (
    <DateField
      label="When"
      value={value}
      withTime={withTime}
      wholeDateOnly={wholeDateOnly}
      onChange={(next) => {
        changes.push(next);
        setValue(next);
      }}
    />
  );
}

describe("a date field", () => {
  it.each([
    ["a day", false, "2031-05-04", "2031-05-04"],
    ["a day and a time", true, "2031-05-04T09:30", "2031-05-04T09:30"],
    ["an afternoon time", true, "2031-12-18T17:05", "2031-12-18T17:05"],
  ])("takes %s typed digit by digit", async (_what, withTime, typed, sent) => {
    changes = [];
    render(<Host withTime={withTime} />);
    await typeDate("When", typed);
    expect(changes.at(-1)).toBe(sent);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("steps a segment with the arrows from the date it holds", async () => {
    changes = [];
    const user = userEvent.setup();
    render(<Host initial="2031-05-04" />);
    const day = screen.getByRole("group", { name: "When" }).querySelector('[data-type="day"]')!;
    await user.click(day);
    await user.keyboard("{ArrowUp}{ArrowUp}");
    expect(changes.at(-1)).toBe("2031-05-06");
  });

  it("steps an empty field from today, not from the first year", async () => {
    changes = [];
    const user = userEvent.setup();
    render(<Host />);
    const field = screen.getByRole("group", { name: "When" });
    for (const segment of Array.from(field.querySelectorAll('[role="spinbutton"]'))) {
      await user.click(segment);
      await user.keyboard("{ArrowUp}");
    }
    const now = new Date();
    const two = (n: number) => String(n).padStart(2, "0");
    expect(changes.at(-1)).toBe(
      `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`,
    );
  });

  it.each(["0001-01-01", "2300-06-01"])(
    "refuses %s, outside the years a person plans in, with a text",
    async (typed) => {
      changes = [];
      render(<Host />);
      await typeDate("When", typed);
      expect(changes.at(-1)).toBe("");
      expect(screen.getByRole("alert").textContent).toBe(OUT_OF_YEARS);
      await typeDate("When", "2031-05-04");
      expect(changes.at(-1)).toBe("2031-05-04");
      expect(screen.queryByRole("alert")).toBeNull();
    },
  );

  it("offers a calendar that picks a day", async () => {
    changes = [];
    const user = userEvent.setup();
    render(<Host initial="2031-05-04" />);
    await user.click(screen.getByRole("button", { name: /calendar/i }));
    const grid = await screen.findByRole("grid");
    await user.click(within(grid).getByText("20"));
    expect(changes.at(-1)).toBe("2031-05-20");
  });

  describe("that tells only a whole date", () => {
    const renderWhole = (initial: string) =>
      render(
        <>
          <Host initial={initial} wholeDateOnly />
          <button type="button">elsewhere</button>
        </>,
      );

    it.each([
      ["Enter", "2031-05-04", "2024-11-23", "2024-11-23"],
      ["leaving the field", "2031-05-04", "2024-11-23", "2024-11-23"],
      ["Enter", "", "2024-11-23", "2024-11-23"],
      ["Enter", "2031-05-04", "0999-11-23", ""],
    ])(
      "tells nothing while typing, then the date on %s (from %j)",
      async (how, initial, typed, told) => {
        changes = [];
        const user = userEvent.setup();
        renderWhole(initial);
        await typeDate("When", typed);
        expect(changes).toEqual([]);
        if (how === "Enter") await user.keyboard("{Enter}");
        else await user.click(screen.getByRole("button", { name: "elsewhere" }));
        expect(changes).toEqual([told]);
        expect(screen.queryByRole("alert")?.textContent ?? null).toBe(
          told === "" ? OUT_OF_YEARS : null,
        );
      },
    );

    it("tells a day picked from the calendar at once, and nothing more on leaving", async () => {
      changes = [];
      const user = userEvent.setup();
      renderWhole("2031-05-04");
      await user.click(screen.getByRole("button", { name: /calendar/i }));
      const grid = await screen.findByRole("grid");
      expect(isInsideDateCalendar(grid)).toBe(true);
      await user.click(within(grid).getByText("20"));
      expect(changes).toEqual(["2031-05-20"]);
      await user.click(screen.getByRole("button", { name: "elsewhere" }));
      expect(changes).toEqual(["2031-05-20"]);
    });

    it("tells nothing on leaving when nothing was typed", async () => {
      changes = [];
      const user = userEvent.setup();
      renderWhole("2031-05-04");
      await user.click(
        screen.getByRole("group", { name: "When" }).querySelector('[data-type="day"]')!,
      );
      await user.click(screen.getByRole("button", { name: "elsewhere" }));
      expect(changes).toEqual([]);
    });
  });
});
