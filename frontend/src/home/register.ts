import { ProjectHomeScreen } from "./ProjectHomeScreen";
import { registerProjectScreen } from "../frame/main/screens";

export function registerHome(): void {
  registerProjectScreen("home", ProjectHomeScreen);
}
