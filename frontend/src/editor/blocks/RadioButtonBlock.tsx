import type { BlockProps } from "../blockProps";
import { LabelField } from "./LabelField";

const DEFAULT_OPTIONS = ["Yes", "No"];

export function RadioButtonBlock({ node, isEditing, onToggleEdit, onContentChange }: BlockProps) {
  const label = typeof node.content.label === "string" ? node.content.label : "";
  const options = Array.isArray(node.content.options)
    ? node.content.options.filter((o): o is string => typeof o === "string")
    : DEFAULT_OPTIONS;
  const selected = typeof node.content.selected === "string" ? node.content.selected : null;
  return (
    <div className="flex flex-col gap-1 text-sm">
      {isEditing ? (
        <LabelField
          initial={label}
          placeholder="Label…"
          onSave={(text) => onContentChange({ ...node.content, label: text })}
          onLeave={onToggleEdit}
        />
      ) : (
        <span
          className={`cursor-text ${label === "" ? "italic text-neutral-500" : "text-neutral-200"}`}
          onClick={onToggleEdit}
        >
          {label || "Click to label…"}
        </span>
      )}
      <div className="flex flex-wrap gap-1">
        {options.map((option) => (
          <button
            key={option}
            type="button"
            aria-pressed={option === selected}
            onClick={() =>
              onContentChange({ ...node.content, selected: option === selected ? null : option })
            }
            className={`rounded px-2 py-0.5 text-xs ${
              option === selected
                ? "bg-primary text-primary-foreground"
                : "bg-neutral-800 text-neutral-300 hover:bg-neutral-700"
            }`}
          >
            {option}
          </button>
        ))}
      </div>
    </div>
  );
}
