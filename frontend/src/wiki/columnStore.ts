import { create } from "zustand";
import { persist } from "zustand/middleware";
import { WIKI_COLUMN_CHOICE, persistChoice } from "../frame/shared/persistedChoice";

export interface WikiColumnState {
  open: boolean;
  setOpen: (open: boolean) => void;
}

/** Whether the page column is shown, remembered across starts. */
export const useWikiColumn = create<WikiColumnState>()(
  persist(
    (set) => ({
      open: true,
      setOpen: (open) => set({ open }),
    }),
    persistChoice<WikiColumnState>(WIKI_COLUMN_CHOICE),
  ),
);
