import { createElement, useEffect } from "react";
import { Plus } from "lucide-react";
import { useHeaderActions } from "./headerSlots";

/**
 * Puts one "New …" button, a plus and its label, into the header while the calling screen is
 * shown. `title` is the button's tooltip, the label unless given.
 */
export function useNewHeaderAction(
  id: string,
  label: string,
  onClick: () => void,
  title: string = label,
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
