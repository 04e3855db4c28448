import { useMemo } from "react";
import { useProjects } from "../projects/queries";
import { useAllDeadlines } from "./deadlines";
import type { TaskModel } from "./model";
import { useAllTasks, useStatuses } from "./queries";
import { taskMetaMap, type TaskFacts } from "./taskMeta";

const NO_TASKS: TaskModel[] = [];

// The row facts of `tasks`, from the lists every task screen shares. The
// project is named only in the personal scope.
export function useTaskMeta(
  tasks: readonly TaskModel[],
  personal: boolean,
): ReadonlyMap<string, TaskFacts> {
  const all = useAllTasks().data ?? NO_TASKS;
  const statuses = useStatuses().data;
  const deadlines = useAllDeadlines().data;
  const projects = useProjects().data;
  return useMemo(
    () =>
      taskMetaMap(
        tasks,
        { statuses: statuses ?? [], deadlines, projects, personal, now: new Date() },
        all,
      ),
    [tasks, statuses, deadlines, projects, personal, all],
  );
}
