import { registerProjectScreen } from "../frame/main/screens";
import { ProjectHomeScreen } from "./ProjectHomeScreen";

export function registerHome(): void {
  registerProjectScreen("home", ProjectHomeScreen);
}
