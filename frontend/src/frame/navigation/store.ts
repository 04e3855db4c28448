import { create } from "zustand";
import {
  persist,
  type PersistStorage,
  type StateStorage,
  type StorageValue,
} from "zustand/middleware";
import {
  isPersonalOnly,
  isPersonalSection,
  isProjectSection,
  isSectionId,
  keepsOnProjectSwitch,
  keepsWithoutProject,
  scopeOf,
  type ProjectSectionId,
  type SectionId,
} from "./sections";

export const NAVIGATION_STORAGE_KEY = "qd-navigation";

export type RememberedIds = Partial<Record<SectionId, string | null>>;

export interface NavigationSnapshot {
  selectedProjectId: string | null;
  selectedSection: SectionId;
  selectedPageId: string | null;
  selectedTaskId: string | null;
  visitingSection: ProjectSectionId | null;
}

export interface NavigationState extends NavigationSnapshot {
  sectionPages: RememberedIds;
  sectionTasks: RememberedIds;
  history: NavigationSnapshot[];
  future: NavigationSnapshot[];
  createRequest: SectionId | null;
}

export interface NavigationTarget {
  project: "keep" | "close" | "open";
  id?: string;
  section: SectionId;
  open: "page" | "task" | "section";
  targetId?: string;
}

export interface NavigationActions {
  selectProject(id: string): void;
  openProject(id: string): void;
  showPersonal(section?: SectionId): void;
  selectSection(section: SectionId): void;
  replaceSection(section: SectionId): void;
  selectPage(id: string): void;
  deselectPage(): void;
  openTask(id: string): void;
  closeTask(): void;
  closeProject(): void;
  endVisit(): void;
  navigateTo(target: NavigationTarget): void;
  forgetProject(id: string): void;
  forgetItem(id: string): void;
  forgetAllProjects(): void;
  goBack(): void;
  goForward(): void;
  startCreate(section: SectionId): void;
  endCreate(): void;
}

export type NavigationStore = NavigationState & NavigationActions;

type PersistedNavigation = Pick<
  NavigationState,
  | "selectedProjectId"
  | "selectedSection"
  | "selectedPageId"
  | "sectionPages"
  | "selectedTaskId"
  | "sectionTasks"
>;

export function initialNavigationState(): NavigationState {
  return {
    selectedProjectId: null,
    selectedSection: "overview",
    selectedPageId: null,
    sectionPages: {},
    selectedTaskId: null,
    sectionTasks: {},
    visitingSection: null,
    history: [],
    future: [],
    createRequest: null,
  };
}

/** What every change of project clears: remembered items are in effect per project. */
function projectReset(): Partial<NavigationState> {
  return {
    selectedProjectId: null,
    visitingSection: null,
    selectedPageId: null,
    selectedTaskId: null,
    createRequest: null,
    sectionPages: {},
    sectionTasks: {},
  };
}

export function snapshotOf(state: NavigationSnapshot): NavigationSnapshot {
  return {
    selectedProjectId: state.selectedProjectId,
    selectedSection: state.selectedSection,
    selectedPageId: state.selectedPageId,
    selectedTaskId: state.selectedTaskId,
    visitingSection: state.visitingSection,
  };
}

export function sameSnapshot(a: NavigationSnapshot, b: NavigationSnapshot): boolean {
  return (
    a.selectedProjectId === b.selectedProjectId &&
    a.selectedSection === b.selectedSection &&
    a.selectedPageId === b.selectedPageId &&
    a.selectedTaskId === b.selectedTaskId &&
    a.visitingSection === b.visitingSection
  );
}

/** Merges consecutive equal entries, then drops trailing entries equal to the current position. */
function collapse(list: NavigationSnapshot[], current: NavigationSnapshot): NavigationSnapshot[] {
  const kept: NavigationSnapshot[] = [];
  for (const entry of list) {
    const last = kept[kept.length - 1];
    if (last === undefined || !sameSnapshot(last, entry)) kept.push(entry);
  }
  while (kept.length > 0 && sameSnapshot(kept[kept.length - 1]!, current)) kept.pop();
  return kept;
}

/** No project is ever selected together with a personal-only section. */
function personalOnlyGuard(
  state: NavigationState,
  change: Partial<NavigationState>,
): Partial<NavigationState> {
  const section = change.selectedSection ?? state.selectedSection;
  const project =
    "selectedProjectId" in change ? change.selectedProjectId : state.selectedProjectId;
  if (project !== null && project !== undefined && isPersonalOnly(section))
    return { ...change, ...projectReset() };
  return change;
}

function recordHistory(state: NavigationState): Partial<NavigationState> {
  return { history: [...state.history, snapshotOf(state)], future: [] };
}

function enterSection(state: NavigationState, section: SectionId): Partial<NavigationState> {
  return {
    selectedSection: section,
    visitingSection: state.visitingSection === section ? state.visitingSection : null,
    selectedPageId: state.sectionPages[section] ?? null,
    selectedTaskId: state.sectionTasks[section] ?? null,
    createRequest: null,
  };
}

