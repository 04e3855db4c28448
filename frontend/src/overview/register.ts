import { OverviewScreen } from "./OverviewScreen";
import { registerGlobalScreen } from "../frame/main/screens";

export function registerOverview(): void {
  registerGlobalScreen("overview", OverviewScreen);
}
