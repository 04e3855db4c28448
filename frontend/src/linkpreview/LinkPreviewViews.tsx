import { useEffect, type MouseEvent } from "react";
import { atlassianService, openUrl } from "../frame/bridge";
import { errorText } from "../frame/data";
import { isWebLink, shortLink } from "./recognise";

export interface CardAttrs {
  url: string;
  previewType: string;
  title: string;
  subtitle: string;
  status: string;
  issueType: string;
  loaded: boolean;
  error: string;
}

const LOADING_TEXT = "Loading preview\u2026";
const LINK_ICON = "\u{1F517}";
const ICONS: Record<string, string> = { confluence: "\u{1F4D8}", jira: "\u{1F3AF}" };

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The card's attributes as stored; anything but a literal true is not loaded. */
export function cardAttrs(attrs: Record<string, unknown>): CardAttrs {
  return {
    url: text(attrs.url),
    previewType: text(attrs.previewType),
    title: text(attrs.title),
    subtitle: text(attrs.subtitle),
    status: text(attrs.status),
    issueType: text(attrs.issueType),
    loaded: attrs.loaded === true,
    error: text(attrs.error),
  };
}

// The web view never follows a link itself: only a web link opens, and only in the browser.
const opener = (url: string) => (event: MouseEvent) => {
  event.preventDefault();
  if (isWebLink(url)) openUrl(url);
};

/** Fetches a card's summary once while it is shown and not yet loaded. */
function useFetchOnce(attrs: CardAttrs, update: (next: Partial<CardAttrs>) => void) {
  const { url, loaded } = attrs;
  useEffect(() => {
    if (loaded) return;
    let shown = true;
    atlassianService.fetchLinkPreview(url).then(
      (answer) => {
        if (!shown) return;
        update({
          previewType: answer.type ?? "",
          title: answer.title ?? "",
          subtitle: answer.subtitle ?? "",
          status: answer.status ?? "",
          issueType: answer.issueType ?? "",
          loaded: true,
          error: "",
        });
      },
      (reason: unknown) => {
        if (!shown) return;
        update({ loaded: true, error: errorText(reason) });
      },
    );
    return () => {
      shown = false;
    };
    // One fetch per shown card; a new update function does not start another.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [url, loaded]);
}

function Icon({ icon }: { icon: string }) {
  return <span className="link-preview-card__icon">{icon}</span>;
}

function Title({ children }: { children: string }) {
  return <span className="link-preview-card__title">{children}</span>;
}

export function LinkPreviewCard({
  attrs,
  update,
}: {
  attrs: CardAttrs;
  update: (next: Partial<CardAttrs>) => void;
}) {
  useFetchOnce(attrs, update);
  const { url } = attrs;

  if (!attrs.loaded) {
    return (
      <span className="link-preview-card link-preview-card--loading">
        <Icon icon={"\u23F3"} />
        <Title>{LOADING_TEXT}</Title>
      </span>
    );
  }

  if (attrs.error) {
    const className = "link-preview-card link-preview-card--error";
    const content = (
      <>
        <Icon icon={LINK_ICON} />
        <Title>{url}</Title>
      </>
    );
    return isWebLink(url) ? (
      <a href={url} className={className} title={attrs.error} onClick={opener(url)}>
        {content}
      </a>
    ) : (
      <span className={className} title={attrs.error}>
        {content}
      </span>
    );
  }

  return (
    <span
      className={`link-preview-card link-preview-card--${attrs.previewType}`}
      title={url}
      onClick={opener(url)}
    >
      <Icon icon={ICONS[attrs.previewType] ?? LINK_ICON} />
      <Title>{attrs.title}</Title>
      {attrs.subtitle && (
        <>
          <span className="link-preview-card__sep">{"\u00B7"}</span>
          <span className="link-preview-card__subtitle">{attrs.subtitle}</span>
        </>
      )}
      {attrs.status && <span className="link-preview-card__badge">{attrs.status}</span>}
    </span>
  );
}

export function LinkChip({ url }: { url: string }) {
  const content = (
    <>
      <Icon icon={LINK_ICON} />
      <Title>{shortLink(url)}</Title>
    </>
  );
  // A stored chip of any other scheme is shown as text, never as a link.
  return isWebLink(url) ? (
    <a href={url} className="link-preview-card" title={url} onClick={opener(url)}>
      {content}
    </a>
  ) : (
    <span className="link-preview-card" title={url}>
      {content}
    </span>
  );
}