const isText = (value: unknown): value is string => typeof value === "string";
const isTextOrNull = (value: unknown): value is string | null => value === null || isText(value);
const isRememberedIds = (value: unknown): value is RememberedIds =>
  typeof value === "object" &&
  value !== null &&
  !Array.isArray(value) &&
  Object.values(value as Record<string, unknown>).every(isTextOrNull);

/**
 * The stored selection, checked field by field: a field of the wrong kind takes its initial value,
 * so one bad stored value cannot stop every start.
 */
export function restoredNavigation(stored: unknown): Partial<PersistedNavigation> {
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return {};
  const source = stored as Record<string, unknown>;
  const restored: Partial<PersistedNavigation> = {};
  if ("selectedProjectId" in source && isTextOrNull(source.selectedProjectId)) {
    restored.selectedProjectId = source.selectedProjectId;
  }
  if ("selectedSection" in source && isSectionId(source.selectedSection))
    restored.selectedSection = source.selectedSection;
  if ("selectedPageId" in source && isTextOrNull(source.selectedPageId))
    restored.selectedPageId = source.selectedPageId;
  if ("selectedTaskId" in source && isTextOrNull(source.selectedTaskId))
    restored.selectedTaskId = source.selectedTaskId;
  if ("sectionPages" in source && isRememberedIds(source.sectionPages))
    restored.sectionPages = { ...source.sectionPages };
  if ("sectionTasks" in source && isRememberedIds(source.sectionTasks))
    restored.sectionTasks = { ...source.sectionTasks };
  return restored;
}

/**
 * The stored form is the JSON text of {state, version}. Only version 0 is ours; anything else, or
 * text that is not JSON, is as good as nothing stored. Without a usable storage the store works
 * in memory.
 */
function navigationStorage(
  getStorage: () => StateStorage,
): PersistStorage<PersistedNavigation> | undefined {
  let storage: StateStorage;
  try {
    storage = getStorage();
  } catch {
    return undefined;
  }
  return {
    getItem: (name) => {
      const text = storage.getItem(name) as string | null;
      if (text === null) return null;
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch {
        return null;
      }
      if (
        typeof parsed !== "object" ||
        parsed === null ||
        (parsed as { version?: unknown }).version !== 0
      )
        return null;
      return parsed as StorageValue<PersistedNavigation>;
    },
    setItem: (name, value) => storage.setItem(name, JSON.stringify(value)),
    removeItem: (name) => storage.removeItem(name),
  };
}

