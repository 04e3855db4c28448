import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ComponentType,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import { createPortal } from "react-dom";
import { autoUpdate, computePosition, flip, offset, shift } from "@floating-ui/react";
import { posToDOMRect, useEditorState, type ChainedCommands, type Editor } from "@tiptap/react";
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
  run: (chain: ChainedCommands) => ChainedCommands;
  active: (editor: Editor) => boolean;
}

/** The key that takes the focus from a selection into its toolbar; Escape gives it back. */
export const TOOLBAR_SHORTCUT = "Alt+F10";

const GROUPS: readonly (readonly ToolbarButton[])[] = [
  [
    {
      title: "Bold (Ctrl+B)",
      icon: Bold,
      run: (c) => c.toggleBold(),
      active: (e) => e.isActive("bold"),
    },
    {
      title: "Italic (Ctrl+I)",
      icon: Italic,
      run: (c) => c.toggleItalic(),
      active: (e) => e.isActive("italic"),
    },
    {
      title: "Underline (Ctrl+U)",
      icon: Underline,
      run: (c) => c.toggleUnderline(),
      active: (e) => e.isActive("underline"),
    },
    {
      title: "Strikethrough",
      icon: Strikethrough,
      run: (c) => c.toggleStrike(),
      active: (e) => e.isActive("strike"),
    },
    {
      title: "Inline code (`)",
      icon: Code,
      run: (c) => c.toggleCode(),
      active: (e) => e.isActive("code"),
    },
    {
      title: "Code block",
      icon: SquareCode,
      run: (c) => c.toggleCodeBlock(),
      active: (e) => e.isActive("codeBlock"),
    },
  ],
  ([1, 2, 3] as const).map((level) => ({
    title: `Heading ${level}`,
    icon: [Heading1, Heading2, Heading3][level - 1],
    run: (c: ChainedCommands) => c.toggleHeading({ level }),
    active: (e: Editor) => e.isActive("heading", { level }),
  })),
  [
    {
      title: "Bullet list",
      icon: List,
      run: (c) => c.toggleBulletList(),
      active: (e) => e.isActive("bulletList"),
    },
    {
      title: "Numbered list",
      icon: ListOrdered,
      run: (c) => c.toggleOrderedList(),
      active: (e) => e.isActive("orderedList"),
    },
    {
      title: "Blockquote",
      icon: Quote,
      run: (c) => c.toggleBlockquote(),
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
  // Set while the keyboard hands the focus into the toolbar: the editor's blur comes first, and
  // the toolbar must not go away before the focus has landed in it.
  const entering = useRef(false);
  const [, redraw] = useState(0);
  // The one button that Tab reaches; the arrows move it within the toolbar.
  const [current, setCurrent] = useState(0);
  const view = useEditorState({
    editor,
    selector: ({ editor: current }) => {
      if (!current || current.isDestroyed) return null;
      const focusInMenu =
        entering.current || (menu.current?.contains(document.activeElement) ?? false);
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

  const buttonAt = (index: number) =>
    menu.current?.querySelectorAll<HTMLButtonElement>("button").item(index) ?? null;
  const currentRef = useRef(current);
  currentRef.current = current;
  // The way in from the text, while the toolbar is over its selection.
  useEffect(() => {
    if (!editor || !shown) return;
    const enter = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "F10" || !event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
        return;
      if (editor.isDestroyed || !(event.target instanceof Node)) return;
      if (!editor.view.dom.contains(event.target)) return;
      const target = buttonAt(currentRef.current);
      if (!target) return;
      event.preventDefault();
      entering.current = true;
      try {
        target.focus();
      } finally {
        entering.current = false;
      }
    };
    document.addEventListener("keydown", enter, true);
    return () => document.removeEventListener("keydown", enter, true);
  }, [editor, shown]);

  if (!editor || !view) return null;

  const press = (button: ToolbarButton) => (event: MouseEvent) => {
    // Acting on the press keeps the selection and the editor's focus.
    event.preventDefault();
    button.run(editor.chain().focus()).run();
  };
  // From the keyboard the focus stays in the toolbar, unless the format ends the toolbar's
  // showing (a code block), when it goes back to the text.
  const activate = (button: ToolbarButton) => {
    button.run(editor.chain()).run();
    if (!toolbarShown(editor, true)) editor.view.focus();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const count = BUTTONS.length;
    const at = [...(menu.current?.querySelectorAll("button") ?? [])].findIndex(
      (button) => button === document.activeElement,
    );
    const here = at < 0 ? current : at;
    let next: number;
    switch (event.key) {
      case "ArrowRight":
        next = (here + 1) % count;
        break;
      case "ArrowLeft":
        next = (here + count - 1) % count;
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = count - 1;
        break;
      case "Escape":
        // Back to the selection it was opened over, which the editor has kept.
        event.preventDefault();
        event.stopPropagation();
        editor.view.focus();
        return;
      default:
        return;
    }
    event.preventDefault();
    setCurrent(next);
    buttonAt(next)?.focus();
  };

  return createPortal(
    <div
      ref={menu}
      role="toolbar"
      aria-label="Formatting"
      aria-orientation="horizontal"
      onKeyDown={onKeyDown}
      onBlur={(event) => {
        // Leaving for anything but the text: the toolbar goes once no longer over a focused editor.
        if (!menu.current?.contains(event.relatedTarget as Node | null)) redraw((n) => n + 1);
      }}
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
            const place = BUTTONS.indexOf(button);
            return (
              <button
                key={button.title}
                type="button"
                title={button.title}
                aria-label={button.title}
                aria-pressed={active}
                tabIndex={place === current ? 0 : -1}
                onMouseDown={press(button)}
                onClick={(event) => {
                  // A click without a press is the keyboard's.
                  if (event.detail === 0) activate(button);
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
