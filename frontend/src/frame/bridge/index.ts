export * from "./models";
export { backendCommands, type BackendCommands } from "./commands";
export { guardService, NO_BACKEND_TEXT } from "./guard";
export * from "./services";
export {
  runtimeKind,
  openUrl,
  onBackendEvent,
  setWindowBackground,
  deliverBackendEvent,
  type RuntimeKind,
  type Unsubscribe,
  type BackendEventHandler,
} from "./runtime";
export { queryKeys } from "./queryKeys";
export type { OrdelinShell, ShellChannel, Rgba } from "./shell";
