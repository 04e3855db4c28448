import "./index.css";
import { registerFeatures } from "./app/features";
import { boot } from "./app/boot";

registerFeatures();
void boot();
