import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useNavigation } from "../frame/navigation";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { DataTab } from "./DataTab";

let shell: CommandShell;
let client: QueryClient;

// An answer the test gives when it wants: resolve() answers null, reject() fails with the text.
function held() {
  let settle: { resolve(value: null): void; reject(reason: unknown): void } | undefined;
  const promise = new Promise<null>((resolve, reject) => (settle = { resolve, reject }));
  return {
    answer: () => promise,
    resolve: () => act(async () => settle!.resolve(null)),
    reject: (text: string) => act(async () => settle!.reject(text)),
  };
}

beforeEach(() => {
  shell = installCommandShell();
  client = new QueryClient();
  client.setQueryData(["projects"], [{ id: "p" }]);
  useNavigation.getState().openProject("p");
  useNavigation.getState().selectSection("settings");
});

afterEach(() => {
  useNavigation.getState().forgetAllProjects();
});

async function open() {
  render(
    <QueryClientProvider client={client}>
      <DataTab />
    </QueryClientProvider>,
  );
  await act(async () => {});
}

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const click = (name: string | RegExp) => act(async () => void fireEvent.click(button(name)));
const cached = () => client.getQueryData(["projects"]);

describe("data tab", () => {
  it("shows the bootstrap section with both cards in their ready state", async () => {
    await open();
    expect(screen.getByRole("region", { name: "Bootstrap" })).toBeTruthy();
    expect(screen.getByText("Seed demo project")).toBeTruthy();
    expect(
      screen.getByText(
        'Creates a "Pellowyn Rider App" project with sample data. Existing data is not affected.',
      ),
    ).toBeTruthy();
    expect(screen.getByText("Purge all data").nextElementSibling?.textContent).toBe(
      "Permanently erases every project, page, task, and note (JSON files). Cannot be undone.",
    );
    expect(button("Seed Demo Project").disabled).toBe(false);
    expect(button("Purge All Data").disabled).toBe(false);
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
  });

  it("seeds while showing Seeding…, then clears the cache and says so, every time", async () => {
    await open();
    for (const round of [1, 2]) {
      const answer = held();
      shell.answer("seed_demo_data", answer.answer);
      client.setQueryData(["projects"], [{ id: "p" }]);
      await click("Seed Demo Project");
      expect(button("Seeding…").disabled).toBe(true);
      expect(screen.queryByText("Demo project seeded!")).toBeNull();
      await answer.resolve();
      expect(screen.getByRole("status").textContent).toBe("Demo project seeded!");
      expect(cached()).toBeUndefined();
      expect(button("Seed Demo Project").disabled).toBe(false);
      expect(shell.commandsNamed("seed_demo_data")).toHaveLength(round);
    }
  });

  it("shows a failed seeding in red and keeps the cache", async () => {
    shell.answer("seed_demo_data", () => {
      throw "/data/tasks/demo-task-oauth.json: No space left on device";
    });
    await open();
    await click("Seed Demo Project");
    expect(screen.getByRole("alert").textContent).toBe(
      "/data/tasks/demo-task-oauth.json: No space left on device",
    );
    expect(screen.getByRole("alert").className).toContain("text-red-400");
    expect(cached()).toEqual([{ id: "p" }]);
    expect(button("Seed Demo Project").disabled).toBe(false);
  });

  it("purges only on the second click; Cancel disarms without calling anything", async () => {
    const answer = held();
    shell.answer("purge_all_data", answer.answer);
    await open();

    await click("Purge All Data");
    expect(shell.commandsNamed("purge_all_data")).toHaveLength(0);
    expect(screen.getByRole("alert").textContent).toBe("Are you sure? Click again to confirm.");
    expect(button("Confirm Purge").className).toContain("bg-red-600");
    await click("Cancel");
    expect(button("Purge All Data")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(shell.commandsNamed("purge_all_data")).toHaveLength(0);

    await click("Purge All Data");
    await click("Confirm Purge");
    expect(shell.commandsNamed("purge_all_data")).toEqual([{}]);
    expect(button("Purging…").disabled).toBe(true);
    expect(button("Cancel").disabled).toBe(false);
    await answer.resolve();

    expect(screen.getByRole("status").textContent).toBe("All data erased.");
    expect(cached()).toBeUndefined();
    const navigation = useNavigation.getState();
    expect([navigation.selectedSection, navigation.selectedProjectId, navigation.history]).toEqual([
      "settings",
      null,
      [],
    ]);
    expect(button("Purge All Data").disabled).toBe(false);
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();

    // Armed again, the result line stays in place of the warning.
    await click("Purge All Data");
    expect(button("Confirm Purge")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("All data erased.");
    expect(screen.queryByText("Are you sure? Click again to confirm.")).toBeNull();
  });

  it("shows a failed purge in red, forgets nothing and is ready again", async () => {
    const answer = held();
    shell.answer("purge_all_data", answer.answer);
    await open();
    await click("Purge All Data");
    await click("Confirm Purge");
    await answer.reject("/data/tasks/t.json: Operation not permitted");

    expect(screen.getByRole("alert").textContent).toBe(
      "/data/tasks/t.json: Operation not permitted",
    );
    expect(cached()).toEqual([{ id: "p" }]);
    expect(useNavigation.getState().selectedProjectId).toBe("p");
    expect(useNavigation.getState().history).not.toEqual([]);
    expect(button("Purge All Data").disabled).toBe(false);
  });

  it("has a screen that is showing read its data again after seeding and after purging", async () => {
    let stored = ["Mine"];
    const reads: string[][] = [];
    function Names() {
      const { data } = useQuery({
        queryKey: ["names"],
        queryFn: async () => (reads.push(stored), stored),
        staleTime: Infinity,
      });
      return <p data-testid="names">{data?.join()}</p>;
    }
    shell.answer("seed_demo_data", () => {
      stored = ["Mine", "Demo"];
      return null;
    });
    shell.answer("purge_all_data", () => {
      stored = [];
      return null;
    });
    render(
      <QueryClientProvider client={client}>
        <Names />
        <DataTab />
      </QueryClientProvider>,
    );
    const names = () => screen.getByTestId("names").textContent;
    await waitFor(() => expect(names()).toBe("Mine"));

    await click("Seed Demo Project");
    await waitFor(() => expect(names()).toBe("Mine,Demo"));
    await click("Purge All Data");
    await click("Confirm Purge");
    await waitFor(() => expect(names()).toBe(""));
    expect(reads).toEqual([["Mine"], ["Mine", "Demo"], []]);
  });

  it("seeds while a purge runs, each with its own result line", async () => {
    const purge = held();
    shell.answer("purge_all_data", purge.answer);
    shell.answer("seed_demo_data", () => null);
    await open();
    await click("Purge All Data");
    await click("Confirm Purge");
    await click("Seed Demo Project");
    expect(screen.getByText("Demo project seeded!")).toBeTruthy();
    expect(button("Purging…").disabled).toBe(true);
    await purge.resolve();
    expect(screen.getAllByRole("status").map((line) => line.textContent)).toEqual([
      "Demo project seeded!",
      "All data erased.",
    ]);
  });
});
