export * from "./sections";
export * from "./store";
export { buildNavigationTarget } from "./targets";
