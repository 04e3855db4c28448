import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { DateField, OUT_OF_YEARS } from "./DateField";
import { typeDate } from "./testing/dateField";

let changes: string[] = [];
function Host({ withTime = false, initial = "" }: { withTime?: boolean; initial?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <DateField
      label="When"
      value={value}
      withTime={withTime}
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
});
