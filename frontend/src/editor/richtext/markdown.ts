import MarkdownIt from "markdown-it";

// A linked markdown file is shown as HTML made here: no HTML of the file's own passes through, an
// image is only its alternative text (nothing is fetched), and links are opened by the view.

const renderer = new MarkdownIt({ html: false, linkify: true });

renderer.renderer.rules.image = (tokens, index, options, env, self) =>
  renderer.utils.escapeHtml(self.renderInlineAsText(tokens[index].children ?? [], options, env));

export function renderMarkdown(text: string): string {
  return renderer.render(text);
}

const EXTERNAL = /^(https?|mailto):/i;

/** Whether a link in the rendered file is opened outside the window, or does nothing. */
export function linkKind(href: string): "external" | "ignore" {
  return EXTERNAL.test(href) ? "external" : "ignore";
}
