// The wiki in the real window, in one program start and one restart: a page and a sub-page, two
// blocks written in the editor (one word bold), the second dragged above the first, a mention of
// the sub-page that its "Linked from" list then shows, and what the restarted program and the
// page's record file hold afterwards.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { Key } from 'webdriverio';
import { chord, createProjectWithPage, drag, focusedEditor, launchReady, recordFile, type, waitFor } from './lib.mjs';

const PARAGRAPH = 'urn:qd:node:rtt:paragraph';
const TEXT = 'urn:qd:node:rtt:text';
const WIKI_MENTION = 'urn:qd:node:rtt:wiki-mention';
// Wide enough that the side column fits beside the rail and the page column.
const WIDTH = 1600;
const HEIGHT = 960;

// Content maps are written with their keys in byte order.
function sortedKeys(value) {
  if (Array.isArray(value)) return value.map(sortedKeys);
  if (value === null || typeof value !== 'object') return value;
  return Object.fromEntries(
    Object.keys(value)
      .sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : 1))
      .map((key) => [key, sortedKeys(value[key])]),
  );
}

async function heading(browser) {
  return browser.execute(() => document.querySelector('h1')?.textContent ?? null);
}

async function waitForPage(browser, title) {
  await waitFor(async () => (await heading(browser)) === title, {
    timeoutMs: 20000,
    what: () => `the page ${title}`,
  });
}

// The page tree as drawn: titles indented by depth.
async function tree(browser) {
  return browser.execute(() => {
    const column = document.querySelector('nav[aria-label="Pages"]');
    if (!column) return null;
    return Array.from(column.querySelectorAll('li[role="treeitem"]')).map((item) => {
      let depth = 0;
      for (let up = item.parentElement; up && up !== column; up = up.parentElement) if (up.getAttribute('role') === 'treeitem') depth += 1;
      return `${'  '.repeat(depth)}${item.getAttribute('aria-label')}`;
    });
  });
}

async function pickPage(browser, title) {
  const button = await browser.$(`//li[@role="treeitem" and @aria-label="${title}"]/div//button[normalize-space()="${title}"]`);
  await button.waitForClickable({ timeout: 10000 });
  await button.click();
  await waitForPage(browser, title);
}

// The blocks of the page on screen, top to bottom: each block's editor as HTML.
async function blockHtml(browser) {
  return browser.execute(() =>
    Array.from(document.querySelectorAll('article .ProseMirror')).map((editor) => editor.innerHTML),
  );
}

async function nodeTree(app, pageId) {
  const answer = await app.instance.invoke('get_node_tree', { contextId: pageId, contextType: 'wiki' });
  assert.ok(Array.isArray(answer.ok), JSON.stringify(answer));
  return answer.ok;
}

const byPosition = (nodes) => [...nodes].sort((a, b) => a.position - b.position);
const groupOf = (block) => block.children.find((child) => child.type === 'urn:qd:node:wiki-content-group');

async function linkedFrom(browser) {
  return browser.execute(() => {
    const region = Array.from(document.querySelectorAll('section')).find(
      (section) => section.querySelector('h2')?.textContent === 'Linked from',
    );
    return region ? Array.from(region.querySelectorAll('button')).map((b) => b.textContent) : null;
  });
}

async function waitForLinks(browser, titles) {
  let seen = null;
  await waitFor(async () => JSON.stringify((seen = await linkedFrom(browser))) === JSON.stringify(titles), {
    timeoutMs: 15000,
    what: () => `${titles.join(', ')} in Linked from, seen ${JSON.stringify(seen)}`,
  });
}

