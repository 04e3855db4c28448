import { useMemo, useState, type MouseEvent } from "react";
import { NodeViewWrapper, ReactNodeViewRenderer, type NodeViewProps } from "@tiptap/react";
import { ChevronsDownUp, ChevronsUpDown, ExternalLink, FileText, RefreshCw } from "lucide-react";
import { filesService } from "../../frame/bridge";
import { errorText } from "../../frame/data";
import { markdownFile as storedMarkdownFile } from "./inlineNodes";
import { linkKind, renderMarkdown } from "./markdown";
import { withSaveNow } from "./saveNow";
import { useMarkdownFile } from "./useMarkdownFile";

export const MARKDOWN_SHORT_HEIGHT = 400;

export const markdownHeights = {
  full: { label: "Shorten", icon: ChevronsDownUp, next: "short", limited: false },
  short: { label: "Full height", icon: ChevronsUpDown, next: "full", limited: true },
} as const;

type Height = keyof typeof markdownHeights;

const heightOf = (value: unknown): Height => (value === "short" ? "short" : "full");

/** The name of a file from its path: what follows the last separator. */
export function fileNameOf(path: string): string {
  return path.split(/[\\/]/).pop() || path;
}

const headerButton =
  "flex shrink-0 items-center gap-1 whitespace-nowrap rounded px-1.5 py-0.5 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200";

function MarkdownFileView({ node, editor, getPos }: NodeViewProps) {
  const path = typeof node.attrs.path === "string" ? node.attrs.path : "";
  const height = heightOf(node.attrs.height);
  const look = markdownHeights[height];
  const name = fileNameOf(path);
  const { reading, reload } = useMarkdownFile(path);
  const [failure, setFailure] = useState<string | null>(null);
  const html = useMemo(
    () => (reading.state === "shown" ? renderMarkdown(reading.text) : ""),
    [reading],
  );

  const attempt = (run: () => Promise<unknown>) => {
    setFailure(null);
    run().catch((error: unknown) => setFailure(errorText(error)));
  };

  const toggleHeight = () => {
    const pos = typeof getPos === "function" ? getPos() : undefined;
    if (!editor.isEditable || pos === undefined) return;
    const tr = editor.state.tr.setNodeMarkup(pos, undefined, {
      ...node.attrs,
      height: look.next,
    });
    editor.view.dispatch(withSaveNow(tr));
  };

  // A link in the file never moves the window; a web or mail link opens outside it.
  const onLink = (event: MouseEvent<HTMLDivElement>) => {
    const anchor = (event.target as Element).closest?.("a");
    if (!anchor) return;
    event.preventDefault();
    if (event.type !== "click") return;
    const href = anchor.getAttribute("href") ?? "";
    if (linkKind(href) === "external") attempt(() => filesService.openLink(href));
  };

  const Icon = look.icon;
  return (
    <NodeViewWrapper
      className="markdown-file my-1 rounded-md border border-neutral-700/70"
      data-markdown-file=""
      data-path={path}
      data-height={height}
      contentEditable={false}
    >
      <div className="flex items-center gap-2 border-b border-neutral-800 px-2 py-1 text-xs text-neutral-500">
        <FileText size={13} className="shrink-0" />
        <span className="min-w-0 flex-1 truncate font-mono" title={path}>
          {name}
        </span>
        {path !== "" && (
          <>
            {editor.isEditable && (
              <button
                type="button"
                className={headerButton}
                aria-label={`${look.label} ${name}`}
                onMouseDown={(event) => event.preventDefault()}
                onClick={toggleHeight}
              >
                <Icon size={12} />
                {look.label}
              </button>
            )}
            <button
              type="button"
              className={headerButton}
              aria-label={`Open file ${name}`}
              onClick={() => attempt(() => filesService.openMarkdownFile(path))}
            >
              <ExternalLink size={12} />
              Open file
            </button>
            <button
              type="button"
              className={headerButton}
              aria-label={`Reload ${name}`}
              onClick={reload}
            >
              <RefreshCw size={12} />
              Reload
            </button>
          </>
        )}
      </div>
      <div
        data-testid="markdown-body"
        className={`px-3 py-2 ${look.limited ? "overflow-y-auto" : ""}`}
        style={look.limited ? { maxHeight: MARKDOWN_SHORT_HEIGHT } : undefined}
      >
        {reading.state === "no-link" && <p className="text-sm text-neutral-500">No file linked</p>}
        {reading.state === "reading" && <p className="text-sm text-neutral-500">Reading…</p>}
        {reading.state === "unreadable" && (
          <p role="alert" className="text-sm text-red-400">
            {reading.reason}
          </p>
        )}
        {reading.state === "shown" && (
          <div
            className="markdown-body text-sm"
            onClick={onLink}
            onAuxClick={onLink}
            dangerouslySetInnerHTML={{ __html: html }}
          />
        )}
      </div>
      {failure && (
        <p role="alert" className="px-3 pb-2 text-xs text-red-400">
          {failure}
        </p>
      )}
    </NodeViewWrapper>
  );
}

export const markdownFile = storedMarkdownFile.extend({
  addNodeView() {
    return ReactNodeViewRenderer(MarkdownFileView);
  },
});
