import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../frame/bridge";
import { saveMeta } from "../frame/data";
import { SECTION_LIST_FRESH_MS } from "../frame/main/frameQueries";
import { useNavigation } from "../frame/navigation";
import { withRecord } from "../frame/shared/records";
import { usePendingFocus } from "../editor/pendingFocus";
import { meetingsApi } from "./api";
import { toMeetingNote, type MeetingNote } from "./model";

const readNotes = (notes: readonly MeetingNote[] | null | undefined): MeetingNote[] =>
  (notes ?? []).map(toMeetingNote);

export function useMeetings(projectId: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.meetings(projectId ?? ""),
    queryFn: () => meetingsApi.listByProject(projectId ?? ""),
    staleTime: SECTION_LIST_FRESH_MS,
    enabled: !!projectId,
    select: readNotes,
  });
}

/** One note; a note that cannot be read is null (a mention of a deleted note is then orphaned). */
export function useMeeting(id: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.meeting(id ?? ""),
    queryFn: (): Promise<MeetingNote | null> =>
      id ? meetingsApi.getById(id).catch(() => null) : Promise.resolve(null),
  });
}

function updateNotes(
  client: QueryClient,
  projectId: string,
  change: (notes: MeetingNote[]) => MeetingNote[],
): void {
  client.setQueryData<MeetingNote[]>(queryKeys.meetings(projectId), (notes) =>
    notes === undefined ? notes : change(readNotes(notes)),
  );
}

const invalidateList = (client: QueryClient, projectId: string) =>
  void client.invalidateQueries({ queryKey: queryKeys.meetings(projectId) });

export function addCreatedMeeting(client: QueryClient, note: MeetingNote): void {
  updateNotes(client, note.projectId, (notes) => withRecord(notes, note));
  client.setQueryData(queryKeys.meeting(note.id), note);
  invalidateList(client, note.projectId);
}

export interface UpdateMeeting {
  id: string;
  projectId: string;
  title: string;
  date: string;
}

export function useUpdateMeeting() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (v: UpdateMeeting) => meetingsApi.update(v.id, v.title, v.date),
    meta: saveMeta<UpdateMeeting>("meeting-title", (v) => v.id),
    onSuccess: (_answer, v) => {
      const change = (note: MeetingNote) => ({ ...note, title: v.title, date: v.date });
      updateNotes(client, v.projectId, (notes) =>
        notes.map((note) => (note.id === v.id ? change(note) : note)),
      );
      invalidateList(client, v.projectId);
      client.setQueryData<MeetingNote | null>(queryKeys.meeting(v.id), (note) =>
        note ? change(toMeetingNote(note)) : note,
      );
    },
    onError: (_error, v) => invalidateList(client, v.projectId),
  });
}

export interface CreateMeeting {
  title: string;
  date: string;
}

export function useCreateMeeting(projectId: string) {
  const client = useQueryClient();
  const selectSection = useNavigation((s) => s.selectSection);
  const selectPage = useNavigation((s) => s.selectPage);
  return useMutation({
    mutationFn: (v: CreateMeeting) => meetingsApi.create(projectId, v.title, v.date),
    onSuccess: (note) => {
      addCreatedMeeting(client, note);
      usePendingFocus.getState().setPendingOwner(note.id);
      selectSection("meetings");
      selectPage(note.id);
    },
    onError: () => invalidateList(client, projectId),
  });
}

export interface DeleteMeeting {
  id: string;
  projectId: string;
}

export function useDeleteMeeting() {
  const client = useQueryClient();
  const forgetItem = useNavigation((s) => s.forgetItem);
  return useMutation({
    mutationFn: (v: DeleteMeeting) => meetingsApi.delete(v.id),
    onSuccess: (_answer, v) => {
      updateNotes(client, v.projectId, (notes) => notes.filter((note) => note.id !== v.id));
      forgetItem(v.id);
      // Its mentions turn orphaned at once, as a read of the note would now answer.
      client.setQueryData(queryKeys.meeting(v.id), null);
    },
    onError: (_error, v) => invalidateList(client, v.projectId),
  });
}
