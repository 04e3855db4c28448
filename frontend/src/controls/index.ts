export * from "./Controls";
export * from "./CreatePanel";
export * from "./hooks";
export * from "./text";
export * from "./SelectMenu";
