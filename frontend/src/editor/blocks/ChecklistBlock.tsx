import type { BlockProps } from "../blockProps";
import { LabelField } from "./LabelField";

export function ChecklistBlock({ node, isEditing, onToggleEdit, onContentChange }: BlockProps) {
  const label = typeof node.content.label === "string" ? node.content.label : "";
  const checked = node.content.checked === true;
  return (
    <div className="flex items-center gap-2 text-sm">
      <input
        type="checkbox"
        checked={checked}
        aria-label={label || "Checklist item"}
        onChange={() => onContentChange({ ...node.content, checked: !checked })}
      />
      {isEditing ? (
        <LabelField
          initial={label}
          placeholder="Label…"
          onSave={(text) => onContentChange({ ...node.content, label: text })}
          onLeave={onToggleEdit}
        />
      ) : (
        <span
          className={`cursor-text ${
            label === ""
              ? "italic text-neutral-500"
              : checked
                ? "text-neutral-500 line-through"
                : "text-neutral-200"
          }`}
          onClick={onToggleEdit}
        >
          {label || "Click to label…"}
        </span>
      )}
    </div>
  );
}
