import { create } from "zustand";
import { persist } from "zustand/middleware";
import { RAIL_CHOICE, persistChoice } from "../shared/persistedChoice";

export interface RailState {
  expanded: boolean;
  toggleExpanded: () => void;
}

export const useRailStore = create<RailState>()(
  persist(
    (set) => ({
      expanded: true,
      toggleExpanded: () => set((state) => ({ expanded: !state.expanded })),
    }),
    persistChoice<RailState>(RAIL_CHOICE),
  ),
);
