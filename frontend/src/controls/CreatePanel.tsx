import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import { LazyMotion, domAnimation, m, useIsPresent } from "framer-motion";
import { useOverlayClaim } from "../frame/main/overlayCounter";
import { railWidth, useRailExpanded } from "../frame/main/geometry";

// Rises from the bottom of the window, centred in the area right of the rail.
// Screens wrap it in AnimatePresence so that it also leaves animated. While it leaves it is only a
// picture: the window under it takes the pointer at once, so a click just after Enter or Escape
// reaches what the user aimed at instead of closing the panel a second time.
export function CreatePanel({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const present = useIsPresent();
  useOverlayClaim(present);
  const left = railWidth(useRailExpanded());
  return createPortal(
    <LazyMotion features={domAnimation}>
      <m.div
        className={present ? "fixed inset-0 z-40" : "pointer-events-none fixed inset-0 z-40"}
        initial={{ opacity: 0 }}
        animate={{ opacity: 1 }}
        exit={{ opacity: 0 }}
        transition={{ duration: 0.15 }}
        onClick={present ? onClose : undefined}
      />
      <div
        className="pointer-events-none fixed bottom-8 right-0 z-50 flex justify-center px-4"
        style={{ left }}
      >
        <m.div
          data-testid="create-panel"
          className={`${present ? "pointer-events-auto" : "pointer-events-none"} w-full max-w-lg rounded-2xl border border-neutral-700 bg-raised shadow-lg`}
          initial={{ opacity: 0, y: 10 }}
          animate={{ opacity: 1, y: 0 }}
          exit={{ opacity: 0, y: 10 }}
          transition={{ duration: 0.18, ease: "easeOut" }}
        >
          {children}
        </m.div>
      </div>
    </LazyMotion>,
    document.body,
  );
}
