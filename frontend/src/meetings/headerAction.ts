import { createElement, useEffect } from "react";
import { Plus } from "lucide-react";
import { useHeaderActions } from "../frame/main/headerSlots";

/** Puts one "New …" button into the header while the calling screen is mounted. */
export function useNewItemAction(id: string, label: string, onClick: () => void): void {
  const setActions = useHeaderActions((s) => s.setActions);
  const clearActions = useHeaderActions((s) => s.clearActions);
  useEffect(() => {
    setActions([
      {
        id,
        icon: createElement(Plus, { "aria-hidden": true, className: "h-4 w-4" }),
        label,
        title: label,
        onClick,
      },
    ]);
    return () => clearActions();
  }, [setActions, clearActions, id, label, onClick]);
}
