import { registerGlobalScreen } from "../frame/main/screens";
import { SettingsScreen } from "./SettingsScreen";

export function registerSettings(): void {
  registerGlobalScreen("settings", SettingsScreen);
}
