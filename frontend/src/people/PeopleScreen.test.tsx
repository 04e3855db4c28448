import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, onTestFinished } from "vitest";
import { useHeaderActions, useHeaderSearch } from "../frame/main/headerSlots";
import { initialNavigationState, useNavigation } from "../frame/navigation";
import { testClient, withClient } from "../tasks/testing/render";
import { scrollablePage } from "../frame/shared/testing/scrollablePage";
import { PeopleScreen } from "./PeopleScreen";
import { fakeActors, wireActor, type FakeActors, type WireActor } from "./testing/fakeActors";

let core: FakeActors;

function renderScreen(actors: WireActor[], selectedPageId: string | null = null) {
  core = fakeActors(actors);
  useNavigation.setState({
    ...initialNavigationState(),
    selectedProjectId: "p1",
    selectedSection: "actors",
    selectedPageId,
    sectionPages: { actors: selectedPageId },
  });
  const Wrapper = withClient(testClient());
  return render(
    <Wrapper>
      <PeopleScreen projectId="p1" />
    </Wrapper>,
  );
}

const pane = () => screen.getByRole("complementary");
const editor = () => within(pane());
const cards = () =>
  screen
    .queryAllByRole("button")
    .filter((b) => b.hasAttribute("aria-pressed"))
    .map((b) => b.getAttribute("aria-label"));
const lastUpdate = () => core.sent("update_actor").at(-1);

beforeEach(() => {
  useHeaderSearch.getState().disable();
  localStorage.clear();
});

describe("the people editor", () => {
  const kept = { n: 1, o: { x: 1 }, flag: true, none: null, role: "lead" };
  const ann = wireActor("ann", { name: "Ann", lastName: "Lee", attributes: kept });

  it("shows stored values as JSON text and sends untouched ones back unchanged on a rename", async () => {
    const user = userEvent.setup();
    renderScreen([ann], "ann");
    await screen.findByRole("complementary");
    expect(
      editor()
        .getAllByLabelText("Attribute value")
        .map((i) => (i as HTMLInputElement).value),
    ).toEqual(["1", '{"x":1}', "true", "null", "lead"]);

    const first = editor().getByLabelText("First name");
    await user.clear(first);
    await user.type(first, "Anna");
    await user.tab();
    await waitFor(() => expect(core.sent("update_actor")).toHaveLength(1));
    expect(JSON.stringify(lastUpdate())).toBe(
      JSON.stringify({ id: "ann", name: "Anna", lastName: "Lee", attributes: kept }),
    );
    expect(JSON.stringify(core.actors[0].attributes)).toBe(
      '{"n":1,"o":{"x":1},"flag":true,"none":null,"role":"lead"}',
    );
    await waitFor(() => expect(cards()).toEqual(["Anna Lee"]));
  });

  it("sends an edited row as its text and leaves the others as they were", async () => {
    const user = userEvent.setup();
    renderScreen([ann], "ann");
    await screen.findByRole("complementary");
    const values = editor().getAllByLabelText("Attribute value");
    await user.clear(values[0]);
    await user.type(values[0], "2");
    await user.tab();
    await waitFor(() => expect(core.sent("update_actor")).toHaveLength(1));
    expect(JSON.stringify(lastUpdate()!.attributes)).toBe(
      '{"n":"2","o":{"x":1},"flag":true,"none":null,"role":"lead"}',
    );
  });

  it("refuses a first name cleared and left: saves nothing, says why and shows the stored name", async () => {
    const user = userEvent.setup();
    renderScreen([ann], "ann");
    await screen.findByRole("complementary");
    await user.clear(editor().getByLabelText("First name"));
    await user.click(editor().getByLabelText("Last name"));
    expect(core.sent("update_actor")).toEqual([]);
    expect(editor().getByRole("alert").textContent).toBe("name cannot be empty");
    expect((editor().getByLabelText("First name") as HTMLInputElement).value).toBe("Ann");
    // Leaving the last name saves the names the fields show again, the stored first name among them.
    await user.tab();
    expect(core.sent("update_actor").map((sent) => sent.name)).toEqual(["Ann"]);
    expect(core.actors[0].name).toBe("Ann");
  });

  it("keeps a blank-keyed row in the editor without saving it; the later of two keys wins", async () => {
    const user = userEvent.setup();
    renderScreen([wireActor("bo", { name: "Bo", attributes: {} })], "bo");
    await screen.findByRole("complementary");
    const add = editor().getByRole("button", { name: "Add attribute" });
    await user.click(add);
    await user.click(add);
    await user.click(add);
    expect(core.sent("update_actor")).toEqual([]);
    const keys = () => editor().getAllByLabelText("Attribute key");
    const values = () => editor().getAllByLabelText("Attribute value");
    await user.type(keys()[0], "role");
    await user.type(values()[0], "a");
    await user.type(keys()[1], "   ");
    await user.type(values()[1], "lost");
    await user.type(keys()[2], "role");
    await user.type(values()[2], "b");
    await user.tab();
    await waitFor(() => expect(core.actors[0].attributes).toEqual({ role: "b" }));
    expect(keys()).toHaveLength(3);
  });

  it("removes a row and saves the rest at once", async () => {
    const user = userEvent.setup();
    renderScreen([ann], "ann");
    await screen.findByRole("complementary");
    await user.click(editor().getAllByRole("button", { name: "Remove attribute" })[1]);
    await waitFor(() => expect(core.sent("update_actor")).toHaveLength(1));
    expect(JSON.stringify(lastUpdate()!.attributes)).toBe(
      '{"n":1,"flag":true,"none":null,"role":"lead"}',
    );
    expect(editor().getAllByTestId("attribute-row")).toHaveLength(4);
  });

  it("shows a refused save in the list as stored", async () => {
    const user = userEvent.setup();
    renderScreen([ann], "ann");
    await screen.findByRole("complementary");
    core.refuse.update_actor = "disk full";
    await user.type(editor().getByLabelText("Last name"), "x");
    await user.tab();
    await waitFor(() => expect(core.sent("list_actors").length).toBeGreaterThan(1));
    expect(cards()).toEqual(["Ann Lee"]);
  });
});

