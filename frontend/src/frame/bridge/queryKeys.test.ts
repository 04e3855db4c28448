import { describe, expect, it } from "vitest";
import { queryKeys } from "./queryKeys";

describe("query keys", () => {
  it.each([
    [queryKeys.projects(), ["projects"]],
    [queryKeys.project("p"), ["projects", "p"]],
    [queryKeys.wikiPages("p"), ["wiki", "p"]],
    [queryKeys.wikiPage("w"), ["wiki", "detail", "w"]],
    [queryKeys.wikiBacklinks("w"), ["wiki-backlinks", "w"]],
    [queryKeys.meetings("p"), ["meetings", "p"]],
    [queryKeys.meeting("m"), ["meetings", "detail", "m"]],
    [queryKeys.actors("p"), ["actors", "p"]],
    [queryKeys.actor("a"), ["actors", "detail", "a"]],
    [queryKeys.nodes("c"), ["nodes", "c"]],
    [queryKeys.nodeDefinitions(), ["node-definitions"]],
    [queryKeys.tasksRoot(), ["tasks"]],
    [queryKeys.allTasks(), ["tasks", "all"]],
    [queryKeys.markdownFile("/x.md"), ["markdown-file", "/x.md"]],
    [queryKeys.remindersRoot(), ["reminders"]],
    [queryKeys.reminder("r"), ["reminders", "detail", "r"]],
    [queryKeys.allReminders(), ["reminders", "all"]],
    [queryKeys.dueWindows(), ["settings", "due-windows"]],
    [queryKeys.deadlines("p"), ["deadlines", "p"]],
    [queryKeys.allDeadlines(), ["deadlines", "all"]],
    [queryKeys.topics("p"), ["topics", "p"]],
    [queryKeys.topic("t"), ["topics", "detail", "t"]],
    [queryKeys.threads("t"), ["threads", "t"]],
    [queryKeys.messages("h"), ["messages", "h"]],
    [queryKeys.statuses(), ["statuses"]],
    [queryKeys.standups("p"), ["standups", "p"]],
    [queryKeys.standupDay("p", "2024-05-01"), ["standups", "p", "day", "2024-05-01"]],
    [queryKeys.taskGroupsRoot(), ["task-groups"]],
    [queryKeys.taskGroups("p"), ["task-groups", "p"]],
    [queryKeys.allTaskGroups(), ["task-groups", "all"]],
  ])("%j", (key, expected) => {
    expect(key).toEqual(expected);
  });

  it("number thirty builders", () => {
    expect(Object.keys(queryKeys)).toHaveLength(30);
  });
});
