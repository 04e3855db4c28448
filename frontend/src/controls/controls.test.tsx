import { useState } from "react";
import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { AnimatePresence } from "framer-motion";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { useHeaderSearch } from "../frame/main/headerSlots";
import { useOverlayCounter } from "../frame/main/overlayCounter";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { CardButton, DeleteCorner, RefusalText } from "./Controls";
import { QuickAddRow } from "./QuickAdd";
import { CreatePanel } from "./CreatePanel";
import { SelectMenu } from "./SelectMenu";
import { useCreateRequest, useRefusal, useSectionSearch } from "./hooks";

describe("DeleteCorner", () => {
  it("asks first; No goes back to rest, Yes deletes once", async () => {
    const user = userEvent.setup();
    let deleted = 0;
    render(<DeleteCorner label="Plan" onDelete={() => deleted++} />);
    await user.click(screen.getByRole("button", { name: "Delete Plan" }));
    expect(screen.getByText("Delete?")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "No" }));
    expect(deleted).toBe(0);
    await user.click(screen.getByRole("button", { name: "Delete Plan" }));
    await user.click(screen.getByRole("button", { name: "Yes" }));
    expect(deleted).toBe(1);
    expect(screen.getByRole("button", { name: "Delete Plan" })).toBeTruthy();
  });
});

describe("the direction of typed text", () => {
  it("lets a quick-add field and a card follow the text written in them", () => {
    render(
      <>
        <QuickAddRow
          icon={null}
          label="What to remember…"
          placeholder="What to remember…"
          value="להתקשר לדנה"
          onChange={() => {}}
          onKeyDown={() => {}}
          canAdd={false}
          onAdd={() => {}}
        />
        <CardButton label="תכנון" open={false} onOpen={() => {}}>
          תכנון
        </CardButton>
      </>,
    );
    expect(screen.getByRole("textbox", { name: "What to remember…" }).getAttribute("dir")).toBe(
      "auto",
    );
    expect(screen.getByRole("button", { name: "תכנון" }).getAttribute("dir")).toBe("auto");
  });
});

describe("useRefusal", () => {
  it("shows a rejection's text and clears it on the next success", () => {
    const { result } = renderHook(() => useRefusal());
    const handlers = result.current.handlers;
    act(() => handlers.onError("title cannot be empty"));
    expect(result.current.refusal).toBe("title cannot be empty");
    const { rerender } = render(<RefusalText text={result.current.refusal} />);
    expect(screen.getByRole("alert").textContent).toBe("title cannot be empty");
    act(() => handlers.onError(new Error("not found")));
    expect(result.current.refusal).toBe("not found");
    act(() => handlers.onSuccess());
    expect(result.current.refusal).toBeNull();
    expect(result.current.handlers).toBe(handlers);
    rerender(<RefusalText text={result.current.refusal} />);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("CreatePanel", () => {
  it("closes on a click outside it, not inside, and holds an overlay claim while shown", async () => {
    const user = userEvent.setup();
    let closed = 0;
    const view = render(
      <CreatePanel onClose={() => closed++}>
        <button type="button">Inside</button>
      </CreatePanel>,
    );
    expect(useOverlayCounter.getState().openCount).toBe(1);
    await user.click(screen.getByRole("button", { name: "Inside" }));
    await user.click(screen.getByTestId("create-panel"));
    expect(closed).toBe(0);
    await user.click(
      screen.getByTestId("create-panel").parentElement!.previousElementSibling as HTMLElement,
    );
    expect(closed).toBe(1);
    view.unmount();
    expect(useOverlayCounter.getState().openCount).toBe(0);
  });

  it("while leaving lets the pointer through to the window and closes nothing more", () => {
    let closed = 0;
    const Screen = ({ open }: { open: boolean }) => (
      <AnimatePresence>
        {open && (
          <CreatePanel key="panel" onClose={() => closed++}>
            <input aria-label="Title" />
          </CreatePanel>
        )}
      </AnimatePresence>
    );
    const view = render(<Screen open />);
    view.rerender(<Screen open={false} />);
    // The leaving panel is still drawn for its fade, but no longer takes a click or the claim.
    const panel = screen.getByTestId("create-panel");
    const backdrop = panel.parentElement!.previousElementSibling as HTMLElement;
    expect(panel.className).toContain("pointer-events-none");
    expect(backdrop.className).toContain("pointer-events-none");
    fireEvent.click(backdrop);
    expect(closed).toBe(0);
    expect(useOverlayCounter.getState().openCount).toBe(0);
    view.unmount();
  });
});

describe("section hooks", () => {
  it("shows the header search while mounted and hides and clears it after", () => {
    const view = renderHook(({ placeholder }) => useSectionSearch(placeholder), {
      initialProps: { placeholder: "Search topics…" },
    });
    expect(useHeaderSearch.getState()).toMatchObject({
      enabled: true,
      placeholder: "Search topics…",
    });
    act(() => useHeaderSearch.getState().setQuery("x"));
    expect(view.result.current).toBe("x");
    view.rerender({ placeholder: "Search people…" });
    expect(useHeaderSearch.getState().placeholder).toBe("Search people…");
    view.unmount();
    expect(useHeaderSearch.getState()).toMatchObject({ enabled: false, query: "" });
  });

  it("ties a create form to the navigation's create request", () => {
    useNavigation.setState({
      ...initialNavigationState(),
      selectedProjectId: "p",
      selectedSection: "home",
    });
    const { result } = renderHook(() => useCreateRequest("meetings"));
    expect(result.current.open).toBe(false);
    act(() => result.current.start());
    expect(result.current.open).toBe(true);
    expect(useNavigation.getState().selectedSection).toBe("meetings");
    act(() => result.current.end());
    expect(result.current.open).toBe(false);
  });
});

describe("SelectMenu", () => {
  const OPTIONS = [
    { value: "", label: "No project" },
    { value: "a", label: "Alpha" },
    { value: "b", label: "A project whose name is far too long for the field" },
  ];

  function Picker({ onChange }: { onChange: (value: string) => void }) {
    const [value, setValue] = useState("");
    return (
      <SelectMenu
        label="Project"
        value={value}
        options={OPTIONS}
        onChange={(next) => {
          setValue(next);
          onChange(next);
        }}
      />
    );
  }

  it("opens a list of its options, picks with the keys or a click, and names the choice on hover", async () => {
    const user = userEvent.setup();
    const chosen: string[] = [];
    render(<Picker onChange={(value) => chosen.push(value)} />);
    const field = screen.getByRole("combobox", { name: "Project" });
    expect(field.getAttribute("aria-expanded")).toBe("false");

    await user.click(field);
    const list = screen.getByRole("listbox", { name: "Project" });
    expect(document.activeElement).toBe(list);
    expect(screen.getByRole("option", { name: "No project" }).getAttribute("aria-selected")).toBe(
      "true",
    );
    await user.keyboard("{ArrowDown}{ArrowDown}{Enter}");
    expect(chosen).toEqual(["b"]);
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(field.textContent).toBe(OPTIONS[2].label);
    expect(field.getAttribute("title")).toBe(OPTIONS[2].label);

    await user.click(field);
    await user.click(screen.getByRole("option", { name: "Alpha" }));
    expect(chosen).toEqual(["b", "a"]);

    await user.click(field);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(chosen).toEqual(["b", "a"]);
  });
});
