import { SECTION_REGISTRY, type SectionId } from "../navigation";
import {
  actorDisplayName,
  deadlineDisplayName,
  meetingDisplayName,
  topicDisplayName,
  wikiPageDisplayName,
} from "./displayNames";

export const NOT_YET_KNOWN = "…";

// The sections whose open item gets a crumb of its own, and how an item of each is named.
const ITEM_NAMERS = {
  wiki: (item: { title?: string | null }) => wikiPageDisplayName(item),
  meetings: (item: { title?: string | null }) => meetingDisplayName(item),
  actors: (item: { name?: string | null; lastName?: string | null }) => actorDisplayName(item),
  topics: (item: { name?: string | null }) => topicDisplayName(item),
  deadlines: (item: { name?: string | null }) => deadlineDisplayName(item),
} as const;

export type CrumbSection = keyof typeof ITEM_NAMERS;

export function hasItemCrumb(section: SectionId): section is CrumbSection {
  return Object.hasOwn(ITEM_NAMERS, section);
}

export interface ListState {
  status: "pending" | "error" | "success";
  data?: readonly { id: string }[];
}

/** The name of the open item as its section's cached list knows it. */
export function itemCrumb(section: CrumbSection, itemId: string, list: ListState): string {
  if (list.status === "success" && list.data) {
    const item = list.data.find((entry) => entry.id === itemId);
    if (item) return (ITEM_NAMERS[section] as (item: object) => string)(item);
    return `Deleted ${SECTION_REGISTRY[section].noun}`;
  }
  return NOT_YET_KNOWN;
}
