import { TasksSection } from "./TasksSection";
import { queryKeys } from "../frame/bridge";
import { registerGlobalScreen } from "../frame/main/screens";
import { countOfReads, openTaskCount, registerRailCount } from "../frame/main/railCounts";
import { withRecord } from "../frame/shared/records";
import { registerRichTextNode, registerSlashList } from "../editor";
import { tasksApi } from "./api";
import type { TaskModel } from "./model";
import { useAllTasks } from "./queries";
import { taskMention } from "./taskMention";

const taskLink = (task: { id: string; title: string }) => ({
  node: "taskMention",
  attrs: { id: task.id, title: task.title },
});

export function registerTasks(): void {
  registerRichTextNode(taskMention);
  registerSlashList<TaskModel>("task", {
    useRecords: () => useAllTasks().data,
    mention: taskLink,
    create: async (client, projectId) => {
      const task = await tasksApi.create(projectId, "New Task", false);
      client.setQueryData<TaskModel[]>(queryKeys.allTasks(), (all) =>
        all === undefined ? all : withRecord(all, task),
      );
      return taskLink(task);
    },
  });
  registerGlobalScreen("tasks", TasksSection);
  registerRailCount("tasks", {
    usePersonal: () => {
      const tasks = useAllTasks();
      return countOfReads([tasks], () => tasks.data && openTaskCount(tasks.data));
    },
    useProject: (projectId) => {
      const tasks = useAllTasks();
      if (projectId === null) return undefined;
      return countOfReads([tasks], () => tasks.data && openTaskCount(tasks.data, projectId));
    },
  });
}
