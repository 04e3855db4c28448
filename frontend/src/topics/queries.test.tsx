import { act, renderHook, waitFor } from "@testing-library/react";
import type { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { queryKeys } from "../frame/bridge";
import { testClient, withClient } from "../tasks/testing/render";
import { topicsApi } from "./api";
import { lastMessages, messagePreviewLine, parseMessageBody } from "./messages";
import { toTopic, type Topic } from "./model";
import {
  useCloseTopic,
  useReopenTopic,
  useSetTopicResolution,
  useTopics,
  useUpdateTopic,
} from "./queries";
import { fakeTopics, wireTopic } from "./testing/fakeTopics";

describe("the topic model", () => {
  it("fills what the wire record leaves out, and reads only the exact word closed as closed", () => {
    const bare = { id: "t", projectId: "p1", name: "N", createdAt: "c", updatedAt: "u" };
    expect(toTopic({ ...bare, state: "Closed" } as never)).toEqual({
      ...bare,
      description: "",
      descriptionNodes: [],
      state: "open",
      resolution: "",
      nodes: [],
      links: [],
    });
    const closed = toTopic({ ...bare, state: "closed", descriptionNodes: { odd: 1 } } as never);
    expect([closed.state, closed.descriptionNodes]).toEqual(["closed", { odd: 1 }]);
    expect(toTopic(closed)).toEqual(closed);
  });

  it("sends an empty description as the text []", async () => {
    const core = fakeTopics([wireTopic("t")]);
    await topicsApi.saveDescriptionNodes("t", []);
    expect(core.sent("save_topic_description_nodes")).toEqual([{ topicId: "t", nodesJson: "[]" }]);
  });
});

describe("message bodies", () => {
  const doc = (text: string) =>
    JSON.stringify({
      type: "doc",
      content: [{ type: "paragraph", content: [{ type: "text", text }] }],
    });
  it.each([
    ["[1,2]", "text"],
    ["42", "text"],
    ['{"type":"paragraph"}', "text"],
    ["plain words", "text"],
    [doc("hi"), "doc"],
  ])("%s is read as %s", (body, kind) => {
    expect(parseMessageBody(body).kind).toBe(kind);
  });

  it.each([
    ["\n\n  word \nnext", "word"],
    ["   \n\t", ""],
    [doc("  first line  "), "first line"],
    [JSON.stringify({ type: "doc", content: [{ type: "nothing-known" }] }), ""],
  ])("the preview line of %j is %j", (body, line) => {
    expect(messagePreviewLine(body)).toBe(line);
  });

  it("shows the last five of seven messages with two earlier, and never a negative count", () => {
    expect(lastMessages([1, 2, 3, 4, 5, 6, 7], 5)).toEqual({ shown: [3, 4, 5, 6, 7], earlier: 2 });
    expect(lastMessages([1, 2], 5)).toEqual({ shown: [1, 2], earlier: 0 });
  });
});

function listOf(client: QueryClient): Topic[] | undefined {
  return client.getQueryData<Topic[]>(queryKeys.topics("p1"));
}

async function loaded(client: QueryClient) {
  const list = renderHook(() => useTopics("p1"), { wrapper: withClient(client) });
  await waitFor(() => expect(list.result.current.data).toBeDefined());
  list.unmount();
}

describe("optimistic topic changes", () => {
  const cases = [
    {
      name: "closing",
      hook: useCloseTopic,
      cmd: "close_topic",
      vars: { id: "t", projectId: "p1", resolution: "Done it" },
      shown: { state: "closed", resolution: "Done it" },
    },
    {
      name: "reopening",
      hook: useReopenTopic,
      cmd: "reopen_topic",
      vars: { id: "t", projectId: "p1" },
      shown: { state: "open" },
      start: { state: "closed", resolution: "Kept" },
    },
    {
      name: "setting the resolution",
      hook: useSetTopicResolution,
      cmd: "set_topic_resolution",
      vars: { id: "t", projectId: "p1", resolution: "  padded " },
      shown: { resolution: "  padded " },
    },
  ] as const;

  it.each(cases)(
    "$name shows at once and a refusal puts list and detail back exactly",
    async (c) => {
      const core = fakeTopics([
        wireTopic("t", { ...("start" in c ? c.start : {}) }),
        wireTopic("u"),
      ]);
      const client = testClient();
      await loaded(client);
      const detail = toTopic({ ...core.topics[0], nodes: [], links: [] } as never);
      client.setQueryData(queryKeys.topic("t"), detail);
      const before = listOf(client);
      core.refuse[c.cmd] = "disk full";
      const hook = renderHook(() => c.hook(), { wrapper: withClient(client) });
      let seen: Partial<Topic> | undefined;
      const unsubscribe = client.getQueryCache().subscribe(() => {
        seen ??= listOf(client)?.find((t) => t.id === "t");
      });
      act(() => hook.result.current.mutate(c.vars as never));
      await waitFor(() => expect(hook.result.current.isError).toBe(true));
      unsubscribe();
      expect(seen).toMatchObject(c.shown);
      expect(listOf(client)).toEqual(before);
      expect(client.getQueryData(queryKeys.topic("t"))).toEqual(detail);
    },
  );

  it("closing a topic whose detail is not cached changes only the list", async () => {
    fakeTopics([wireTopic("t"), wireTopic("u")]);
    const client = testClient();
    await loaded(client);
    const hook = renderHook(() => useCloseTopic(), { wrapper: withClient(client) });
    act(() => hook.result.current.mutate({ id: "t", projectId: "p1", resolution: "r" }));
    await waitFor(() => expect(hook.result.current.isSuccess).toBe(true));
    expect(listOf(client)?.map((t) => [t.id, t.state, t.resolution])).toEqual([
      ["t", "closed", "r"],
      ["u", "open", ""],
    ]);
    expect(client.getQueryData(queryKeys.topic("t"))).toBeUndefined();
  });

  it("a renamed topic's list entry takes the nodes and links of the answer", async () => {
    const node = { id: "n", type: "urn:qd:node:question" };
    const link = {
      id: "l",
      topicId: "t",
      resourceId: "r",
      resourceType: "task",
      resourceTitle: "R",
    };
    fakeTopics([wireTopic("t", { nodes: [node], links: [link] })]);
    const client = testClient();
    await loaded(client);
    expect(listOf(client)?.[0].nodes).toEqual([]);
    const hook = renderHook(() => useUpdateTopic(), { wrapper: withClient(client) });
    act(() =>
      hook.result.current.mutate({ id: "t", name: " New ", description: "", projectId: "p1" }),
    );
    await waitFor(() => expect(hook.result.current.isSuccess).toBe(true));
    const entry = listOf(client)?.[0];
    expect([entry?.name, entry?.links, entry?.nodes.length]).toEqual(["New", [link], 1]);
  });
});
