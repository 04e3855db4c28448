import { useQuery } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { settingsService } from "../frame/bridge";

export interface DueWindowValues {
  reminderDays: number;
  deadlineDays: number;
}

// What the screens assume until the core's values are known.
export const DEFAULT_DUE_WINDOWS: DueWindowValues = { reminderDays: 7, deadlineDays: 7 };

export const DUE_DAYS_MIN = 1;
export const DUE_DAYS_MAX = 365;

export function dueWindowsQueryOptions() {
  return {
    queryKey: queryKeys.dueWindows(),
    queryFn: async (): Promise<DueWindowValues> => {
      const answer = (await settingsService.getDueWindows()) as Partial<DueWindowValues> | null;
      return {
        reminderDays: answer?.reminderDays ?? DEFAULT_DUE_WINDOWS.reminderDays,
        deadlineDays: answer?.deadlineDays ?? DEFAULT_DUE_WINDOWS.deadlineDays,
      };
    },
  };
}

/** The due windows shared by the settings, deadline and reminder screens. */
export function useDueWindows() {
  return useQuery(dueWindowsQueryOptions());
}
