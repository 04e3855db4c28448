import type { BlockProps } from "../blockProps";

/** A block itself draws only the space above it; its content group is drawn by the tree below. */
export function ContextBlock(_props: BlockProps) {
  return <div className="block-spacer" aria-hidden="true" />;
}
