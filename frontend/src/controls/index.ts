export * from "./Controls";
export * from "./CreatePanel";
export * from "./QuickAdd";
export * from "./hooks";
export * from "./text";
export * from "./SelectMenu";
export * from "./DateField";
