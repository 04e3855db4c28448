import { Plus } from "lucide-react";
import { RefusalText, useOneSendAtATime, useRefusal } from "../controls";
import { joinClasses } from "../frame/shared/classes";
import { useBlockCreator } from "./queries";

/**
 * The button under a record's blocks that adds one at their end and puts the focus in it. A
 * refused create is said under the button; the next one that lands clears it. A click while a
 * block is still being made (the second of a double click) makes no second one.
 */
export function AddBlockButton({
  contextId,
  contextType,
  label = "Add block",
  withIcon = true,
  className,
  autoFocus,
}: {
  contextId: string;
  contextType: string;
  label?: string;
  withIcon?: boolean;
  className?: string;
  autoFocus?: boolean;
}) {
  const blocks = useBlockCreator(contextId, contextType);
  const { refusal, handlers } = useRefusal();
  const sending = useOneSendAtATime();
  const add = () => {
    if (!sending.begin()) return;
    void blocks.create().then(handlers.onSuccess, handlers.onError).finally(sending.end);
  };
  return (
    <>
      <button
        type="button"
        autoFocus={autoFocus}
        data-add-block=""
        onClick={add}
        className={joinClasses(
          "flex items-center gap-1.5 rounded-md px-2 py-1 text-sm text-neutral-500 hover:text-neutral-200",
          className,
        )}
      >
        {withIcon && <Plus aria-hidden className="h-4 w-4" />}
        {label}
      </button>
      <RefusalText text={refusal} />
    </>
  );
}
