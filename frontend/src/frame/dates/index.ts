export * from "./days";
export * from "./buckets";
