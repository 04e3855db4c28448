import { create } from "zustand";

// The content group whose editor takes the focus as soon as it is mounted (a block just added).
export interface PendingFocusState {
  pendingFocusId: string | null;
  setPendingFocus(id: string): void;
  clearPendingFocus(): void;
}

export const usePendingFocus = create<PendingFocusState>()((set) => ({
  pendingFocusId: null,
  setPendingFocus: (id) => set({ pendingFocusId: id }),
  clearPendingFocus: () => set({ pendingFocusId: null }),
}));
