import { useQueries, useQuery } from "@tanstack/react-query";
import {
  actorsService,
  deadlinesService,
  meetingsService,
  queryKeys,
  remindersService,
  standupsService,
  topicsService,
  wikiService,
} from "../bridge";

// The lists the frame reads for its counts, breadcrumbs and the palette. They share their cache
// entries with the section screens, which use the same keys.

// The palette and the section screens agree on this, so opening the palette right after a
// screen has loaded its list sends nothing.
export const SECTION_LIST_FRESH_MS = 30_000;

export function wikiPagesQuery(projectId: string) {
  return {
    queryKey: queryKeys.wikiPages(projectId),
    queryFn: () => wikiService.listWikiPages(projectId),
    staleTime: SECTION_LIST_FRESH_MS,
  };
}

export function meetingsQuery(projectId: string) {
  return {
    queryKey: queryKeys.meetings(projectId),
    queryFn: () => meetingsService.listMeetings(projectId),
    staleTime: SECTION_LIST_FRESH_MS,
  };
}

export function topicsQuery(projectId: string) {
  return {
    queryKey: queryKeys.topics(projectId),
    queryFn: () => topicsService.listTopics(projectId),
  };
}

export function actorsQuery(projectId: string) {
  return {
    queryKey: queryKeys.actors(projectId),
    queryFn: () => actorsService.listActors(projectId),
  };
}

export function deadlinesQuery(projectId: string) {
  return {
    queryKey: queryKeys.deadlines(projectId),
    queryFn: () => deadlinesService.listDeadlines(projectId),
  };
}

export function allDeadlinesQuery() {
  return { queryKey: queryKeys.allDeadlines(), queryFn: () => deadlinesService.listAllDeadlines() };
}

export function allRemindersQuery() {
  return { queryKey: queryKeys.allReminders(), queryFn: () => remindersService.listReminders() };
}

/** The stand-ups of a project; asked only while there is a project. */
export function useStandupsList(projectId: string) {
  return useQuery({
    queryKey: queryKeys.standups(projectId),
    queryFn: () => standupsService.listStandups(projectId),
    enabled: projectId !== "",
  });
}

/** One list query per project, or none while there is no project. */
export function useSectionLists(projectId: string | null) {
  const id = projectId ?? "";
  const enabled = id !== "";
  const [wiki, meetings, topics, actors, deadlines] = useQueries({
    queries: [
      { ...wikiPagesQuery(id), enabled },
      { ...meetingsQuery(id), enabled },
      { ...topicsQuery(id), enabled },
      { ...actorsQuery(id), enabled },
      { ...deadlinesQuery(id), enabled },
    ],
  });
  const standups = useStandupsList(id);
  return { wiki, meetings, topics, actors, deadlines, standups };
}
