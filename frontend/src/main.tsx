import "./index.css";
import { boot } from "./frame/boot/boot";

void boot();
