import { createElement, useEffect } from "react";
import { Plus } from "lucide-react";
import { useHeaderActions } from "../frame/main/headerSlots";

/** Puts one button with a plus into the header while the calling screen is shown. */
export function usePlusHeaderAction(
  id: string,
  label: string,
  title: string,
  onClick: () => void,
): void {
  const setActions = useHeaderActions((s) => s.setActions);
  const clearActions = useHeaderActions((s) => s.clearActions);
  useEffect(() => {
    setActions([
      {
        id,
        icon: createElement(Plus, { "aria-hidden": true, className: "h-4 w-4" }),
        label,
        title,
        onClick,
      },
    ]);
    return () => clearActions();
  }, [setActions, clearActions, id, label, title, onClick]);
}
