import { RemindersScreen } from "./RemindersScreen";
import { useQuery } from "@tanstack/react-query";
import { allRemindersQuery } from "../frame/main/frameQueries";
import { countOfReads, dueReminderCount, registerRailCount } from "../frame/main/railCounts";
import { registerGlobalScreen } from "../frame/main/screens";
import { useDueWindows } from "../settings/dueWindows";

export function registerReminders(): void {
  registerGlobalScreen("reminders", RemindersScreen);
  registerRailCount("reminders", {
    usePersonal: () => {
      const reminders = useQuery(allRemindersQuery());
      const windows = useDueWindows();
      return countOfReads(
        [reminders, windows],
        () =>
          reminders.data &&
          windows.data &&
          dueReminderCount(reminders.data, windows.data.reminderDays, Date.now()),
      );
    },
  });
}