describe("the pane", () => {
  it("closes on Escape from the page, not while typing in a field", async () => {
    const user = userEvent.setup();
    renderScreen([wireActor("ann", { name: "Ann" })], "ann");
    await screen.findByRole("complementary");
    await user.click(editor().getByLabelText("Last name"));
    await user.keyboard("{Escape}");
    expect(screen.getByRole("complementary")).toBeTruthy();
    expect(useNavigation.getState().selectedPageId).toBe("ann");
    fireEvent.keyDown(document.body, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("complementary")).toBeNull());
    expect(useNavigation.getState().selectedPageId).toBeNull();
  });

  it("is titled with the display name and opens another actor afresh", async () => {
    const user = userEvent.setup();
    renderScreen(
      [wireActor("a", { name: "Ann" }), wireActor("b", { name: "Bo", lastName: "Ek" })],
      "a",
    );
    await screen.findByRole("complementary");
    await user.type(editor().getByLabelText("Last name"), "typed");
    await user.click(screen.getByRole("button", { name: "Bo Ek" }));
    expect(within(pane()).getByRole("heading", { level: 2 }).textContent).toBe("Bo Ek");
    expect((editor().getByLabelText("Last name") as HTMLInputElement).value).toBe("Ek");
  });
});

describe("the cards", () => {
  it("finds people by their name only, in either case", async () => {
    renderScreen([
      wireActor("1", { name: "Ann" }),
      wireActor("2", { name: "Joanne" }),
      wireActor("3", { name: "Zed", attributes: { note: "ann" } }),
    ]);
    await waitFor(() => expect(cards()).toEqual(["Ann", "Joanne", "Zed"]));
    act(() => useHeaderSearch.getState().setQuery("ANN"));
    expect(cards()).toEqual(["Ann", "Joanne"]);
    act(() => useHeaderSearch.getState().setQuery("Xy"));
    expect(screen.getByText('No actors match "Xy"')).toBeTruthy();
  });

  it("shows initials, and the first three attributes as chips", async () => {
    renderScreen([
      wireActor("1", { name: "Ann", attributes: { a: 1, b: { c: true }, d: "x", e: "hidden" } }),
      wireActor("2", { name: "", lastName: "" }),
    ]);
    const ann = await screen.findByRole("button", { name: "Ann" });
    expect(ann.textContent).toBe('AAnna: 1b: {"c":true}d: x');
    expect(screen.getByRole("button", { name: "Untitled" }).textContent).toBe("UUntitled");
  });

  it("creates the first actor from the empty list once, however fast it is clicked", async () => {
    renderScreen([]);
    const button = await screen.findByRole("button", { name: "Create your first actor" });
    button.focus();
    fireEvent.click(button);
    fireEvent.click(button);
    await screen.findByRole("complementary");
    expect(core.sent("create_actor")).toEqual([
      { projectId: "p1", name: "New Actor", lastName: "" },
    ]);
    expect(useNavigation.getState().selectedPageId).toBe("new1");
    expect(cards()).toEqual(["New Actor"]);
    await waitFor(() =>
      expect(document.activeElement).toBe(
        screen.getByRole("button", { name: "New Actor", pressed: true }),
      ),
    );
  });

  it("keeps a card whose deletion is refused and shows the core's text under it", async () => {
    const user = userEvent.setup();
    renderScreen([wireActor("a", { name: "Ann" }), wireActor("b", { name: "Bo" })], "a");
    await screen.findByRole("complementary");
    core.refuse.delete_actor = "not found";
    await user.click(screen.getByRole("button", { name: "Delete Ann" }));
    await user.click(screen.getByRole("button", { name: "Yes" }));
    expect((await screen.findByRole("alert")).textContent).toBe("not found");
    expect(cards()).toEqual(["Ann", "Bo"]);
    delete core.refuse.delete_actor;
    await user.click(screen.getByRole("button", { name: "Delete Ann" }));
    await user.click(screen.getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(cards()).toEqual(["Bo"]));
    expect(screen.queryByRole("complementary")).toBeNull();
    expect(useNavigation.getState().selectedPageId).toBeNull();
  });
});

