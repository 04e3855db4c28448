import { useCallback, useRef, type ComponentType } from "react";
import type { QueryClient } from "@tanstack/react-query";
import { Registry } from "../../frame/shared/registry";
import type { ListCommandId, SlashCommandId } from "./commands";

/** A node to put into the text where the menu was opened, with its attributes. */
export interface MentionInsert {
  node: string;
  attrs: Record<string, unknown>;
}

/**
 * What a feature gives a list command of the slash menu: its records and how one is linked. The
 * menu's entry holds what it shows of a record (`M`), not always the whole record.
 */
export interface SlashListSource<R extends { id: string } = { id: string }, M = R> {
  /** The records the list offers for the menu's project; a hook, called on every render. */
  useRecords(projectId: string | null): readonly R[] | undefined;
  /** The mention of a chosen record. */
  mention(record: M): MentionInsert;
  /** Makes a record on the spot and answers its mention; a list without one opens a form. */
  create?(client: QueryClient, projectId: string): Promise<MentionInsert>;
}

/** A command that acts at once and may answer a node to insert (none when the user gave up). */
export type SlashAction = (projectId: string) => Promise<MentionInsert | null>;

/** The form a command opens over the text: a new deadline, a reminder for the node. */
export interface SlashFormProps {
  projectId: string;
  nodeId: string;
  contextId: string;
  contextType: string | null;
  onClose(): void;
  /** Called with the mention of what the form made; without it the form only makes it. */
  onCreated?(mention: MentionInsert): void;
}

export const slashLists = new Registry<SlashListSource>("The slash list");
export const slashActions = new Registry<SlashAction>("The slash action");
export const slashForms = new Registry<ComponentType<SlashFormProps>>("The slash form");

export function registerSlashList<R extends { id: string }, M = R>(
  command: ListCommandId,
  source: SlashListSource<R, M>,
): void {
  slashLists.add(command, source as unknown as SlashListSource);
}

export function registerSlashAction(command: SlashCommandId, action: SlashAction): void {
  slashActions.add(command, action);
}

export function registerSlashForm(
  form: "deadline" | "reminder",
  component: ComponentType<SlashFormProps>,
): void {
  slashForms.add(form, component);
}

type Effect = (type: string, attrs: Record<string, unknown>) => void;
/** A hook answering what a feature does when a node is mentioned in a context's text. */
export type MentionEffectHook = (
  projectId: string | null,
  contextType: string,
  ownerId: string,
) => Effect;

const mentionEffects = new Registry<MentionEffectHook>("The mention effect");

export function registerMentionEffect(name: string, hook: MentionEffectHook): void {
  mentionEffects.add(name, hook);
}

/** Every feature's effect of a mention, as one callback. */
export function useMentionEffects(
  projectId: string | null,
  contextType: string,
  ownerId: string,
): Effect {
  // The registry is closed before anything is drawn, so the same hooks run on every render.
  const effects = mentionEffects.values().map((hook) => hook(projectId, contextType, ownerId));
  const latest = useRef(effects);
  latest.current = effects;
  return useCallback((type, attrs) => {
    for (const effect of latest.current) effect(type, attrs);
  }, []);
}
