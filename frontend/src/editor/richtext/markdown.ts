import MarkdownIt from "markdown-it";
import { madeOnFirstUse } from "../../frame/shared/firstUse";

// A linked markdown file is shown as HTML made here: no HTML of the file's own passes through, an
// image is only its alternative text (nothing is fetched), and links are opened by the view.

// Made on the first file shown rather than when the window starts.
const markdownRenderer = madeOnFirstUse(() => {
  const made = new MarkdownIt({ html: false, linkify: true });
  made.renderer.rules.image = (tokens, index, options, env, self) =>
    made.utils.escapeHtml(self.renderInlineAsText(tokens[index].children ?? [], options, env));
  return made;
});

export function renderMarkdown(text: string): string {
  return markdownRenderer().render(text);
}

const EXTERNAL = /^(https?|mailto):/i;

/** Whether a link in the rendered file is opened outside the window, or does nothing. */
export function linkKind(href: string): "external" | "ignore" {
  return EXTERNAL.test(href) ? "external" : "ignore";
}
