import { create } from "zustand";
import { persist } from "zustand/middleware";
import {
  persistChoice,
  TASKS_LAYOUT_CHOICE,
  type TasksLayout,
} from "../frame/shared/persistedChoice";

export type { TasksLayout };

interface TasksLayoutState {
  layout: TasksLayout;
  setLayout: (layout: TasksLayout) => void;
}

export const useTasksLayout = create<TasksLayoutState>()(
  persist(
    (set) => ({ layout: "list", setLayout: (layout) => set({ layout }) }),
    persistChoice<TasksLayoutState>(TASKS_LAYOUT_CHOICE),
  ),
);
