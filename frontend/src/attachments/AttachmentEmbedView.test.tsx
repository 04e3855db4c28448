import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { EditorContent, useEditor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installCommandShell, type CommandShell } from "../frame/shared/testing/commandShell";
import { attachmentEmbed } from "./AttachmentEmbedView";

let shell: CommandShell;

beforeEach(() => {
  shell = installCommandShell();
  shell.answer("get_attachment_data_url", () => "data:image/png;base64,iVBO");
  shell.answer("open_attachment", () => null);
  shell.answer("open_url", () => {
    throw "scheme not allowed";
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});

const embed = (attrs: Record<string, string>) =>
  `<p>See <span data-attachment-embed="" ${Object.entries(attrs)
    .map(([key, value]) => `data-${key}="${value}"`)
    .join(" ")}></span></p>`;

function Editor({ content }: { content: string }) {
  const editor = useEditor({ extensions: [StarterKit, attachmentEmbed], content });
  return <EditorContent editor={editor} />;
}

async function show(content: string) {
  render(<Editor content={content} />);
  await act(async () => {});
}

const IMAGE = {
  "attachment-id": "a1",
  "project-id": "p1",
  filename: "cat.png",
  "mime-type": "image/png",
};
const PDF = {
  "attachment-id": "a2",
  "project-id": "p1",
  filename: "plan.pdf",
  "mime-type": "application/pdf",
};

describe("an attachment in the editor", () => {
  it("shows an image as the picture itself, named by its file", async () => {
    await show(embed(IMAGE));
    const image = await screen.findByRole("img");
    expect(image.getAttribute("src")).toBe("data:image/png;base64,iVBO");
    expect(image.getAttribute("alt")).toBe("cat.png");
    expect(image.getAttribute("title")).toBe("cat.png");
    expect(shell.commandsNamed("get_attachment_data_url")).toEqual([{ id: "a1", projectId: "p1" }]);
  });

  it("keeps the picture placeholder when the image cannot be read", async () => {
    shell.answer("get_attachment_data_url", () => {
      throw 'attachment "a1" not found in project "p1"';
    });
    await show(embed(IMAGE));
    expect(screen.queryByRole("img")).toBeNull();
    expect(document.querySelector(".attachment-pill")?.textContent).toBe("\u{1F5BC} cat.png");
  });

  it.each([
    ["no attachment id", { ...IMAGE, "attachment-id": "" }],
    ["no project id", { ...IMAGE, "project-id": "" }],
  ])("asks the core for nothing with %s", async (_, attrs) => {
    await show(embed(attrs));
    expect(shell.calls).toEqual([]);
    expect(document.querySelector(".attachment-pill")?.textContent).toBe("\u{1F5BC} cat.png");
  });

  it("opens any other file through the core by its two ids, never as a link", async () => {
    await show(embed(PDF));
    const pill = document.querySelector(".attachment-pill") as HTMLElement;
    expect(pill.textContent).toBe("\u{1F4CE} plan.pdf");
    expect(pill.getAttribute("title")).toBe("plan.pdf (application/pdf)");
    await act(async () => void fireEvent.click(pill));
    expect(shell.calls).toEqual([{ cmd: "open_attachment", args: { id: "a2", projectId: "p1" } }]);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("says so where the pointer is when the file cannot be opened", async () => {
    shell.answer("open_attachment", () => {
      throw "could not open /data/p1/attachments/a2.pdf: No such file or directory";
    });
    await show(embed(PDF));
    await act(
      async () =>
        void fireEvent.click(document.querySelector(".attachment-pill")!, {
          clientX: 40,
          clientY: 60,
        }),
    );
    const notice = await screen.findByRole("status");
    expect(notice.textContent).toBe(
      "Could not open plan.pdf: could not open /data/p1/attachments/a2.pdf: No such file or directory",
    );
  });

  it("opens nothing for a file without its ids", async () => {
    await show(embed({ ...PDF, "project-id": "" }));
    await act(async () => void fireEvent.click(document.querySelector(".attachment-pill")!));
    await waitFor(() => expect(shell.calls).toEqual([]));
  });
});
