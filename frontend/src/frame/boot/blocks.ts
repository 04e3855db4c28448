import type { ComponentType } from "react";

// Node type -> the component that draws it in the block editor. The editor registers its pairs
// here before anything renders; until it exists the registry stays empty.
export const blockRegistry = new Map<string, ComponentType<never>>();

export type BlockRegistration = readonly [nodeType: string, component: ComponentType<never>];

export function registerBlockComponents(entries: readonly BlockRegistration[] = []): void {
  for (const [nodeType, component] of entries) blockRegistry.set(nodeType, component);
}
