import { registerProjectScreen } from "../frame/main/screens";
import { StandupsScreen } from "./StandupsScreen";

export function registerStandups(): void {
  registerProjectScreen("standups", StandupsScreen);
}
