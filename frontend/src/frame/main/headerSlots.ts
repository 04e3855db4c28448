import type { ReactNode } from "react";
import { create } from "zustand";

export const DEFAULT_SEARCH_PLACEHOLDER = "Search…";

// The screen on display puts its own things into the header through these three slots; only
// that screen writes them, so each holds at most one screen's things.

export interface HeaderSearchState {
  enabled: boolean;
  isOpen: boolean;
  query: string;
  placeholder: string;
  enable: (placeholder?: string) => void;
  disable: () => void;
  toggle: () => void;
  setQuery: (query: string) => void;
  clear: () => void;
}

export const useHeaderSearch = create<HeaderSearchState>((set) => ({
  enabled: false,
  isOpen: false,
  query: "",
  placeholder: DEFAULT_SEARCH_PLACEHOLDER,
  enable: (placeholder) =>
    set({ enabled: true, placeholder: placeholder ?? DEFAULT_SEARCH_PLACEHOLDER }),
  disable: () => set({ enabled: false, isOpen: false, query: "" }),
  toggle: () => set((state) => (state.isOpen ? { isOpen: false, query: "" } : { isOpen: true })),
  setQuery: (query) => set({ query }),
  clear: () => set({ isOpen: false, query: "" }),
}));

export interface HeaderContentState {
  content: ReactNode | null;
  setContent: (content: ReactNode | null) => void;
  clearContent: () => void;
}

export const useHeaderContent = create<HeaderContentState>((set) => ({
  content: null,
  setContent: (content) => set({ content }),
  clearContent: () => set({ content: null }),
}));

export interface HeaderAction {
  id: string;
  icon: ReactNode;
  label?: string;
  title: string;
  onClick: () => void;
  active?: boolean;
}

export interface HeaderActionsState {
  actions: HeaderAction[];
  setActions: (actions: HeaderAction[]) => void;
  clearActions: () => void;
}

export const useHeaderActions = create<HeaderActionsState>((set) => ({
  actions: [],
  setActions: (actions) => set({ actions }),
  clearActions: () => set({ actions: [] }),
}));
