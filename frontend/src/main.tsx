import "./index.css";
import { boot } from "./app/boot";
import { registerFeatures } from "./app/features";

registerFeatures();
void boot();