describe("a long list of people", () => {
  const count = 400;
  const name = (i: number) => `Person ${String(i).padStart(3, "0")}`;
  const people = () =>
    Array.from({ length: count }, (_, i) => wireActor(`a${i}`, { name: name(i) }));
  const gridHeight = () =>
    Number.parseFloat(
      (screen.getByTestId("screen-actors").querySelector("[style*=height]") as HTMLElement).style
        .height,
    );

  it("draws a slice in order at the height of the whole, and the open person is drawn", async () => {
    onTestFinished(scrollablePage());
    renderScreen(people(), "a300");
    expect(await screen.findByRole("button", { name: name(300), pressed: true })).toBeTruthy();
    const drawn = cards();
    expect(drawn.length).toBeLessThan(count / 4);
    expect(drawn).toEqual([...drawn].sort());
    expect(gridHeight()).toBeGreaterThan((count / 4) * 100);
  });

  it("keeps the focused card drawn while a search changes the list around it", async () => {
    renderScreen(people());
    const card = await screen.findByRole("button", { name: name(2) });
    act(() => card.focus());
    act(() => useHeaderSearch.getState().setQuery("Person 00"));
    await waitFor(() => expect(cards()).toEqual(Array.from({ length: 10 }, (_, i) => name(i))));
    expect(document.activeElement?.getAttribute("aria-label")).toBe(name(2));
    act(() => useHeaderSearch.getState().setQuery(""));
    await waitFor(() => expect(cards().length).toBeGreaterThan(10));
    expect(cards().length).toBeLessThan(count / 4);
    expect(document.activeElement?.getAttribute("aria-label")).toBe(name(2));
  });
});

describe("the create panel", () => {
  const openPanel = async () => {
    await waitFor(() => expect(useHeaderActions.getState().actions).toHaveLength(1));
    const action = useHeaderActions.getState().actions[0];
    expect([action.id, action.label, action.title]).toEqual([
      "new-actor",
      "New actor",
      "New actor",
    ]);
    act(() => action.onClick());
    return screen.findByTestId("create-panel");
  };

  it("creates with trimmed names on Enter, once, opens the new person and closes", async () => {
    const user = userEvent.setup();
    renderScreen([wireActor("z", { name: "Zed" })]);
    const panel = within(await openPanel());
    const first = panel.getByLabelText("First name");
    expect(document.activeElement).toBe(first);
    expect(panel.queryByRole("button", { name: /Add/ })).toBeNull();
    await user.type(first, "  Ann ");
    await user.type(panel.getByLabelText("Last name"), " Lee {Enter}{Enter}");
    await waitFor(() => expect(screen.queryByTestId("create-panel")).toBeNull());
    expect(core.sent("create_actor")).toEqual([{ projectId: "p1", name: "Ann", lastName: "Lee" }]);
    expect(useNavigation.getState().selectedPageId).toBe("new1");
    expect(within(pane()).getByRole("heading", { level: 2 }).textContent).toBe("Ann Lee");
    await waitFor(() =>
      expect(document.activeElement).toBe(
        screen.getByRole("button", { name: "Ann Lee", pressed: true }),
      ),
    );
  });

  it("creates nothing for a blank first name, and Escape closes it", async () => {
    const user = userEvent.setup();
    renderScreen([]);
    const panel = within(await openPanel());
    await user.type(panel.getByLabelText("First name"), "   {Enter}");
    expect(core.sent("create_actor")).toEqual([]);
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByTestId("create-panel")).toBeNull());
  });
});