describe('the wiki in the window', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launchReady({ size: { width: WIDTH, height: HEIGHT } });
  });
  after(async () => {
    await app?.close();
  });

  test('a page and a sub-page, two blocks written, bolded and reordered, and a mention seen from the sub-page', async () => {
    const { browser } = app.instance;
    await createProjectWithPage(browser, 'Handbook', 'Guide');

    // The row's own buttons show while the pointer is over it.
    await (await browser.$('//li[@aria-label="Guide"]/div')).moveTo();
    await (await browser.$('button[aria-label="Add a page under Guide"]')).click();
    const child = await browser.$('input[aria-label="Child page title…"]');
    await child.waitForExist({ timeout: 5000 });
    await child.setValue('Details');
    await browser.keys('Enter');
    await waitForPage(browser, 'Details');
    assert.deepEqual(await tree(browser), ['Guide', '  Details']);

    const pages = (await app.instance.invoke('list_wiki_pages', { projectId: (await app.instance.invoke('list_projects')).ok[0].id })).ok;
    ids.project = pages[0].projectId;
    ids.guide = pages.find((p) => p.title === 'Guide').id;
    ids.details = pages.find((p) => p.title === 'Details').id;
    assert.equal(pages.find((p) => p.title === 'Details').parentPageId, ids.guide);

    await pickPage(browser, 'Guide');
    const addBlock = await browser.$('//button[normalize-space()="Add block"]');
    await addBlock.waitForClickable({ timeout: 10000 });
    // The page's first block was made with it: a click puts the caret there.
    await (await browser.$('article .ProseMirror')).click();
    await waitFor(() => focusedEditor(browser), { what: 'the first block to take the focus' });
    await type(browser, 'Hello world');
    await chord(browser, Key.Shift, Key.ArrowLeft, 5);
    await chord(browser, Key.Ctrl, 'b');
    let seen = [];
    await waitFor(async () => (seen = await blockHtml(browser))[0]?.includes('<strong>world</strong>'), {
      what: () => `the bold word, seen ${JSON.stringify(seen)}`,
    });

    // Leaving the first block saves it; the second block takes the focus.
    await addBlock.click();
    let seenAfterAdd = {};
    await waitFor(
      async () => {
        seenAfterAdd = {
          blocks: (await blockHtml(browser)).length,
          focus: await browser.execute(() => document.activeElement?.outerHTML.slice(0, 120) ?? null),
          refusal: await browser.execute(() => document.querySelector('[role="alert"]')?.textContent ?? null),
        };
        return seenAfterAdd.blocks === 2 && (await focusedEditor(browser));
      },
      { what: () => `a second block with the focus, seen ${JSON.stringify(seenAfterAdd)}` },
    );
    await type(browser, 'Second');
    await (await browser.$('[data-testid="wiki-page-meta"]')).click();

    let roots = [];
    await waitFor(
      async () => {
        roots = byPosition(await nodeTree(app, ids.guide));
        const texts = roots.map((block) => JSON.stringify(groupOf(block)?.content ?? null));
        return roots.length === 2 && texts[0].includes('world') && texts[1].includes('Second');
      },
      { what: () => `both blocks in the core, seen ${JSON.stringify(roots)}` },
    );
    ids.first = roots[0].id;
    ids.second = roots[1].id;
    ids.firstGroup = groupOf(roots[0]).id;
    ids.secondGroup = groupOf(roots[1]).id;

    const handle = await browser.$(`//div[@data-node-id="${ids.second}"]/preceding-sibling::button[@data-drag-handle]`);
    await (await browser.$(`//div[@data-node-id="${ids.second}"]`)).moveTo();
    const firstTop = (await (await browser.$(`//div[@data-node-id="${ids.first}"]`)).getLocation()).y;
    await drag(browser, handle, { y: Math.round(firstTop + 4) });
    let order = [];
    await waitFor(
      async () => {
        order = byPosition(await nodeTree(app, ids.guide)).map((n) => n.id);
        seen = await blockHtml(browser);
        return order[0] === ids.second;
      },
      {
        what: () =>
          `the second block (${ids.second}) first in the core, seen ${JSON.stringify(order)}, on screen ${JSON.stringify(seen)}`,
      },
    );
    await waitFor(async () => (await blockHtml(browser))[0]?.includes('Second'), {
      what: 'the second block on top on screen',
    });

    // A block of Guide mentions Details, written as the slash menu would store it.
    const mention = {
      nodes: [
        {
          type: PARAGRAPH,
          attrs: { textAlign: null },
          children: [
            { type: TEXT, text: 'Second, see ' },
            { type: WIKI_MENTION, attrs: { id: ids.details, title: 'Details' } },
          ],
        },
      ],
    };
    const written = await app.instance.invoke('update_node_content', {
      contextId: ids.guide,
      contextType: 'wiki',
      id: ids.secondGroup,
      content: mention,
    });
    assert.deepEqual(written, { ok: null });
    await pickPage(browser, 'Details');
    await waitForLinks(browser, ['Guide']);
  });

  test('after a restart everything is as left, and the page file holds the stored rich text', async () => {
    const { browser } = await app.restart();
    await app.instance.resize(WIDTH, HEIGHT);
    // The navigation is kept in the web view's storage: the sub-page opens again.
    await waitForPage(browser, 'Details');
    assert.deepEqual(await tree(browser), ['Guide', '  Details']);
    await waitForLinks(browser, ['Guide']);

    await pickPage(browser, 'Guide');
    await waitFor(async () => (await blockHtml(browser)).length === 2, { what: 'the two blocks' });
    const html = await blockHtml(browser);
    assert.match(html[0], /Second, see .*data-wiki-mention/);
    assert.match(html[0], /\u{1F4C4} Details/u);
    assert.match(html[1], /<p[^>]*>Hello <strong>world<\/strong><\/p>/);

    const roots = byPosition(await nodeTree(app, ids.guide));
    assert.deepEqual(roots.map((r) => [r.id, r.position]), [
      [ids.second, -1],
      [ids.first, 0],
    ]);

    const folder = join(app.home.settingsDir, ids.project, 'wiki');
    assert.deepEqual((await readdir(folder)).sort(), [`${ids.details}.json`, `${ids.guide}.json`].sort());
    const bytes = await readFile(join(folder, `${ids.guide}.json`), 'utf8');
    const stored = JSON.parse(bytes);
    // What the editor's conversion gives for "Hello world" with the second word bold: a paragraph
    // with its default alignment, plain text, and the bold word marked.
    const helloWorld = {
      nodes: [
        {
          type: PARAGRAPH,
          attrs: { textAlign: null },
          children: [
            { type: TEXT, text: 'Hello ' },
            { type: TEXT, text: 'world', marks: [{ type: 'bold' }] },
          ],
        },
      ],
    };
    const expectedContent = {
      [ids.firstGroup]: helloWorld,
      [ids.secondGroup]: {
        nodes: [
          {
            type: PARAGRAPH,
            attrs: { textAlign: null },
            children: [
              { type: TEXT, text: 'Second, see ' },
              { type: WIKI_MENTION, attrs: { id: ids.details, title: 'Details' } },
            ],
          },
        ],
      },
    };
    assert.deepEqual(
      stored.nodes.filter((n) => n.id in expectedContent).map((n) => n.id).sort(),
      Object.keys(expectedContent).sort(),
    );
    const expected = {
      ...stored,
      nodes: stored.nodes.map((node) =>
        node.id in expectedContent ? { ...node, content: sortedKeys(expectedContent[node.id]) } : node,
      ),
    };
    assert.equal(bytes, recordFile(expected));
    // Only the title, the tree and the blocks: no key the page does not use.
    assert.deepEqual(Object.keys(stored), ['id', 'projectId', 'title', 'position', 'createdAt', 'updatedAt', 'nodes']);
  });

  test('a long page: its last block, scrolled to, takes the caret and keeps what is typed', async () => {
    const { browser } = app.instance;
    const BLOCKS = 150;
    const page = (await app.instance.invoke('create_wiki_page', { projectId: ids.project, parentPageId: '', title: 'Long' })).ok;
    let last;
    for (let i = 1; i <= BLOCKS; i++) {
      const block = (
        await app.instance.invoke('create_node', {
          req: { type: 'urn:qd:node:wiki-block', parentId: '', contextId: page.id, contextType: 'wiki', content: {}, position: i },
        })
      ).ok;
      last = (
        await app.instance.invoke('create_node', {
          req: {
            type: 'urn:qd:node:wiki-content-group',
            parentId: block.id,
            contextId: page.id,
            contextType: 'wiki',
            position: 0,
            content: { nodes: [{ type: PARAGRAPH, attrs: { textAlign: null }, children: [{ type: TEXT, text: `Line ${i}` }] }] },
          },
        })
      ).ok;
    }
    await browser.refresh();
    await pickPage(browser, 'Long');
    const lastBlock = `[data-node-id="${last.id}"]`;
    // Far below the view the block is there to find, drawn without an editor of its own.
    await waitFor(() => browser.execute((css, text) => document.querySelector(css)?.textContent === text, lastBlock, `Line ${BLOCKS}`), {
      what: 'the last block drawn',
    });
    assert.equal(await browser.execute((css) => document.querySelector(`${css} .ProseMirror`) === null, lastBlock), true);

    await browser.execute((css) => document.querySelector(css).scrollIntoView({ block: 'center' }), lastBlock);
    const editor = await browser.$(`${lastBlock} .ProseMirror`);
    await editor.waitForExist({ timeout: 10000 });
    // The blocks around it took their editors in the drawings' place: the page, at its end, kept
    // its place (it once jumped up by the height the new editors lacked while they opened).
    const inView = () =>
      browser.execute((css) => {
        const block = document.querySelector(css).getBoundingClientRect();
        const area = document.querySelector('[data-testid="wiki-page-scroller"]').getBoundingClientRect();
        return block.top >= area.top && block.bottom <= area.bottom;
      }, lastBlock);
    await waitFor(() => browser.execute(() => document.querySelectorAll('article .ProseMirror').length > 40), {
      what: 'the blocks near the end with their editors',
    });
    assert.equal(await inView(), true, 'the last block still in view');
    await editor.click();
    await waitFor(() => focusedEditor(browser), { what: 'the caret in the last block' });
    await browser.keys(Key.End);
    await type(browser, ' end');
    await (await browser.$('h1')).click();
    await waitFor(
      async () => {
        const group = (await nodeTree(app, page.id)).flatMap((root) => root.children).find((g) => g.id === last.id);
        return JSON.stringify(group?.content ?? null).includes(`Line ${BLOCKS} end`);
      },
      { what: 'the typed text saved' },
    );
  });
});
