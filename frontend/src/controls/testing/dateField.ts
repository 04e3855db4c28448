import { act, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";

/**
 * Types `text` ("YYYY-MM-DD" or "YYYY-MM-DDTHH:mm") into the date field named `name`, segment by
 * segment in whatever order the locale lays them out, as a person types it.
 */
export async function typeDate(name: string, text: string, container: HTMLElement = document.body) {
  const user = userEvent.setup({ delay: null });
  const field = within(container).getByRole("group", { name });
  const [date, time = "00:00"] = text.split("T");
  const [year, month, day] = date.split("-");
  const [hour, minute] = time.split(":");
  const hours = Number(hour);
  const parts: Record<string, string> = {
    year,
    month,
    day,
    hour: field.querySelector('[data-type="dayPeriod"]')
      ? String(hours % 12 === 0 ? 12 : hours % 12).padStart(2, "0")
      : hour,
    minute,
    dayPeriod: hours < 12 ? "a" : "p",
  };
  for (const segment of Array.from(field.querySelectorAll<HTMLElement>("[data-type]"))) {
    const typed = parts[segment.dataset.type ?? ""];
    if (typed === undefined) continue;
    await user.click(segment);
    // An editor's focus a frame late may have taken the caret back.
    if (document.activeElement !== segment) act(() => segment.focus());
    await user.keyboard(typed);
  }
}

/** The date field's value as "YYYY-MM-DD…", "" while it holds none. */
export function dateFieldValue(name: string, container: HTMLElement = document.body): string {
  const field = within(container).getByRole("group", { name });
  const part = (type: string) => field.querySelector<HTMLElement>(`[data-type="${type}"]`);
  const year = part("year");
  if (!year || year.hasAttribute("data-placeholder")) return "";
  const value = (type: string) => part(type)?.getAttribute("aria-valuenow")?.padStart(2, "0") ?? "";
  return `${value("year").padStart(4, "0")}-${value("month")}-${value("day")}`;
}

/** Empties the date field named `name`, segment by segment, as Backspace does. */
export async function clearDate(name: string, container: HTMLElement = document.body) {
  const user = userEvent.setup({ delay: null });
  const field = within(container).getByRole("group", { name });
  for (const segment of Array.from(field.querySelectorAll<HTMLElement>("[data-type]"))) {
    if (segment.dataset.type === "literal") continue;
    await user.click(segment);
    await user.keyboard("{Backspace}{Backspace}{Backspace}{Backspace}");
  }
}
