import { registerGlobalScreen } from "../frame/main/screens";
import { OverviewScreen } from "./OverviewScreen";

export function registerOverview(): void {
  registerGlobalScreen("overview", OverviewScreen);
}
