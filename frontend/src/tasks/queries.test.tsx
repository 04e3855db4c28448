import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { queryKeys } from "../frame/bridge";
import type { TaskModel } from "./model";
import {
  useAllTasks,
  useChecklistMutations,
  useCreateTask,
  useDeleteTask,
  useMoveTask,
  useSetBuiltinStatus,
} from "./queries";
import { installFakeCore, wireTask, type FakeCore } from "./testing/fakeCore";
import { testClient, withClient } from "./testing/render";

let core: FakeCore;
let client: ReturnType<typeof testClient>;

beforeEach(() => {
  core = installFakeCore([
    wireTask("a", { position: 1024 }),
    wireTask("b", { position: 2048 }),
    wireTask("c", { position: 3072 }),
  ]);
  client = testClient();
});

const cached = () => client.getQueryData<TaskModel[]>(queryKeys.allTasks());
const order = () =>
  cached()
    ?.map((t) => t.id)
    .join(",");

async function loaded<T>(hook: () => T) {
  const view = renderHook(() => ({ all: useAllTasks(), hook: hook() }), {
    wrapper: withClient(client),
  });
  await waitFor(() => expect(view.result.current.all.isSuccess).toBe(true));
  return view;
}

describe("optimistic task changes", () => {
  it("moves at once, keeps the move when the core accepts, and reads the list again", async () => {
    const view = await loaded(useMoveTask);
    const release = core.hold("move_task");
    act(() => view.result.current.hook.mutate({ id: "c", afterId: "", beforeId: "a" }));
    await waitFor(() => expect(order()).toBe("c,a,b"));
    const listsBefore = core.sent().filter((c) => c === "list_tasks").length;
    release();
    await waitFor(() => expect(view.result.current.hook.isSuccess).toBe(true));
    await waitFor(() =>
      expect(core.sent().filter((c) => c === "list_tasks").length).toBe(listsBefore + 1),
    );
    expect(order()).toBe("c,a,b");
  });

  it.each([
    ["move", useMoveTask, "move_task", { id: "c", afterId: "", beforeId: "a" }],
    ["mark done", useSetBuiltinStatus, "set_task_builtin_status", { id: "b", status: "done" }],
  ] as const)(
    "puts back exactly the kept list when the core refuses a %s",
    async (_name, hook, cmd, variables) => {
      const view = await loaded(hook as () => ReturnType<typeof useMoveTask>);
      const before = cached();
      core.refuse(cmd, "not found");
      core.refuse("list_tasks", "offline"); // the refetch after settling must not hide the rollback
      const release = core.hold(cmd);
      act(() => view.result.current.hook.mutate(variables as never));
      await waitFor(() => expect(cached()).not.toBe(before));
      release();
      await waitFor(() => expect(view.result.current.hook.isError).toBe(true));
      expect(cached()).toStrictEqual(before);
    },
  );

  it("marks done with both dates at once and clears the custom status", async () => {
    core.tasks[1].statusId = "s1";
    const view = await loaded(useSetBuiltinStatus);
    core.hold("set_task_builtin_status");
    act(() => view.result.current.hook.mutate({ id: "b", status: "done" }));
    await waitFor(() => expect(cached()?.[1].doneAt).not.toBeNull());
    const b = cached()![1];
    expect(b.statusId).toBeNull();
    expect(b.startedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$/);
  });

  it("appends a created task only when the core answers, and refetches after a refusal", async () => {
    const view = await loaded(useCreateTask);
    const release = core.hold("create_task");
    act(() => view.result.current.hook.mutate({ projectId: "p", title: "New", startNow: false }));
    await waitFor(() => expect(core.sent()).toContain("create_task"));
    expect(order()).toBe("a,b,c");
    release();
    await waitFor(() => expect(order()).toBe("a,b,c,new-1"));

    core.refuse("create_task", "title cannot be empty");
    const lists = core.sent().filter((c) => c === "list_tasks").length;
    act(() => view.result.current.hook.mutate({ projectId: "", title: " ", startNow: false }));
    await waitFor(() => expect(view.result.current.hook.error).toBe("title cannot be empty"));
    await waitFor(() =>
      expect(core.sent().filter((c) => c === "list_tasks").length).toBe(lists + 1),
    );
  });

  it("removes a deleted task after the answer", async () => {
    const view = await loaded(useDeleteTask);
    act(() => view.result.current.hook.mutate("b"));
    await waitFor(() => expect(order()).toBe("a,c"));
  });
});

describe("checklist changes", () => {
  it("reach the core one after another in the order they were made", async () => {
    core.tasks[0].checklist = [{ id: "i1", text: "one", done: false }];
    const view = await loaded(() => useChecklistMutations("a"));
    const release = core.hold("set_checklist_item_done");
    act(() => {
      view.result.current.hook.setDone.mutate({ itemId: "i1", done: true });
      view.result.current.hook.setDone.mutate({ itemId: "i1", done: false });
    });
    await waitFor(() =>
      expect(core.sent().filter((c) => c === "set_checklist_item_done")).toHaveLength(1),
    );
    release();
    await waitFor(() =>
      expect(core.sent().filter((c) => c === "set_checklist_item_done")).toHaveLength(2),
    );
    const doneFlags = core.shell.calls
      .filter((c) => c.cmd === "set_checklist_item_done")
      .map((c) => c.args.done);
    expect(doneFlags).toEqual([true, false]);
    await waitFor(() => expect(core.tasks[0].checklist?.[0].done).toBe(false));
  });
});
