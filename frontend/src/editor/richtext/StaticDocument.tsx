import { memo } from "react";
import type { AnyExtension } from "@tiptap/core";
import { renderToReactElement } from "@tiptap/static-renderer/pm/react";
import type { EditorDocument } from "./tipTapTransformer";

/**
 * A document drawn without an editor, from the same extensions an editor of it uses, so that it
 * looks as the editor will once one is opened in its place. Nothing in it can be edited.
 */
export const StaticDocument = memo(function StaticDocument({
  extensions,
  document,
  className,
}: {
  extensions: readonly AnyExtension[];
  document: EditorDocument;
  className?: string;
}) {
  return (
    <div className={className ? `tiptap rich-static ${className}` : "tiptap rich-static"}>
      {renderToReactElement({ extensions: [...extensions], content: document })}
    </div>
  );
});
