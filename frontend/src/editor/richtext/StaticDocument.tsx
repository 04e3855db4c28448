import { createElement, Fragment, memo, type ReactNode } from "react";
import {
  getAttributesFromExtensions,
  getExtensionField,
  getSchemaByResolvedExtensions,
  resolveExtensions,
  splitExtensions,
  type AnyExtension,
} from "@tiptap/core";
import type { Node as DocumentNode } from "@tiptap/pm/model";
import { renderJSONContentToReactElement } from "@tiptap/static-renderer/json/react";
import {
  domOutputSpecToReactElement,
  mapMarkExtensionToReactNode,
  mapNodeExtensionToReactNode,
} from "@tiptap/static-renderer/pm/react";
import type { EditorDocument } from "./tipTapTransformer";

type Draw = (document: EditorDocument) => ReactNode;

// One drawing per set of extensions, made on its first document: working out the schema and the
// nodes' drawings is most of the cost of drawing a short document.
const drawings = new WeakMap<readonly AnyExtension[], Draw>();

function drawingFor(extensions: readonly AnyExtension[]): Draw {
  const known = drawings.get(extensions);
  if (known) return known;
  const resolved = resolveExtensions([...extensions]);
  const schema = getSchemaByResolvedExtensions(resolved);
  const attributes = getAttributesFromExtensions(resolved);
  const { nodeExtensions, markExtensions } = splitExtensions(resolved);
  const defined: Record<
    string,
    (props: { node: DocumentNode; children?: ReactNode }) => ReactNode
  > = {
    doc: ({ children }) => createElement(Fragment, {}, children),
    text: ({ node }) => node.text ?? "",
  };
  const render = renderJSONContentToReactElement({
    nodeMapping: {
      ...Object.fromEntries(
        nodeExtensions
          .filter((extension) => !(extension.name in defined))
          .map((extension) =>
            mapNodeExtensionToReactNode(domOutputSpecToReactElement, extension, attributes),
          ),
      ),
      ...defined,
    },
    markMapping: Object.fromEntries(
      markExtensions.map((mark) =>
        mapMarkExtensionToReactNode(domOutputSpecToReactElement, mark, attributes),
      ),
    ),
  } as unknown as Parameters<typeof renderJSONContentToReactElement>[0]);
  const draw: Draw = (document) =>
    render({ content: schema.nodeFromJSON(document) as never }) as ReactNode;
  drawings.set(extensions, draw);
  return draw;
}

// The nodes of each set of extensions that an editor draws with a view of its own.
const liveNodeSets = new WeakMap<readonly AnyExtension[], ReadonlySet<string>>();

function liveNodes(extensions: readonly AnyExtension[]): ReadonlySet<string> {
  const known = liveNodeSets.get(extensions);
  if (known) return known;
  const { nodeExtensions } = splitExtensions(resolveExtensions([...extensions]));
  const names = new Set(
    nodeExtensions
      .filter((extension) => getExtensionField(extension, "addNodeView") !== undefined)
      .map((extension) => extension.name),
  );
  liveNodeSets.set(extensions, names);
  return names;
}

/**
 * Whether `document` holds a node that an editor of `extensions` draws with a view of its own (a
 * mention, an embed, a checklist item): such a view shows more than the static drawing (a live
 * title, a click that opens), so a document without one looks and behaves the same drawn
 * statically. `extensions` must be one lasting set, as for `StaticDocument`.
 */
export function holdsLiveNode(
  extensions: readonly AnyExtension[],
  document: EditorDocument,
): boolean {
  const names = liveNodes(extensions);
  const visit = (node: unknown): boolean => {
    if (node === null || typeof node !== "object") return false;
    const { type, content } = node as { type?: unknown; content?: unknown };
    if (typeof type === "string" && names.has(type)) return true;
    return Array.isArray(content) && content.some(visit);
  };
  return visit(document);
}

/**
 * A document drawn without an editor, from the same extensions an editor of it uses, so that it
 * looks as the editor will once one is opened in its place. Nothing in it can be edited.
 * `extensions` must be one lasting set: its drawing is made once and kept.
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
      {drawingFor(extensions)(document)}
    </div>
  );
});
