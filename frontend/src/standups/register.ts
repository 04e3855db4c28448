import { StandupsScreen } from "./StandupsScreen";
import { registerProjectScreen } from "../frame/main/screens";

export function registerStandups(): void {
  registerProjectScreen("standups", StandupsScreen);
}
