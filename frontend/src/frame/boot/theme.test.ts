import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../shared/testing/commandShell";
import { applyTheme, currentTheme, loadTheme, waitForFonts } from "./theme";

let shell: CommandShell;
const style = document.createElement("style");

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("shell:window|set_background_color", () => null);
  shell.answer("shell:webview|set_background_color", () => null);
  style.textContent = `
    :root { --background: 19 19 21; }
    :root[data-theme="neon"] { --background: 11 8 32; }
    :root[data-theme="paper"] { --background: 247 246 243; }
    :root[data-theme="two"] { --background: 1 2; }
    :root[data-theme="fraction"] { --background: 1 2.5 3; }
  `;
  document.head.append(style);
});

afterEach(() => {
  style.remove();
  document.documentElement.removeAttribute("data-theme");
  vi.useRealTimers();
});

async function windowColours(): Promise<unknown[]> {
  await new Promise((resolve) => setTimeout(resolve, 0));
  return shell.commandsNamed("shell:window|set_background_color").map((args) => args.color);
}

describe("applyTheme", () => {
  it.each([
    ["neon", [[11, 8, 32, 255]]],
    ["paper", [[247, 246, 243, 255]]],
    ["two", []],
    ["fraction", []],
  ])("%s sets the attribute and paints the window %j", async (name, colours) => {
    applyTheme(name);
    expect(document.documentElement.getAttribute("data-theme")).toBe(name);
    expect(await windowColours()).toEqual(colours);
  });

  it("paints the web view after the window, and not when the window refuses", async () => {
    applyTheme("neon");
    await windowColours();
    expect(shell.calls.map((call) => call.cmd)).toEqual([
      "shell:window|set_background_color",
      "shell:webview|set_background_color",
    ]);
    shell.calls.length = 0;
    shell.answer("shell:window|set_background_color", () => {
      throw "refused";
    });
    applyTheme("paper");
    await windowColours();
    expect(shell.calls.map((call) => call.cmd)).toEqual(["shell:window|set_background_color"]);
  });

  it("names the current theme only when the attribute holds one", () => {
    applyTheme("two");
    expect(currentTheme()).toBeUndefined();
    applyTheme("paper");
    expect(currentTheme()).toBe("paper");
  });
});

describe("loadTheme", () => {
  function answerAfter(ms: number, value: unknown, reject = false) {
    return () =>
      new Promise((resolve, fail) => setTimeout(() => (reject ? fail(value) : resolve(value)), ms));
  }

  it.each([
    ["neon after 200 ms", answerAfter(200, "neon"), "neon"],
    ["a name that is no theme", answerAfter(10, "blue"), "default"],
    ["not a text", answerAfter(10, 7), "default"],
    ["the core refusing", answerAfter(10, "settings: broken", true), "default"],
    ["no answer before the cap", answerAfter(2000, "paper"), "default"],
    [
      "a fetch that throws at once",
      () => {
        throw new Error("sync");
      },
      "default",
    ],
  ])("%s applies %s", async (_name, fetch, expected) => {
    vi.useFakeTimers();
    const result = loadTheme(fetch);
    await vi.advanceTimersByTimeAsync(1500);
    expect(await result).toBe(expected);
    expect(document.documentElement.getAttribute("data-theme")).toBe(expected);
    // A late answer changes nothing.
    await vi.advanceTimersByTimeAsync(1000);
    expect(document.documentElement.getAttribute("data-theme")).toBe(expected);
  });
});

describe("waitForFonts", () => {
  const fontSet = (load: () => Promise<unknown>) =>
    ({ load: vi.fn(load) }) as unknown as FontFaceSet;

  it("asks for the three sans faces at 14px", async () => {
    const fonts = fontSet(() => Promise.resolve([]));
    await waitForFonts(fonts);
    expect((fonts.load as ReturnType<typeof vi.fn>).mock.calls.map((call) => call[0])).toEqual([
      '400 14px "Geist"',
      '500 14px "Geist"',
      '600 14px "Geist"',
    ]);
  });

  it.each([
    ["a face that fails", () => Promise.reject(new Error("404"))],
    ["a face that never loads", () => new Promise(() => {})],
    [
      "a font set that throws",
      () => {
        throw new Error("sync");
      },
    ],
  ])("resolves despite %s", async (_name, load) => {
    vi.useFakeTimers();
    const waited = waitForFonts(fontSet(load));
    await vi.advanceTimersByTimeAsync(1500);
    await expect(waited).resolves.toBeUndefined();
  });

  it("resolves at once without a font set", async () => {
    await expect(waitForFonts(undefined)).resolves.toBeUndefined();
  });
});
