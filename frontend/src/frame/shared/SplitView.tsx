import { useRef, type ReactNode } from "react";
import { X } from "lucide-react";
import { startColumnDrag } from "./columnDrag";
import { usePersistedWidth } from "./storedWidth";

export const SPLIT_LIST_MIN = 200;
export const SPLIT_LIST_FALLBACK = 260;
// The detail beside the list never gets narrower than this while the divider is dragged.
export const SPLIT_DETAIL_MIN = 340;

export function SplitView({
  storageKey,
  list,
  detail,
  onClose,
}: {
  storageKey: string;
  list: (detailOpen: boolean) => ReactNode;
  detail?: ReactNode;
  onClose: () => void;
}) {
  const { width, setWidth, persist } = usePersistedWidth(storageKey, {
    min: SPLIT_LIST_MIN,
    fallback: SPLIT_LIST_FALLBACK,
  });
  const view = useRef<HTMLDivElement>(null);
  const hasDetail = detail !== undefined && detail !== null && detail !== false;

  if (!hasDetail) {
    return (
      <div ref={view} className="flex h-full min-h-0 w-full">
        <div className="min-w-0 flex-1 overflow-auto">{list(false)}</div>
      </div>
    );
  }

  return (
    <div ref={view} className="flex h-full min-h-0 w-full">
      <div className="shrink-0 overflow-auto" style={{ width }}>
        {list(true)}
      </div>
      <div
        role="separator"
        aria-orientation="vertical"
        className="w-1 shrink-0 cursor-col-resize bg-neutral-800 hover:bg-neutral-700"
        onMouseDown={(event) =>
          startColumnDrag(event, {
            edge: "right",
            width,
            min: SPLIT_LIST_MIN,
            max: (view.current?.getBoundingClientRect().width ?? 0) - SPLIT_DETAIL_MIN,
            onWidth: setWidth,
            onDone: persist,
          })
        }
      />
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex shrink-0 justify-end px-2 py-1">
          <button
            type="button"
            title="Close"
            aria-label="Close"
            className="rounded p-1 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200"
            onClick={onClose}
          >
            <X className="h-4 w-4" />
          </button>
        </div>
        <div className="min-h-0 flex-1 overflow-auto">{detail}</div>
      </div>
    </div>
  );
}
