import { useState } from "react";
import type { BlockProps } from "../blockProps";
import { LabelField } from "./LabelField";

const LEVELS = [1, 2, 3] as const;
type Level = (typeof LEVELS)[number];

const LOOK: Record<Level, string> = {
  1: "text-[24px] font-bold",
  2: "text-[20px] font-semibold",
  3: "text-[18px] font-medium",
};

function levelOf(value: unknown): Level {
  return value === 1 || value === 3 ? value : 2;
}

export function HeadingBlock({ node, isEditing, onToggleEdit, onContentChange }: BlockProps) {
  const level = levelOf(node.content.level);
  const text = typeof node.content.text === "string" ? node.content.text : "";
  const [typed, setTyped] = useState(text);

  if (!isEditing) {
    const Tag = `h${level}` as const;
    return (
      <Tag
        className={`cursor-text text-neutral-50 ${LOOK[level]}`}
        onClick={() => {
          setTyped(text);
          onToggleEdit();
        }}
      >
        {text || <span className="text-base font-normal italic text-neutral-500">Heading…</span>}
      </Tag>
    );
  }

  return (
    <div className="flex items-center gap-1">
      {LEVELS.map((l) => (
        <button
          key={l}
          type="button"
          // The input keeps the focus; a level is saved at once with the text typed so far.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onContentChange({ ...node.content, text: typed.trim(), level: l })}
          className={`rounded px-1.5 py-0.5 text-xs ${
            l === level ? "bg-neutral-700 text-neutral-50" : "text-neutral-400 hover:bg-neutral-800"
          }`}
        >
          H{l}
        </button>
      ))}
      <LabelField
        initial={text}
        placeholder="Heading…"
        onType={setTyped}
        onSave={(value) => onContentChange({ ...node.content, text: value })}
        onLeave={onToggleEdit}
      />
    </div>
  );
}
