import type { ComponentType } from "react";

// Node type -> the component that draws it in the block editor. The boot registers the editor's
// pairs here before anything renders.
export const blockRegistry = new Map<string, ComponentType<never>>();

export type BlockRegistration = readonly [nodeType: string, component: ComponentType<never>];

export function registerBlockComponents(entries: readonly BlockRegistration[] = []): void {
  for (const [nodeType, component] of entries) blockRegistry.set(nodeType, component);
}
