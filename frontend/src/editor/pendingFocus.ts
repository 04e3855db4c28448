import { create } from "zustand";

// The content group whose editor takes the focus as soon as it is mounted (a block just added),
// and the record just made whose written content takes the focus once it is shown.
export interface PendingFocusState {
  pendingFocusId: string | null;
  setPendingFocus(id: string): void;
  clearPendingFocus(): void;
  /** A record just made by the user: its blocks, once shown, put the caret in their first text. */
  pendingOwnerId: string | null;
  setPendingOwner(id: string): void;
  clearPendingOwner(): void;
}

export const usePendingFocus = create<PendingFocusState>()((set) => ({
  pendingFocusId: null,
  setPendingFocus: (id) => set({ pendingFocusId: id }),
  clearPendingFocus: () => set({ pendingFocusId: null }),
  pendingOwnerId: null,
  setPendingOwner: (id) => set({ pendingOwnerId: id }),
  clearPendingOwner: () => set({ pendingOwnerId: null }),
}));
