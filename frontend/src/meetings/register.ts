import { MeetingsSection } from "./MeetingsSection";
import type { QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { today } from "../frame/dates";
import { registerProjectScreen } from "../frame/main/screens";
import { addToCache, registerRichTextNode, registerSlashList } from "../editor";
import { meetingsApi } from "./api";
import { meetingMention } from "./meetingMention";
import type { MeetingNote } from "./model";
import { useMeetings } from "./queries";

export function addMeetingToCache(client: QueryClient, projectId: string, note: MeetingNote) {
  addToCache(client, queryKeys.meetings(projectId), queryKeys.meeting(note.id), note);
}

const meetingLink = (note: { id: string; title: string }) => ({
  node: "meetingMention",
  attrs: { id: note.id, title: note.title },
});

export function registerMeetings(): void {
  registerRichTextNode(meetingMention);
  registerSlashList<MeetingNote>("meeting", {
    useRecords: (projectId) => useMeetings(projectId).data,
    mention: meetingLink,
    create: async (client, projectId) => {
      const note = await meetingsApi.create(projectId, "New Meeting", today());
      addMeetingToCache(client, projectId, note);
      return meetingLink(note);
    },
  });
  registerProjectScreen("meetings", MeetingsSection);
}
