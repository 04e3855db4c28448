// The order in which modules are first imported is the order of the features' style sheets in the
// bundle: these come in the screens' order, each registration importing its screen first.
import { registerDeadlines } from "../deadlines/register";
import { registerHome } from "../home/register";
import { registerReminders } from "../reminders/register";
import { registerMeetings } from "../meetings/register";
import { registerOverview } from "../overview/register";
import { registerPeople } from "../people/register";
import { registerSettings } from "../settings/register";
import { registerStandups } from "../standups/register";
import { registerTasks } from "../tasks/register";
import { registerTopics } from "../topics/register";
import { registerWiki } from "../wiki/register";
import { registerLinkPreviews } from "../linkpreview/register";
import { registerAttachments } from "../attachments/register";

/**
 * Fills the registries of the editor and the frame with what each feature brings; called once,
 * before anything is drawn. The order is the order of the rich-text nodes in the editor's schema.
 */
export function registerFeatures(): void {
  registerMeetings();
  registerPeople();
  registerDeadlines();
  registerLinkPreviews();
  registerWiki();
  registerTasks();
  registerTopics();
  registerAttachments();
  registerHome();
  registerStandups();
  registerReminders();
  registerOverview();
  registerSettings();
}