/** Builds a navigation store persisted in `storage` (local storage by default). */
export function createNavigationStore(storage: () => StateStorage = () => localStorage) {
  return create<NavigationStore>()(
    persist(
      (set, get) => {
        // Every change goes through the guard; a `null` change does nothing and keeps the state object.
        const update = (change: (state: NavigationState) => Partial<NavigationState> | null) => {
          const state = get();
          const partial = change(state);
          if (partial === null) return;
          set(personalOnlyGuard(state, partial));
        };

        const selectProject = (id: string) =>
          update((s) => ({
            ...recordHistory(s),
            ...projectReset(),
            selectedProjectId: id,
            selectedSection: keepsOnProjectSwitch(s.selectedSection) ? s.selectedSection : "home",
          }));

        const showPersonal = (section?: SectionId) =>
          update((s) => {
            const target =
              section ?? (isPersonalSection(s.selectedSection) ? s.selectedSection : "overview");
            if (s.selectedProjectId === null) {
              if (s.selectedSection === target) return null;
              return { ...recordHistory(s), ...enterSection(s, target) };
            }
            return { ...recordHistory(s), ...projectReset(), selectedSection: target };
          });

        const selectSection = (section: SectionId) =>
          update((s) =>
            s.selectedSection === section
              ? null
              : { ...recordHistory(s), ...enterSection(s, section) },
          );

        const selectPage = (id: string) =>
          update((s) =>
            s.selectedPageId === id
              ? null
              : {
                  ...recordHistory(s),
                  selectedPageId: id,
                  sectionPages: { ...s.sectionPages, [s.selectedSection]: id },
                },
          );

        const openTask = (id: string) =>
          update((s) =>
            s.selectedTaskId === id
              ? null
              : {
                  ...recordHistory(s),
                  selectedTaskId: id,
                  sectionTasks: { ...s.sectionTasks, [s.selectedSection]: id },
                },
          );

        const closeProject = () =>
          update((s) =>
            s.selectedProjectId === null
              ? null
              : {
                  ...recordHistory(s),
                  ...projectReset(),
                  selectedSection: keepsWithoutProject(s.selectedSection)
                    ? s.selectedSection
                    : "overview",
                },
          );

        const travel = (from: "history" | "future", to: "history" | "future") =>
          update((s) => {
            const entry = s[from][s[from].length - 1];
            if (entry === undefined) return null;
            return {
              ...entry,
              createRequest: null,
              [from]: s[from].slice(0, -1),
              [to]: [...s[to], snapshotOf(s)],
              sectionPages: { ...s.sectionPages, [entry.selectedSection]: entry.selectedPageId },
              sectionTasks: { ...s.sectionTasks, [entry.selectedSection]: entry.selectedTaskId },
            };
          });

        return {
          ...initialNavigationState(),
          selectProject,
          openProject: (id) => {
            const s = get();
            const scope = scopeOf(s.selectedProjectId, s.selectedSection);
            if (scope.kind === "project" && scope.id === id) return;
            selectProject(id);
          },
          showPersonal,
          selectSection,
          replaceSection: (section) => update((s) => enterSection(s, section)),
          selectPage,
          deselectPage: () =>
            update((s) =>
              s.selectedPageId === null && (s.sectionPages[s.selectedSection] ?? null) === null
                ? null
                : {
                    ...recordHistory(s),
                    selectedPageId: null,
                    sectionPages: { ...s.sectionPages, [s.selectedSection]: null },
                  },
            ),
          openTask,
          closeTask: () =>
            update((s) =>
              s.selectedTaskId === null
                ? null
                : {
                    ...recordHistory(s),
                    selectedTaskId: null,
                    sectionTasks: { ...s.sectionTasks, [s.selectedSection]: null },
                  },
            ),
          closeProject,
          endVisit: () => update(() => ({ visitingSection: null })),
          navigateTo: (target) => {
            const project = isPersonalOnly(target.section) ? "keep" : target.project;
            if (project === "close") closeProject();
            else if (project === "open") selectProject(target.id as string);
            else if (project !== "keep") return;
            selectSection(target.section);
            if (isProjectSection(target.section)) {
              const visiting = target.section;
              update(() => ({ visitingSection: visiting }));
            }
            if (target.open === "page") selectPage(target.targetId as string);
            else if (target.open === "task") openTask(target.targetId as string);
          },
          forgetProject: (id) =>
            update((s) => {
              const selected = s.selectedProjectId === id;
              const current: NavigationSnapshot = selected
                ? {
                    selectedProjectId: null,
                    selectedSection: keepsWithoutProject(s.selectedSection)
                      ? s.selectedSection
                      : "overview",
                    selectedPageId: null,
                    selectedTaskId: null,
                    visitingSection: null,
                  }
                : snapshotOf(s);
              const rewrite = (list: NavigationSnapshot[]) =>
                collapse(
                  list.flatMap((entry) => {
                    if (entry.selectedProjectId !== id) return [entry];
                    if (!keepsWithoutProject(entry.selectedSection)) return [];
                    return [{ ...entry, selectedProjectId: null, visitingSection: null }];
                  }),
                  current,
                );
              const lists = { history: rewrite(s.history), future: rewrite(s.future) };
              return selected ? { ...projectReset(), ...current, ...lists } : lists;
            }),
          forgetItem: (id) =>
            update((s) => {
              const named = (entry: NavigationSnapshot) => entry.selectedPageId === id;
              const remembered = Object.values(s.sectionPages).includes(id);
              if (
                s.selectedPageId !== id &&
                !remembered &&
                !s.history.some(named) &&
                !s.future.some(named)
              )
                return null;
              const current = {
                ...snapshotOf(s),
                selectedPageId: s.selectedPageId === id ? null : s.selectedPageId,
              };
              const clear = (list: NavigationSnapshot[]) =>
                collapse(
                  list.map((entry) => (named(entry) ? { ...entry, selectedPageId: null } : entry)),
                  current,
                );
              const sectionPages = Object.fromEntries(
                Object.entries(s.sectionPages).map(([section, page]) => [
                  section,
                  page === id ? null : page,
                ]),
              ) as RememberedIds;
              return {
                history: clear(s.history),
                future: clear(s.future),
                selectedPageId: current.selectedPageId,
                sectionPages,
              };
            }),
          forgetAllProjects: () =>
            update((s) => ({
              history: [],
              future: [],
              ...projectReset(),
              selectedSection: keepsWithoutProject(s.selectedSection)
                ? s.selectedSection
                : "overview",
            })),
          goBack: () => travel("history", "future"),
          goForward: () => travel("future", "history"),
          startCreate: (section) => {
            const s = get();
            const scope = scopeOf(s.selectedProjectId, s.selectedSection);
            if (section === "tasks" && scope.kind !== "project") showPersonal("tasks");
            else if (s.selectedProjectId !== null) selectSection(section);
            else return;
            update(() => ({ createRequest: section }));
          },
          endCreate: () =>
            update((s) => (s.createRequest === null ? null : { createRequest: null })),
        };
      },
      {
        name: NAVIGATION_STORAGE_KEY,
        version: 0,
        storage: navigationStorage(storage),
        partialize: (s): PersistedNavigation => ({
          selectedProjectId: s.selectedProjectId,
          selectedSection: s.selectedSection,
          selectedPageId: s.selectedPageId,
          sectionPages: s.sectionPages,
          selectedTaskId: s.selectedTaskId,
          sectionTasks: s.sectionTasks,
        }),
        merge: (stored, current) => {
          const restored = restoredNavigation(stored);
          return { ...current, ...personalOnlyGuard(current, restored) };
        },
      },
    ),
  );
}

/** The one navigation store of the page. */
export const useNavigation = createNavigationStore();
