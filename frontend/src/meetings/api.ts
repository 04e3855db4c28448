import { meetingsService } from "../frame/bridge";
import { toMeetingNote } from "./model";

export const meetingsApi = {
  listByProject: (projectId: string) =>
    meetingsService.listMeetings(projectId).then((notes) => (notes ?? []).map(toMeetingNote)),
  getById: (id: string) => meetingsService.getMeeting(id).then(toMeetingNote),
  create: (projectId: string, title: string, date: string) =>
    meetingsService.createMeeting(projectId, title, date).then(toMeetingNote),
  update: (id: string, title: string, date: string) =>
    meetingsService.updateMeeting(id, title, date),
  delete: (id: string) => meetingsService.deleteMeeting(id),
};
