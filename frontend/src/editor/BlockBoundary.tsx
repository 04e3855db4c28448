import { Component, type ErrorInfo, type ReactNode } from "react";
import { inlineText, isInlineNode } from "../controls/text";
import type { NodeModel } from "./model";

export const READ_ONLY_NOTICE =
  "Shown read-only: this block holds content this version cannot edit.";

/** The lines of text a stored block holds, one per text block, for showing it without an editor. */
export function readOnlyLines(nodes: unknown): string[] {
  if (!Array.isArray(nodes)) return [];
  const lines: string[] = [];
  const stack: unknown[] = [...nodes].reverse();
  while (stack.length > 0) {
    const node = stack.pop();
    if (node === null || typeof node !== "object") continue;
    const children = (node as { children?: unknown }).children;
    if (!Array.isArray(children)) continue;
    if (children.some(isInlineNode)) {
      const line = inlineText(children).trim();
      if (line !== "") lines.push(line);
    }
    for (let i = children.length - 1; i >= 0; i--) {
      if (!isInlineNode(children[i])) stack.push(children[i]);
    }
  }
  return lines;
}

interface Props {
  node: NodeModel;
  children: ReactNode;
}

interface State {
  failed: boolean;
}

// One block that cannot be drawn stays on its own: the blocks around it and the screen go on.
// Nothing inside the fallback can write, so the stored content stays exactly as it was.
export class BlockBoundary extends Component<Props, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("block failed:", error, info.componentStack);
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    const lines = readOnlyLines(this.props.node.content.nodes);
    return (
      <div className="w-full rounded-md px-2 py-1 text-sm" data-read-only-block="">
        {lines.map((line, index) => (
          <p key={index} className="text-neutral-300">
            {line}
          </p>
        ))}
        <p role="note" className="mt-1 text-2xs text-amber-400">
          {READ_ONLY_NOTICE}
        </p>
      </div>
    );
  }
}
