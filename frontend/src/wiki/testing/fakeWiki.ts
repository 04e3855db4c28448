// A stand-in core for the wiki screens: pages in memory with the core's own rules for creating
// (one past the last sibling), renaming and deleting a page with everything below it.

import { installCommandShell, type CommandShell } from "../../frame/shared/testing/commandShell";

export interface WirePage {
  id: string;
  projectId: string;
  parentPageId?: string;
  title: string;
  position: number;
  createdAt: string;
  updatedAt: string;
  nodes?: unknown[];
}

export function wirePage(id: string, fields: Partial<WirePage> = {}): WirePage {
  return {
    id,
    projectId: "p1",
    title: id,
    position: 0,
    createdAt: "2025-03-01T09:00:00Z",
    updatedAt: "2025-03-01T09:00:00Z",
    ...fields,
  };
}

export interface FakeWiki {
  shell: CommandShell;
  pages: WirePage[];
  /** Node trees by page id, as get_node_tree answers them. */
  trees: Record<string, unknown[]>;
  backlinks: Record<string, unknown[] | (() => unknown[])>;
  sent: (cmd: string) => Record<string, unknown>[];
}

let shell: CommandShell | undefined;

/** Installs the shell once per test file and resets its records; call it in beforeEach. */
export function fakeWiki(pages: WirePage[] = []): FakeWiki {
  shell ??= installCommandShell();
  shell.calls.length = 0;
  const wiki: FakeWiki = {
    shell,
    pages: pages.map((p) => ({ ...p })),
    trees: {},
    backlinks: {},
    sent: (cmd) => shell!.commandsNamed(cmd),
  };
  let next = 1;
  const light = ({ nodes: _nodes, ...page }: WirePage) => page;
  const find = (id: unknown) => {
    const page = wiki.pages.find((p) => p.id === id);
    if (!page) throw "not found";
    return page;
  };
  shell.answer("list_wiki_pages", ({ projectId }) =>
    wiki.pages
      .filter((p) => p.projectId === projectId)
      .sort((a, b) => a.position - b.position || (a.id < b.id ? -1 : 1))
      .map(light),
  );
  shell.answer("list_wiki_pages_with_nodes", ({ projectId }) =>
    wiki.pages
      .filter((p) => p.projectId === projectId)
      .sort((a, b) => a.position - b.position || (a.id < b.id ? -1 : 1)),
  );
  shell.answer("get_wiki_page", ({ id }) => find(id));
  shell.answer("create_wiki_page", ({ projectId, parentPageId, title }) => {
    const trimmed = String(title).trim();
    if (trimmed === "") throw "title cannot be empty";
    const parent = parentPageId === "" ? undefined : String(parentPageId);
    const siblings = wiki.pages.filter(
      (p) => p.projectId === projectId && p.parentPageId === parent,
    );
    const page = wirePage(`new${next++}`, {
      projectId: String(projectId),
      title: trimmed,
      position: siblings.length === 0 ? 0 : Math.max(...siblings.map((s) => s.position)) + 1,
      ...(parent === undefined ? {} : { parentPageId: parent }),
    });
    wiki.pages.push(page);
    return light(page);
  });
  shell.answer("rename_wiki_page", ({ id, title }) => {
    const trimmed = String(title).trim();
    if (trimmed === "") throw "title cannot be empty";
    find(id).title = trimmed;
    return null;
  });
  shell.answer("delete_wiki_page", ({ id }) => {
    const root = find(id);
    const gone = new Set([root.id]);
    for (let grew = true; grew;) {
      grew = false;
      for (const p of wiki.pages)
        if (p.parentPageId && gone.has(p.parentPageId) && !gone.has(p.id)) {
          gone.add(p.id);
          grew = true;
        }
    }
    wiki.pages = wiki.pages.filter((p) => !gone.has(p.id));
    return null;
  });
  shell.answer("get_node_tree", ({ contextId }) => wiki.trees[String(contextId)] ?? []);
  shell.answer("get_node_definitions", () => []);
  shell.answer("find_wiki_backlinks", ({ pageId }) => {
    const links = wiki.backlinks[String(pageId)] ?? [];
    return typeof links === "function" ? links() : links;
  });
  return wiki;
}
