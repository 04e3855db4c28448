import { Calendar, ExternalLink, FileText, LoaderCircle, MessageCircle, X } from "lucide-react";
import { useNavigation } from "../frame/navigation";
import { LoadedFailure, loadedOf } from "../frame/shared/LoadFailure";
import {
  resourceKey,
  resourceKindIcon,
  sectionForResourceKind,
} from "../frame/shared/resourceKinds";
import type { Reference } from "./model";
import { useDeadlineReferences } from "./queries";

const ICONS = {
  "file-text": FileText,
  calendar: Calendar,
  "message-circle": MessageCircle,
} as const;

function ReferenceIcon({ type }: { type: string }) {
  const Icon = ICONS[resourceKindIcon(type) as keyof typeof ICONS] ?? FileText;
  return <Icon aria-hidden className="h-4 w-4 shrink-0 text-neutral-400" />;
}

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

function ReferenceRow({ reference, onClose }: { reference: Reference; onClose?: () => void }) {
  const navigateTo = useNavigation((s) => s.navigateTo);
  const section = sectionForResourceKind(reference.resourceType);
  const body = (
    <>
      <ReferenceIcon type={reference.resourceType} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm text-neutral-200">
          {reference.resourceTitle || reference.resourceId}
        </span>
        <span className="text-2xs text-neutral-500">{capitalised(reference.resourceType)}</span>
      </span>
    </>
  );
  if (!section) {
    return <li className="flex items-center gap-2 rounded-md px-2 py-1.5">{body}</li>;
  }
  return (
    <li>
      <button
        type="button"
        className="group flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left hover:bg-neutral-800"
        onClick={() => {
          navigateTo({ project: "keep", section, open: "page", targetId: reference.resourceId });
          onClose?.();
        }}
      >
        {body}
        <ExternalLink
          aria-hidden
          className="h-3.5 w-3.5 shrink-0 text-neutral-500 opacity-0 group-hover:opacity-100"
        />
      </button>
    </li>
  );
}

/** The wiki pages, meeting notes and topics whose text mentions a deadline. */
export function DeadlineReferencesPanel({
  deadlineId,
  onClose,
}: {
  deadlineId: string;
  onClose?: () => void;
}) {
  const references = useDeadlineReferences(deadlineId);
  const list = references.data ?? [];
  const loaded = loadedOf(references);
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex items-center justify-between border-b border-neutral-800 px-3 py-2">
        <span className="text-sm font-medium text-neutral-200">References</span>
        {onClose && (
          <button
            type="button"
            aria-label="Close"
            title="Close"
            onClick={onClose}
            className="rounded p-1 text-neutral-400 hover:bg-neutral-800 hover:text-neutral-200"
          >
            <X className="h-4 w-4" />
          </button>
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-2">
        {references.isPending ? (
          <LoaderCircle
            aria-label="Loading references"
            className="mx-auto my-3 h-4 w-4 animate-spin text-neutral-500"
          />
        ) : loaded.state === "failed" ? (
          <LoadedFailure loaded={loaded} title="Couldn't find the references" className="px-2" />
        ) : list.length === 0 ? (
          <p className="px-2 py-1.5 text-sm italic text-neutral-500">No references found</p>
        ) : (
          <ul className="flex flex-col gap-0.5">
            {list.map((reference) => (
              <ReferenceRow key={resourceKey(reference)} reference={reference} onClose={onClose} />
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
