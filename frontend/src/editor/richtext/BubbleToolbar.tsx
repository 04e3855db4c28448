import { useLayoutEffect, useRef, useState, type ComponentType, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import { autoUpdate, computePosition, flip, offset, shift } from "@floating-ui/react";
import { posToDOMRect, useEditorState, type Editor } from "@tiptap/react";
import {
  Bold,
  Code,
  Heading1,
  Heading2,
  Heading3,
  Italic,
  List,
  ListOrdered,
  Quote,
  SquareCode,
  Strikethrough,
  Underline,
  type LucideProps,
} from "lucide-react";

interface ToolbarButton {
  title: string;
  icon: ComponentType<LucideProps>;
  run: (editor: Editor) => void;
  active: (editor: Editor) => boolean;
}

const chain = (editor: Editor) => editor.chain().focus();

const GROUPS: readonly (readonly ToolbarButton[])[] = [
  [
    {
      title: "Bold (Ctrl+B)",
      icon: Bold,
      run: (e) => chain(e).toggleBold().run(),
      active: (e) => e.isActive("bold"),
    },
    {
      title: "Italic (Ctrl+I)",
      icon: Italic,
      run: (e) => chain(e).toggleItalic().run(),
      active: (e) => e.isActive("italic"),
    },
    {
      title: "Underline (Ctrl+U)",
      icon: Underline,
      run: (e) => chain(e).toggleUnderline().run(),
      active: (e) => e.isActive("underline"),
    },
    {
      title: "Strikethrough",
      icon: Strikethrough,
      run: (e) => chain(e).toggleStrike().run(),
      active: (e) => e.isActive("strike"),
    },
    {
      title: "Inline code (`)",
      icon: Code,
      run: (e) => chain(e).toggleCode().run(),
      active: (e) => e.isActive("code"),
    },
    {
      title: "Code block",
      icon: SquareCode,
      run: (e) => chain(e).toggleCodeBlock().run(),
      active: (e) => e.isActive("codeBlock"),
    },
  ],
  ([1, 2, 3] as const).map((level) => ({
    title: `Heading ${level}`,
    icon: [Heading1, Heading2, Heading3][level - 1],
    run: (e: Editor) => chain(e).toggleHeading({ level }).run(),
    active: (e: Editor) => e.isActive("heading", { level }),
  })),
  [
    {
      title: "Bullet list",
      icon: List,
      run: (e) => chain(e).toggleBulletList().run(),
      active: (e) => e.isActive("bulletList"),
    },
    {
      title: "Numbered list",
      icon: ListOrdered,
      run: (e) => chain(e).toggleOrderedList().run(),
      active: (e) => e.isActive("orderedList"),
    },
    {
      title: "Blockquote",
      icon: Quote,
      run: (e) => chain(e).toggleBlockquote().run(),
      active: (e) => e.isActive("blockquote"),
    },
  ],
];

const BUTTONS = GROUPS.flat();

/** Shown over a selection of text in an editable editor that has the focus, outside code blocks. */
function toolbarShown(editor: Editor, focusInMenu: boolean): boolean {
  if (!editor.isEditable || !(editor.isFocused || focusInMenu)) return false;
  const { from, to, empty } = editor.state.selection;
  if (empty || editor.isActive("codeBlock")) return false;
  return editor.state.doc.textBetween(from, to, "") !== "";
}

export function BubbleToolbar({ editor }: { editor: Editor | null }) {
  const menu = useRef<HTMLDivElement | null>(null);
  const view = useEditorState({
    editor,
    selector: ({ editor: current }) => {
      if (!current || current.isDestroyed) return null;
      const focusInMenu = menu.current?.contains(document.activeElement) ?? false;
      if (!toolbarShown(current, focusInMenu)) return null;
      const { from, to } = current.state.selection;
      return { from, to, active: BUTTONS.map((button) => button.active(current)).join("") };
    },
  });

  const [place, setPlace] = useState<{ x: number; y: number } | null>(null);
  const shown = view !== null;
  const from = view?.from;
  const to = view?.to;
  useLayoutEffect(() => {
    const floating = menu.current;
    if (!editor || !floating || !shown || from === undefined || to === undefined) return;
    const selection = {
      getBoundingClientRect: () =>
        editor.isDestroyed ? new DOMRect() : posToDOMRect(editor.view, from, to),
    };
    const place = () =>
      void computePosition(selection, floating, {
        placement: "top-start",
        strategy: "fixed",
        middleware: [offset(8), flip(), shift({ padding: 8 })],
      }).then(({ x, y }) => setPlace({ x, y }));
    return autoUpdate(selection, floating, place);
  }, [editor, from, to, shown]);

  if (!editor || !view) return null;

  const press = (button: ToolbarButton) => (event: MouseEvent) => {
    // Acting on the press keeps the selection and the editor's focus.
    event.preventDefault();
    button.run(editor);
  };

  return createPortal(
    <div
      ref={menu}
      role="toolbar"
      aria-label="Formatting"
      style={{
        position: "fixed",
        left: place?.x ?? 0,
        top: place?.y ?? 0,
        visibility: place ? "visible" : "hidden",
      }}
      className="bubble-toolbar z-50 flex items-center gap-0.5 rounded-md border border-neutral-700 bg-raised p-0.5 shadow-lg"
    >
      {GROUPS.map((group, index) => (
        <div key={index} className="flex items-center gap-0.5">
          {index > 0 && <span className="mx-0.5 h-4 w-px bg-neutral-700" aria-hidden="true" />}
          {group.map((button) => {
            const active = button.active(editor);
            const Icon = button.icon;
            return (
              <button
                key={button.title}
                type="button"
                title={button.title}
                aria-label={button.title}
                aria-pressed={active}
                onMouseDown={press(button)}
                onClick={(event) => {
                  // A click without a press is the keyboard's.
                  if (event.detail === 0) button.run(editor);
                }}
                className={`flex size-7 items-center justify-center rounded ${
                  active
                    ? "bg-neutral-700 text-neutral-50"
                    : "text-neutral-400 hover:bg-neutral-800 hover:text-neutral-100"
                }`}
              >
                <Icon size={14} />
              </button>
            );
          })}
        </div>
      ))}
    </div>,
    document.body,
  );
}
