import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { OwnerBlocks, useNodeTree, type NodeModel } from "../editor";
import { errorText } from "../frame/data";
import { useNavigation } from "../frame/navigation";
import {
  backlinkPanel,
  buildBacklinkEntries,
  type BacklinkEntry,
  type LoadState,
} from "../frame/shared/backlinks";
import { relativeTime } from "../projects";
import {
  ARTICLE_MAX,
  ASIDE_GAP,
  ASIDE_WIDTH,
  PAD_BOTTOM,
  PAD_SIDE,
  PAD_TOP,
  ROW_MAX,
  sideColumnFits,
} from "./layout";
import { LinkedFromList } from "./LinkedFromList";
import type { WikiPage } from "./model";
import {
  contentGroups,
  countWords,
  currentHeadingIndex,
  headingElement,
  pageOutline,
  readingMinutes,
  type OutlineEntry,
} from "./outline";
import { PageOutline } from "./PageOutline";
import { useWikiBacklinks } from "./queries";
import { WikiPageTitle } from "./WikiPageTitle";

const SEPARATOR = " \u00b7 ";

/** "Updated 5 min ago · 2 min read", leaving out what is not known. */
export function metaLine(
  updatedAt: string,
  words: number | null,
  now: Date = new Date(),
): string | null {
  const parts: string[] = [];
  if (updatedAt !== "" && !Number.isNaN(new Date(updatedAt).getTime()))
    parts.push(`Updated ${relativeTime(updatedAt, now)}`);
  if (words !== null) parts.push(`${readingMinutes(words)} min read`);
  return parts.length > 0 ? parts.join(SEPARATOR) : null;
}

const EMPTY: readonly NodeModel[] = [];

function prefersReducedMotion(): boolean {
  return globalThis.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
}

export function WikiPageView({ page }: { page: WikiPage }) {
  const tree = useNodeTree(page.id, "wiki");
  const backlinks = useWikiBacklinks(page.id);
  const navigateTo = useNavigation((s) => s.navigateTo);
  const scroller = useRef<HTMLDivElement>(null);
  const article = useRef<HTMLElement>(null);
  const [area, setArea] = useState({ width: 0, height: 0 });
  const [current, setCurrent] = useState(0);

  const nodes = tree.data ?? EMPTY;
  const groups = useMemo(() => contentGroups(nodes), [nodes]);
  const outline = useMemo(() => pageOutline(groups), [groups]);
  const words = useMemo(() => countWords(groups), [groups]);

  const meta = tree.isPending
    ? null
    : metaLine(page.updatedAt, tree.isError && tree.data === undefined ? null : words);

  const entries = useMemo(
    () => (backlinks.data ? buildBacklinkEntries(backlinks.data, page.projectId) : []),
    [backlinks.data, page.projectId],
  );
  const load: LoadState<readonly BacklinkEntry[]> =
    backlinks.data !== undefined
      ? { status: "ready", value: entries }
      : backlinks.isError
        ? { status: "failed", reason: errorText(backlinks.error) }
        : { status: "loading" };
  const panel = backlinkPanel(outline.headings.length > 0, load, sideColumnFits(area.width));

  const recompute = useCallback(() => {
    const area = scroller.current;
    const root = article.current;
    if (!area || !root) return;
    const top = area.getBoundingClientRect().top;
    setCurrent(
      currentHeadingIndex(
        outline.headings.length,
        {
          scrollTop: area.scrollTop,
          scrollHeight: area.scrollHeight,
          clientHeight: area.clientHeight,
          top,
        },
        (index) => {
          const element = headingElement(root, outline.headings[index], outline.counts);
          return element ? element.getBoundingClientRect().top : null;
        },
      ),
    );
  }, [outline]);

  useLayoutEffect(() => {
    const area = scroller.current;
    if (!area) return;
    const measure = () => {
      const box = area.getBoundingClientRect();
      setArea((old) =>
        old.width === box.width && old.height === box.height
          ? old
          : { width: box.width, height: box.height },
      );
      recompute();
    };
    measure();
    area.addEventListener("scroll", recompute, { passive: true });
    const observer = new ResizeObserver(measure);
    observer.observe(area);
    if (article.current) observer.observe(article.current);
    return () => {
      area.removeEventListener("scroll", recompute);
      observer.disconnect();
    };
  }, [recompute]);

  const pick = (entry: OutlineEntry) => {
    const area = scroller.current;
    const root = article.current;
    if (!area || !root) return;
    const element = headingElement(root, entry, outline.counts);
    if (!element) return;
    const offset = element.getBoundingClientRect().top - area.getBoundingClientRect().top;
    area.scrollTo({
      top: area.scrollTop + offset,
      behavior: prefersReducedMotion() ? "auto" : "smooth",
    });
  };

  return (
    <div ref={scroller} data-testid="wiki-page-scroller" className="h-full min-h-0 overflow-y-auto">
      <div
        data-testid="wiki-page-row"
        className="mx-auto flex items-start"
        style={{
          maxWidth: ROW_MAX,
          gap: ASIDE_GAP,
          padding: `${PAD_TOP}px ${PAD_SIDE}px ${PAD_BOTTOM}px`,
        }}
      >
        <article ref={article} className="min-w-0 flex-1" style={{ maxWidth: ARTICLE_MAX }}>
          <WikiPageTitle page={page} />
          {meta !== null && (
            <p data-testid="wiki-page-meta" className="mt-1 text-xs text-neutral-400">
              {meta}
            </p>
          )}
          <div className="mt-6">
            <OwnerBlocks
              contextId={page.id}
              contextType="wiki"
              projectId={page.projectId}
              addClassName="mt-3 hover:bg-neutral-800/60"
              loading={<p className="text-sm text-neutral-500">Loading…</p>}
            />
          </div>
        </article>
        {panel && (
          <aside
            data-testid="wiki-page-aside"
            className="sticky flex shrink-0 flex-col gap-6 overflow-y-auto"
            style={{ width: ASIDE_WIDTH, top: PAD_TOP, maxHeight: Math.max(0, area.height - 80) }}
          >
            {panel.outline && outline.headings.length > 0 && (
              <PageOutline headings={outline.headings} current={current} onPick={pick} />
            )}
            {panel.links && (
              <LinkedFromList links={panel.links} onOpen={(entry) => navigateTo(entry.target)} />
            )}
          </aside>
        )}
      </div>
    </div>
  );
}
