// The link shapes a paste turns into preview cards and chips. Each pattern is searched anywhere in
// the pasted text, for every match.

export const CLOUD_DOMAIN = "atlassian.net";

const DOMAIN = CLOUD_DOMAIN.replaceAll(".", "\\.");
const SITE = "[A-Za-z0-9-]+";

export const CONFLUENCE_PAGE_LINK = new RegExp(
  `https?://${SITE}\\.${DOMAIN}/wiki/spaces/[^/\\s]+/pages/[0-9]+(?:/\\S*)?`,
  "g",
);
export const JIRA_ISSUE_LINK = new RegExp(
  `https?://${SITE}\\.${DOMAIN}/browse/[A-Z][A-Z0-9]*-[0-9]+`,
  "g",
);
// Any other web link; one into the cloud that is neither card shape is no chip either.
export const PLAIN_WEB_LINK = new RegExp(`https?://(?!${DOMAIN})(?!${SITE}\\.${DOMAIN})\\S+`, "g");

export type PreviewType = "confluence" | "jira";

const whole = (pattern: RegExp, text: string) => new RegExp(`^(?:${pattern.source})$`).test(text);

/** The card a link makes when it is one whole card link, else undefined. */
export function cardTypeOf(url: string): PreviewType | undefined {
  if (whole(CONFLUENCE_PAGE_LINK, url)) return "confluence";
  if (whole(JIRA_ISSUE_LINK, url)) return "jira";
  return undefined;
}

/** Whether a link is, as a whole, one the chip rule takes. */
export function isChipLink(url: string): boolean {
  return whole(PLAIN_WEB_LINK, url);
}

/** Only web links are ever drawn as links or opened. */
export function isWebLink(url: string): boolean {
  return /^https?:\/\//i.test(url);
}

/** The chip's title: host without "www." and the path unless it is "/"; else the url itself. */
export function shortLink(url: string): string {
  try {
    const parsed = new URL(url);
    if (!parsed.hostname) return url;
    const host = parsed.hostname.replace(/^www\./, "");
    return parsed.pathname === "/" ? host : host + parsed.pathname;
  } catch {
    return url;
  }
}
