import { useState } from "react";
import { Plus, X } from "lucide-react";
import { FIELD_CLASS, RefusalText } from "../controls";
import { useSaveTracker } from "../frame/data";
import { joinClasses } from "../frame/shared/classes";
import { SectionLabel } from "../frame/shared/SectionLabel";
import { attributeRows, attributesFromRows, type Actor, type AttributeRow } from "./model";
import { useUpdateActor } from "./queries";

interface Draft {
  name: string;
  lastName: string;
  rows: AttributeRow[];
}

/** What the core answers to a person's name left empty; the editor says it without asking. */
export const EMPTY_NAME_REFUSAL = "name cannot be empty";

/** The open person's names and attributes; every field saves when it is left. */
export function ActorEditor({ actor }: { actor: Actor }) {
  const [draft, setDraft] = useState<Draft>(() => ({
    name: actor.name,
    lastName: actor.lastName,
    rows: attributeRows(actor.attributes),
  }));
  const marker = useSaveTracker();
  const update = useUpdateActor();
  const [refusal, setRefusal] = useState<string | null>(null);

  const save = (next: Draft = draft) => {
    const name = next.name.trim();
    marker.saved();
    if (name === "") {
      // Refused: the field shows the stored name again, and says why.
      setRefusal(EMPTY_NAME_REFUSAL);
      setDraft({ ...next, name: actor.name });
      return;
    }
    setRefusal(null);
    update.mutate({
      id: actor.id,
      projectId: actor.projectId,
      name,
      lastName: next.lastName.trim(),
      attributes: attributesFromRows(next.rows),
    });
  };

  const change = (patch: Partial<Draft>) => {
    setDraft((current) => ({ ...current, ...patch }));
    marker.changed();
  };

  const changeRow = (index: number, patch: Partial<AttributeRow>) =>
    change({ rows: draft.rows.map((row, i) => (i === index ? { ...row, ...patch } : row)) });

  const removeRow = (index: number) => {
    const next = { ...draft, rows: draft.rows.filter((_row, i) => i !== index) };
    setDraft(next);
    save(next);
  };

  return (
    <div className="flex flex-col gap-5 px-5 py-4">
      <div className="flex gap-2">
        <input
          dir="auto"
          aria-label="First name"
          placeholder="First name"
          value={draft.name}
          onChange={(event) => change({ name: event.target.value })}
          onBlur={() => save()}
          className={joinClasses(FIELD_CLASS, "min-w-0")}
        />
        <input
          dir="auto"
          aria-label="Last name"
          placeholder="Last name"
          value={draft.lastName}
          onChange={(event) => change({ lastName: event.target.value })}
          onBlur={() => save()}
          className={joinClasses(FIELD_CLASS, "min-w-0")}
        />
      </div>
      <RefusalText text={refusal} />
      <div className="flex flex-col gap-2">
        <SectionLabel label="Attributes" />
        {draft.rows.map((row, index) => (
          <div key={index} className="flex items-center gap-2" data-testid="attribute-row">
            <input
              dir="auto"
              aria-label="Attribute key"
              placeholder="key"
              value={row.key}
              onChange={(event) => changeRow(index, { key: event.target.value })}
              onBlur={() => save()}
              className={joinClasses(FIELD_CLASS, "w-40 shrink-0")}
            />
            <input
              dir="auto"
              aria-label="Attribute value"
              placeholder="value"
              value={row.text}
              onChange={(event) => changeRow(index, { text: event.target.value })}
              onBlur={() => save()}
              className={joinClasses(FIELD_CLASS, "w-auto min-w-0 flex-1")}
            />
            <button
              type="button"
              aria-label="Remove attribute"
              title="Remove attribute"
              onClick={() => removeRow(index)}
              className="shrink-0 rounded p-1 text-neutral-500 hover:text-red-400"
            >
              <X aria-hidden className="h-3.5 w-3.5" />
            </button>
          </div>
        ))}
        <button
          type="button"
          onClick={() => setDraft((d) => ({ ...d, rows: [...d.rows, { key: "", text: "" }] }))}
          className="flex items-center gap-1 self-start text-xs text-neutral-400 hover:text-neutral-200"
        >
          <Plus aria-hidden className="h-3.5 w-3.5" />
          Add attribute
        </button>
      </div>
    </div>
  );
}
