import { useEffect } from "react";
import { create } from "zustand";

// Overlays that must keep the frame's shortcuts away claim this while they are open.
export interface OverlayCounterState {
  openCount: number;
  claim: () => void;
  release: () => void;
}

export const useOverlayCounter = create<OverlayCounterState>((set) => ({
  openCount: 0,
  claim: () => set((state) => ({ openCount: state.openCount + 1 })),
  release: () => set((state) => ({ openCount: Math.max(0, state.openCount - 1) })),
}));

export function isSomeOverlayOpen(): boolean {
  return useOverlayCounter.getState().openCount > 0;
}

/** Holds a claim while `open` is true and gives it back when it turns false or the caller unmounts. */
export function useOverlayClaim(open: boolean = true): void {
  useEffect(() => {
    if (!open) return;
    const { claim, release } = useOverlayCounter.getState();
    claim();
    return release;
  }, [open]);
}
