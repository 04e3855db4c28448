import { SettingsScreen } from "./SettingsScreen";
import { registerGlobalScreen } from "../frame/main/screens";

export function registerSettings(): void {
  registerGlobalScreen("settings", SettingsScreen);
}
