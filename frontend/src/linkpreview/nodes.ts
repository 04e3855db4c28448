import { mergeAttributes, nodePasteRule } from "@tiptap/core";
import { NodeViewWrapper, ReactNodeViewRenderer, type ReactNodeViewProps } from "@tiptap/react";
import { createElement } from "react";
import {
  linkChip as storedLinkChip,
  linkPreviewMention as storedLinkPreviewMention,
} from "../editor/richtext/inlineNodes";
import { cardAttrs, LinkChip, LinkPreviewCard } from "./LinkPreviewViews";
import {
  cardTypeOf,
  CONFLUENCE_PAGE_LINK,
  isChipLink,
  JIRA_ISSUE_LINK,
  PLAIN_WEB_LINK,
} from "./recognise";
import "./linkPreview.css";

const CARD_ATTRS = [
  "url",
  "previewType",
  "title",
  "subtitle",
  "status",
  "issueType",
  "loaded",
  "error",
] as const;

const text = (value: unknown) => (typeof value === "string" ? value : "");

function CardNodeView({ node, updateAttributes }: ReactNodeViewProps) {
  return createElement(
    NodeViewWrapper,
    { as: "span", className: "inline" },
    createElement(LinkPreviewCard, { attrs: cardAttrs(node.attrs), update: updateAttributes }),
  );
}

function ChipNodeView({ node }: ReactNodeViewProps) {
  return createElement(
    NodeViewWrapper,
    { as: "span", className: "inline" },
    createElement(LinkChip, { url: text(node.attrs.url) }),
  );
}

// Copied cards keep their state in the clipboard; a span that does not hold a card link is not
// taken for a card, and only the text "true" counts as loaded.
export const linkPreviewMention = storedLinkPreviewMention.extend({
  addAttributes: () =>
    Object.fromEntries(
      CARD_ATTRS.map((name) => [
        name,
        name === "loaded"
          ? {
              default: false,
              parseHTML: (element: HTMLElement) => element.getAttribute("loaded") === "true",
              renderHTML: (attrs: Record<string, unknown>) => ({
                loaded: String(attrs.loaded === true),
              }),
            }
          : {
              default: "",
              parseHTML: (element: HTMLElement) => element.getAttribute(name) ?? "",
              renderHTML: (attrs: Record<string, unknown>) => ({ [name]: text(attrs[name]) }),
            },
      ]),
    ),
  parseHTML: () => [
    {
      tag: "span[data-link-preview-mention]",
      getAttrs: (element: HTMLElement) =>
        cardTypeOf(element.getAttribute("url") ?? "") ? null : false,
    },
  ],
  renderHTML: ({ node, HTMLAttributes }) => [
    "span",
    mergeAttributes(
      {
        "data-link-preview-mention": "",
        "data-url": text(node.attrs.url),
        class: "link-preview-card",
      },
      HTMLAttributes,
    ),
    text(node.attrs.title) || text(node.attrs.url),
  ],
  addNodeView: () => ReactNodeViewRenderer(CardNodeView),
  addPasteRules() {
    return [
      nodePasteRule({
        find: CONFLUENCE_PAGE_LINK,
        type: this.type,
        getAttributes: (match) => ({ url: match[0], previewType: "confluence", loaded: false }),
      }),
      nodePasteRule({
        find: JIRA_ISSUE_LINK,
        type: this.type,
        getAttributes: (match) => ({ url: match[0], previewType: "jira", loaded: false }),
      }),
    ];
  },
});

export const linkChip = storedLinkChip.extend({
  parseHTML: () => [
    {
      tag: "span[data-link-chip]",
      getAttrs: (element: HTMLElement) =>
        isChipLink(element.getAttribute("data-url") ?? "") ? null : false,
    },
  ],
  renderHTML: ({ node, HTMLAttributes }) => [
    "span",
    mergeAttributes({ "data-link-chip": "", class: "link-preview-card" }, HTMLAttributes),
    text(node.attrs.url),
  ],
  addNodeView: () => ReactNodeViewRenderer(ChipNodeView),
  addPasteRules() {
    return [
      nodePasteRule({
        find: PLAIN_WEB_LINK,
        type: this.type,
        getAttributes: (match) => ({ url: match[0] }),
      }),
    ];
  },
});
