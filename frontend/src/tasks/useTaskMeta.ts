import { useMemo } from "react";
import { useProjects } from "../projects/queries";
import { useAllDeadlines } from "./deadlines";
import type { TaskModel } from "./model";
import { useAllTasks, useStatuses } from "./queries";
import { lazyTaskMeta, type TaskFactsLookup } from "./taskMeta";

const NO_TASKS: TaskModel[] = [];

// The row facts of every task, from the lists every task screen shares, each worked out when a
// row first asks for it. The project is named only in the personal scope.
export function useTaskMeta(personal: boolean): TaskFactsLookup {
  const all = useAllTasks().data ?? NO_TASKS;
  const statuses = useStatuses().data;
  const deadlines = useAllDeadlines().data;
  const projects = useProjects().data;
  return useMemo(
    () =>
      lazyTaskMeta(
        { statuses: statuses ?? [], deadlines, projects, personal, now: new Date() },
        all,
      ),
    [statuses, deadlines, projects, personal, all],
  );
}
