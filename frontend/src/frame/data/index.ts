export { errorText } from "./errorText";
export { queryClient, createQueryClient } from "./queryClient";
export {
  saveMeta,
  isSaveMeta,
  saveTargetKey,
  saveTracker,
  createSaveTracker,
  followSelection,
  saveStatusOf,
  clearSaveFailures,
  forgetDeletedItem,
  type SaveMeta,
  type SaveStatus,
  type SaveTracker,
  type SaveTrackerState,
} from "./saveTracker";
export { useSaveTracker, useSaveStatus } from "./hooks";
export { queryKeys } from "../bridge/queryKeys";
