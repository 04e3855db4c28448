import { mergeAttributes, Node } from "@tiptap/core";

// The inline and block nodes whose records belong to other screens. Each carries its attributes
// with their defaults, so a stored document holding one loads and saves unchanged; a screen that
// gives its node a live view of the record extends the node it finds here.

export interface AttributeSpec {
  /** The attribute's name in the document. */
  name: string;
  /** The HTML attribute that carries it. */
  html: string;
  default: unknown;
  kind?: "text" | "flag";
}

function attributes(specs: readonly AttributeSpec[]) {
  return Object.fromEntries(
    specs.map((spec) => [
      spec.name,
      {
        default: spec.default,
        parseHTML: (element: HTMLElement) => {
          const value = element.getAttribute(spec.html);
          if (spec.kind === "flag") return value === "true";
          return value ?? spec.default;
        },
        renderHTML: (attrs: Record<string, unknown>) => ({
          [spec.html]: spec.kind === "flag" ? String(attrs[spec.name] === true) : attrs[spec.name],
        }),
      },
    ]),
  );
}

export interface InlineAtom {
  name: string;
  /** The marking attribute, `data-…` without a value. */
  marker: string;
  className: string;
  attrs: readonly AttributeSpec[];
  label: (attrs: Record<string, unknown>) => string;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

/** An inline atom node: one chip of text with its attributes carried as `data-…` attributes. */
export function inlineAtom(spec: InlineAtom) {
  return Node.create({
    name: spec.name,
    group: "inline",
    inline: true,
    atom: true,
    selectable: true,
    addAttributes: () => attributes(spec.attrs),
    parseHTML: () => [{ tag: `span[${spec.marker}]` }],
    renderHTML: ({ node, HTMLAttributes }) => [
      "span",
      mergeAttributes({ [spec.marker]: "", class: spec.className }, HTMLAttributes),
      spec.label(node.attrs),
    ],
  });
}

export const meetingMention = inlineAtom({
  name: "meetingMention",
  marker: "data-meeting-mention",
  className: "meeting-mention",
  attrs: [
    { name: "id", html: "data-id", default: null },
    { name: "title", html: "data-title", default: "Meeting" },
  ],
  label: (a) => `\u{1F4C5} ${text(a.title)}`,
});

export const actorMention = inlineAtom({
  name: "actorMention",
  marker: "data-actor-mention",
  className: "actor-mention",
  attrs: [
    { name: "id", html: "data-id", default: null },
    { name: "name", html: "data-name", default: "New Actor" },
    { name: "lastName", html: "data-last-name", default: "" },
  ],
  label: (a) => `\u{1F464} ${text(a.name)} ${text(a.lastName)}`.trim(),
});

export const topicMention = inlineAtom({
  name: "topicMention",
  marker: "data-topic-mention",
  className: "topic-mention",
  attrs: [
    { name: "id", html: "data-id", default: null },
    { name: "name", html: "data-name", default: "Topic" },
  ],
  label: (a) => `\u{1F4AC} ${text(a.name)}`,
});

export const attachmentEmbed = inlineAtom({
  name: "attachmentEmbed",
  marker: "data-attachment-embed",
  className: "attachment-pill",
  attrs: [
    { name: "attachmentId", html: "data-attachment-id", default: "" },
    { name: "projectId", html: "data-project-id", default: "" },
    { name: "filename", html: "data-filename", default: "" },
    { name: "mimeType", html: "data-mime-type", default: "" },
  ],
  label: (a) => `\u{1F4CE} ${text(a.filename)}`,
});

// The two link-preview nodes: their cards and chips are drawn by the link-preview screens.
export const linkPreviewMention = inlineAtom({
  name: "linkPreviewMention",
  marker: "data-link-preview",
  className: "link-preview-card",
  attrs: [
    { name: "url", html: "data-url", default: "" },
    { name: "previewType", html: "data-preview-type", default: "" },
    { name: "title", html: "data-title", default: "" },
    { name: "subtitle", html: "data-subtitle", default: "" },
    { name: "status", html: "data-status", default: "" },
    { name: "issueType", html: "data-issue-type", default: "" },
    { name: "loaded", html: "data-loaded", default: false, kind: "flag" },
    { name: "error", html: "data-error", default: "" },
  ],
  label: (a) => text(a.title) || text(a.url),
});

export const linkChip = inlineAtom({
  name: "linkChip",
  marker: "data-link-chip",
  className: "link-chip",
  attrs: [{ name: "url", html: "data-url", default: "" }],
  label: (a) => text(a.url),
});

export const markdownFile = Node.create({
  name: "markdownFile",
  group: "block",
  atom: true,
  selectable: true,
  draggable: false,
  addAttributes: () =>
    attributes([
      { name: "path", html: "data-path", default: "" },
      { name: "height", html: "data-height", default: "full" },
    ]),
  parseHTML: () => [{ tag: "div[data-markdown-file]" }],
  renderHTML: ({ node, HTMLAttributes }) => [
    "div",
    mergeAttributes({ "data-markdown-file": "", class: "markdown-file" }, HTMLAttributes),
    text(node.attrs.path).split(/[\\/]/).pop() || text(node.attrs.path),
  ],
});

export const todoList = Node.create({
  name: "todoList",
  group: "block list",
  content: "todoItem+",
  // Ahead of the ordinary lists, which would take the same ul.
  priority: 200,
  parseHTML: () => [{ tag: 'ul[data-type="todo-list"]' }],
  renderHTML: ({ HTMLAttributes }) => [
    "ul",
    mergeAttributes({ "data-type": "todo-list" }, HTMLAttributes),
    0,
  ],
});

export const todoItem = Node.create({
  name: "todoItem",
  content: "paragraph",
  defining: true,
  addAttributes: () => ({
    checked: {
      default: false,
      keepOnSplit: false,
      parseHTML: (element: HTMLElement) => element.getAttribute("data-checked") === "true",
      renderHTML: (attrs: Record<string, unknown>) => ({
        "data-checked": String(attrs.checked === true),
      }),
    },
  }),
  parseHTML: () => [{ tag: 'li[data-type="todo-item"]', priority: 200 }],
  renderHTML: ({ HTMLAttributes }) => [
    "li",
    mergeAttributes({ "data-type": "todo-item" }, HTMLAttributes),
    0,
  ],
});
