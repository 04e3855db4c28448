export * from "./model";
export { deadlinesApi, remindersApi } from "./api";
export * from "./queries";
export * from "./buckets";
export { deadlineMentionLook, reminderMentionLook } from "./look";
export {
  deadlineMention,
  reminderMention,
  DeadlineMentionView,
  ReminderMentionView,
} from "./mentions";
export { DeadlineReferencesPanel } from "./DeadlineReferencesPanel";
export { PaneAction, ConfirmDeleteAction, paneActionTones } from "./PaneAction";
export { NewDeadlinePopover } from "./NewDeadlinePopover";
export { SetReminderPopover, defaultReminderInput } from "./SetReminderPopover";
