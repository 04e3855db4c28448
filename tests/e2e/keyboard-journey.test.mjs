// Writing by keyboard alone in the real window: every path that opens a form, a menu or a new
// record ends with the caret where the next key is typed, and what is typed lands in the record
// files. A new project, a page written through the slash menu (a callout panel, a page found by
// the menu's search, the search left by Escape, a new deadline's form, a reminder), a meeting note,
// a stand-up and a thread, each made and written in by key presses; last, the page mentioned is
// deleted and its mention turns orphaned at once, its sign still drawn in colour. Then a page's
// blocks worked by keys alone: the arrows cross from block to block (out of a code block too,
// adding nothing), Backspace removes an emptied block, Alt+Shift+Arrow moves one, Tab goes from
// text to text, Alt+F10 reaches the formatting toolbar over a selection, and Shift+F10 opens the
// block's menu, where a written block is deleted.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { Key } from 'webdriverio';
import { chord, focusedEditor, launchReady, openNewSection, recordOf, screenshotFolder, type, waitFor } from './lib.mjs';

const run = promisify(execFile);
const shots = await screenshotFolder('keyboard-journey', 300);
const PROJECT = 'Keys';

// Puts the focus on the element `selector` finds (CSS, or XPath when it begins with "/") and
// presses `key` there: how a user reaches a control with Tab and works it.
async function pressOn(browser, selector, key = 'Enter') {
  const element = await browser.$(selector);
  await element.waitForExist({ timeout: 15000 });
  await browser.execute((found) => found.focus(), element);
  await browser.keys(key);
}

function focusMatches(browser, css) {
  return browser.execute((wanted) => document.activeElement?.matches(wanted) ?? false, css);
}

async function focusOn(browser, css, what) {
  let seen = '';
  await waitFor(
    async () =>
      (await focusMatches(browser, css)) ||
      ((seen = await browser.execute(() => document.activeElement?.outerHTML.slice(0, 120) ?? 'nothing')), false),
    { timeoutMs: 15000, what: () => `the focus on ${what}, seen ${seen}` },
  );
}

const caretInEditor = (browser, what) => waitFor(() => focusedEditor(browser), { timeoutMs: 15000, what: `the caret in ${what}` });
// Ctrl+Enter: a new block after the one being written, which takes the caret (here always the last).
async function nextBlock(browser) {
  const editors = () => browser.execute(() => [...document.querySelectorAll('article .ProseMirror')]);
  const count = (await editors()).length;
  await browser.keys(['Control', 'Enter']);
  await waitFor(
    () =>
      browser.execute((before) => {
        const all = [...document.querySelectorAll('article .ProseMirror')];
        return all.length === before + 1 && all.at(-1).contains(document.activeElement);
      }, count),
    { timeoutMs: 15000, what: 'a new block with the caret' },
  );
}

const menuOpen = (browser) => browser.execute(() => document.querySelector('[role="dialog"][aria-label="Slash commands"]') !== null);

// The root blocks of a record as the core reads them from its files, each as its content and the
// stored text of its content group.
async function storedBlocks(app, contextId, contextType) {
  const tree = (await app.instance.invoke('get_node_tree', { contextId, contextType })).ok ?? [];
  return tree.map((block) => ({ block, group: block.children?.[0] ?? null, text: JSON.stringify(block.children?.[0]?.content ?? {}) }));
}

// Waits until the record's stored blocks satisfy `check`; fails naming what was stored.
async function storedUntil(app, contextId, contextType, check, what) {
  let seen = [];
  await waitFor(async () => check((seen = await storedBlocks(app, contextId, contextType))), {
    timeoutMs: 15000,
    what: () => `${what}, stored ${JSON.stringify(seen.map((b) => b.text))}`,
  });
  return seen;
}

describe('writing by keyboard alone', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launchReady({ size: { width: 1280, height: 800 } });
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('every path leaves the caret where the next key lands, and what is typed is stored', async () => {
    const { browser } = app.instance;
    const dataDir = (await app.instance.invoke('get_info')).ok.currentDataDir;

    // A new project opens on its home with the focus on adding its description.
    await pressOn(browser, 'button[aria-label="New project"]');
    await focusOn(browser, 'input[aria-label="Project name"]', 'the project name');
    await type(browser, PROJECT);
    await browser.keys('Enter');
    await focusOn(browser, 'section[aria-label="About"] button', 'adding a description');
    ids.project = (await app.instance.invoke('list_projects')).ok.find((p) => p.name === PROJECT).id;
    await browser.keys('Enter');
    await caretInEditor(browser, 'the new description');
    await type(browser, 'About keys');
    await browser.keys('Tab');
    await storedUntil(app, ids.project, 'project', (blocks) => blocks[0]?.text.includes('About keys'), 'the description');

    // A page made from the tree opens with the caret in its first block.
    const roadmap = (await app.instance.invoke('create_wiki_page', { projectId: ids.project, parentPageId: '', title: 'Roadmap' })).ok;
    await pressOn(browser, `//div[@aria-label="${PROJECT} sections"]//button[contains(., "Wiki")]`);
    await pressOn(browser, 'button[aria-label="New page"]');
    await focusOn(browser, 'input[aria-label="Page title…"]', 'the page title');
    await type(browser, 'Plans');
    await browser.keys('Enter');
    await waitFor(() => browser.execute(() => document.querySelector('h1')?.textContent === 'Plans'), { what: 'the page Plans' });
    ids.page = (await app.instance.invoke('list_wiki_pages', { projectId: ids.project })).ok.find((p) => p.title === 'Plans').id;
    await caretInEditor(browser, 'the new page');
    await type(browser, 'First line');

    // "/pan", Enter, Down, Enter: a warning panel, and the caret stays in its text.
    await nextBlock(browser);
    await type(browser, '/pan');
    await browser.keys('Enter');
    await browser.keys('ArrowDown');
    await browser.keys('Enter');
    await waitFor(async () => !(await menuOpen(browser)), { what: 'the menu closed' });
    await caretInEditor(browser, 'the panel');
    await type(browser, 'Careful');

    // "/pag", Enter: the search field takes the keys, the block is not saved with the slash text,
    // and Enter takes the first page found.
    await nextBlock(browser);
    await type(browser, '/pag');
    await browser.keys('Enter');
    await focusOn(browser, 'input[aria-label="Search pages…"]', 'the search field');
    await type(browser, 'roa');
    await browser.keys('Enter');
    await caretInEditor(browser, 'the block after the mention');
    assert.equal(await menuOpen(browser), false);
    await type(browser, ' next');

    // Escape in the search field collapses the list and gives the caret back; a second closes the menu.
    await nextBlock(browser);
    await type(browser, '/pag');
    await browser.keys('Enter');
    await focusOn(browser, 'input[aria-label="Search pages…"]', 'the search field');
    await type(browser, 'zz');
    await browser.keys('Escape');
    await caretInEditor(browser, 'the block, the list collapsed');
    assert.equal(await menuOpen(browser), true, 'the menu stays open on its commands');
    await browser.keys('Escape');
    await waitFor(async () => !(await menuOpen(browser)), { what: 'the menu closed by Escape' });
    for (let i = 0; i < 4; i++) await browser.keys('Backspace');
    await type(browser, 'Plain');

    // A new deadline's form takes the keys; Escape gives the caret back to the text.
    await nextBlock(browser);
    await type(browser, '/dea');
    await browser.keys('Enter');
    await browser.keys('ArrowDown');
    await browser.keys('Enter');
    await focusOn(browser, 'input[aria-label="Deadline name"]', 'the deadline name');
    await type(browser, 'Ship');
    assert.equal(await browser.execute(() => document.activeElement.value), 'Ship');
    await browser.keys('Escape');
    await caretInEditor(browser, 'the block the form was opened from');
    await type(browser, 'Later');

    // A reminder set from the menu: its message takes the keys, Enter sets it, the text goes on.
    await type(browser, ' /rem');
    await browser.keys('Enter');
    await focusOn(browser, 'input[placeholder="What to remember…"]', 'the reminder message');
    await type(browser, 'Call Ann');
    await browser.keys('Enter');
    await caretInEditor(browser, 'the block after the reminder');
    await type(browser, ' soon');
    await browser.keys('Tab');

    const blocks = await storedUntil(
      app,
      ids.page,
      'wiki',
      (stored) => stored.length === 5 && stored[4].text.includes(' soon'),
      'the five blocks of the page',
    );
    const texts = blocks.map((b) => b.text);
    assert.ok(texts[0].includes('First line'));
    assert.equal(blocks[1].block.content.variant, 'warning');
    assert.ok(texts[1].includes('Careful'), 'the panel holds what was typed after choosing it');
    assert.ok(texts[2].includes('wikiMention') || texts[2].includes('wiki-mention'), texts[2]);
    assert.ok(texts[2].includes(roadmap.id) && texts[2].includes(' next'));
    assert.ok(texts[3].includes('Plain'));
    assert.ok(texts[4].includes('Later') && texts[4].includes('Call Ann') && texts[4].includes(' soon'), texts[4]);
    assert.ok(!texts.some((t) => t.includes('/pag') || t.includes('/pan') || t.includes('/dea') || t.includes('/rem')), 'no slash text stored');
    // The page's record file holds what was typed, and no slash text.
    const pageFile = JSON.stringify(await recordOf(dataDir, ids.page));
    for (const typed of ['First line', 'Careful', ' next', 'Plain', 'Call Ann', ' soon']) assert.ok(pageFile.includes(typed), typed);
    assert.ok(!pageFile.includes('/pag'), 'no slash text in the file');

    // A meeting note made from its panel opens with the caret in its first block.
    await openNewSection(browser, PROJECT, 'Meetings', 'No meetings yet');
    await pressOn(browser, 'button[aria-label="New meeting"]');
    await focusOn(browser, 'input[aria-label="Meeting title"]', 'the meeting title');
    await type(browser, 'Sync');
    await browser.keys('Enter');
    await caretInEditor(browser, 'the new note');
    await type(browser, 'Agenda');
    await browser.keys('Tab');
    ids.note = (await app.instance.invoke('list_meetings', { projectId: ids.project })).ok[0].id;
    await storedUntil(app, ids.note, 'meeting', (stored) => stored[0]?.text.includes('Agenda'), 'the note');

    // Writing the day's stand-up puts the caret in its first note.
    await openNewSection(browser, PROJECT, 'Standups', "No standups yet \u2014 write today's.");
    await pressOn(browser, '//header//button[@aria-label="Today\'s standup"]');
    await pressOn(browser, '//button[normalize-space()="Write this day\'s standup"]');
    await caretInEditor(browser, "the day's first note");
    await type(browser, 'Did the keys');
    await browser.keys('Tab');
    ids.standup = (await app.instance.invoke('list_standups', { projectId: ids.project })).ok[0].id;
    await storedUntil(app, ids.standup, 'standup', (stored) => stored[0]?.text.includes('Did the keys'), 'the stand-up');

    // A thread opens with the caret in its composer; Enter writes the message.
    await openNewSection(browser, PROJECT, 'Topics', 'No topics yet');
    await pressOn(browser, 'button[aria-label="New topic"]');
    await focusOn(browser, 'input[aria-label="Topic name"]', 'the topic name');
    await type(browser, 'Pricing');
    await browser.keys('Enter');
    await waitFor(() => browser.execute(() => document.querySelector('[data-testid="create-panel"]') === null), { what: 'the panel closed' });
    await pressOn(browser, 'button[aria-label="New thread"]');
    await focusOn(browser, 'input[aria-label="Thread name"]', 'the thread name');
    await type(browser, 'Options');
    await browser.keys('Enter');
    await waitFor(() => browser.execute(() => document.activeElement?.closest('[data-testid="message-composer"]') !== null), {
      timeoutMs: 15000,
      what: 'the caret in the composer',
    });
    await type(browser, 'Hello there');
    await browser.keys('Enter');
    const topic = (await app.instance.invoke('list_topics', { projectId: ids.project })).ok[0];
    const thread = (await app.instance.invoke('list_threads', { topicId: topic.id })).ok[0];
    await waitFor(
      async () => JSON.stringify((await app.instance.invoke('list_messages', { threadId: thread.id })).ok ?? []).includes('Hello there'),
      { what: 'the message stored' },
    );
    await browser.keys('Escape');

    // The page mentioned is deleted from the tree by keys; its mention turns orphaned at once.
    await pressOn(browser, `//div[@aria-label="${PROJECT} sections"]//button[contains(., "Wiki")]`);
    await pressOn(browser, 'button[aria-label="Delete Roadmap"]');
    await focusOn(browser, '[aria-label="Delete Roadmap?"] button', 'the confirmation');
    await browser.keys('Tab');
    await browser.keys('Enter');
    await waitFor(async () => (await app.instance.invoke('get_wiki_page', { id: roadmap.id })).err !== undefined, { what: 'the page deleted' });
    await pressOn(browser, '//li[@role="treeitem"]//button[normalize-space()="Plans"]');
    const chip = '[data-wiki-mention].mention--orphaned, [data-wiki-mention] .mention--orphaned';
    await waitFor(() => browser.execute((css) => document.querySelector(css) !== null, chip), { what: 'the orphaned mention' });
    const look = await browser.execute((css) => {
      const found = document.querySelector(css);
      const box = found.getBoundingClientRect();
      return { title: found.title, x: box.left, y: box.top, width: box.width, height: box.height };
    }, chip);
    assert.match(look.title, /\(deleted\)$/);
    await (await browser.$(chip)).click();
    await (await browser.$('//*[normalize-space()="This page no longer exists"]')).waitForExist({ timeout: 5000 });

    // The chip's sign is drawn from a colour font: the orphaned chip is grey but for it.
    const shot = await shots.take(browser, 'orphaned-mention.png');
    const crop = join(shots.folder, 'orphaned-chip.png');
    await run('convert', [shot, '-crop', `${Math.ceil(look.width)}x${Math.ceil(look.height)}+${Math.floor(look.x)}+${Math.floor(look.y)}`, crop]);
    const { stdout } = await run('convert', [crop, '-colorspace', 'HSL', '-channel', 'G', '-separate', '-format', '%[fx:maxima]', 'info:']);
    assert.ok(Number(stdout) > 0.4, `the chip's sign in colour, the most saturated pixel ${stdout}`);
  });
  test('the blocks of a page are crossed, removed, moved and formatted by keys alone', async () => {
    const { browser } = app.instance;
    const dataDir = (await app.instance.invoke('get_info')).ok.currentDataDir;
    await pressOn(browser, 'button[aria-label="New project"]');
    await focusOn(browser, 'input[aria-label="Project name"]', 'the project name');
    await type(browser, 'Blocks');
    await browser.keys('Enter');
    await focusOn(browser, 'section[aria-label="About"] button', 'adding a description');
    const project = (await app.instance.invoke('list_projects')).ok.find((p) => p.name === 'Blocks');
    await pressOn(browser, '//div[@aria-label="Blocks sections"]//button[contains(., "Wiki")]');
    await pressOn(browser, 'button[aria-label="New page"]');
    await focusOn(browser, 'input[aria-label="Page title…"]', 'the page title');
    await type(browser, 'Moves');
    await browser.keys('Enter');
    await caretInEditor(browser, 'the new page');
    const page = (await app.instance.invoke('list_wiki_pages', { projectId: project.id })).ok.find((p) => p.title === 'Moves');
    await type(browser, 'One');
    await nextBlock(browser);
    await type(browser, 'Two');
    await nextBlock(browser);
    await type(browser, '``` x=1');
    await waitFor(() => browser.execute(() => document.querySelectorAll('article .ProseMirror')[2]?.querySelector('pre') != null), {
      what: 'the third block turned into code',
    });
    await nextBlock(browser);
    await type(browser, 'Four');

    // Which block's text has the caret, how far into it, and what each block holds.
    const caret = () =>
      browser.execute(() => {
        const editors = [...document.querySelectorAll('article .ProseMirror')];
        const index = editors.findIndex((e) => e.contains(document.activeElement));
        const selection = getSelection();
        let offset = -1;
        if (index >= 0 && selection.rangeCount > 0) {
          const before = document.createRange();
          before.setStart(editors[index], 0);
          before.setEnd(selection.focusNode, selection.focusOffset);
          offset = before.toString().length;
        }
        return { index, offset, texts: editors.map((e) => e.textContent), shapes: editors.map((e) => e.childElementCount) };
      });
    const caretAt = async (index, edge, what) => {
      let seen = {};
      await waitFor(
        async () => {
          seen = await caret();
          const length = seen.texts[index]?.length;
          return seen.index === index && seen.offset === (edge === 'end' ? length : 0);
        },
        { timeoutMs: 15000, what: () => `the caret at the ${edge} of ${what}, seen ${JSON.stringify(seen)}` },
      );
    };
    const press = async (key, times = 1) => {
      for (let i = 0; i < times; i++) await browser.keys(key);
    };

    // Up at the start of a line, Left at a text's start: into the block before, at its end; Down and
    // Right at the end: into the next, at its start.
    await press(Key.ArrowUp);
    await caretAt(2, 'end', 'the code block');
    await press(Key.ArrowDown);
    await caretAt(3, 'start', 'the block after the code');
    await press(Key.ArrowLeft);
    await caretAt(2, 'end', 'the code block, by Left');
    await press(Key.ArrowRight);
    await caretAt(3, 'start', 'the last block, by Right');
    await press(Key.ArrowLeft);
    await press(Key.Home);
    await caretAt(2, 'start', 'the code block');
    await press(Key.ArrowUp);
    await caretAt(1, 'end', 'the second block, above the code');
    await type(browser, '2');
    await press(Key.ArrowDown);
    await caretAt(2, 'start', 'the code block, from above');
    let seen = await caret();
    assert.deepEqual(seen.shapes, [1, 1, 1, 1], `no paragraph added beside the code block: ${JSON.stringify(seen)}`);
    await press(Key.ArrowUp);
    await press(Key.ArrowUp);
    await caretAt(0, 'end', 'the first block');

    // Tab from a block's text goes to the next block's text, past the row's buttons.
    await press(Key.Tab);
    await caretInEditor(browser, 'the next block after Tab');
    assert.equal((await caret()).index, 1, 'Tab lands in the second block');
    assert.equal(await focusMatches(browser, 'button'), false);
    await browser.keys([Key.Shift, Key.Tab]);
    await waitFor(async () => (await caret()).index === 0, { what: 'Shift+Tab back in the first block' });
    await press(Key.End);

    // Backspace in an emptied block removes it from the page and from its file; the caret goes to
    // the end of the block before it.
    await press(Key.ArrowDown);
    await press(Key.End);
    await caretAt(1, 'end', 'the second block');
    await browser.keys([Key.Control, Key.Enter]);
    let blocks = await storedUntil(app, page.id, 'wiki', (stored) => stored.length === 5, 'the empty block stored');
    const emptied = blocks[2].block.id;
    await waitFor(async () => (await caret()).index === 2, { what: 'the caret in the new empty block' });
    await type(browser, 'x');
    await press(Key.Backspace, 2);
    await caretAt(1, 'end', 'the block before the removed one');
    await type(browser, 'b');
    await press(Key.ArrowUp);
    await caretAt(0, 'end', 'the first block, by Up');
    blocks = await storedUntil(
      app,
      page.id,
      'wiki',
      (stored) => stored.length === 4 && stored[1].text.includes('Two2b'),
      'four blocks, the second with what was typed after the removal',
    );
    assert.ok(!JSON.stringify(await recordOf(dataDir, page.id)).includes(emptied), 'the removed block is gone from the page file');

    // Alt+Shift+Down moves the first block below the second, saved, the caret still in its text.
    const roots = blocks.map((b) => b.block.id);
    const moveDown = () =>
      browser.action('key').down(Key.Alt).down(Key.Shift).down(Key.ArrowDown).up(Key.ArrowDown).up(Key.Shift).up(Key.Alt).perform();
    await moveDown();
    const order = (stored) => stored.map((b) => b.block.id).join();
    const moved = [roots[1], roots[0], roots[2], roots[3]];
    await storedUntil(app, page.id, 'wiki', (stored) => order(stored) === moved.join(), 'the first block moved below the second');
    await waitFor(async () => (seen = await caret()).index === 1 && seen.texts[1] === 'One' && seen.offset === 3, {
      what: () => `the caret in the moved block, seen ${JSON.stringify(seen)}`,
    });
    assert.match(await browser.execute(() => document.querySelector('article [role="status"]')?.textContent ?? ''), /place 2 of 4/);
    await shots.take(browser, 'block-moved-by-keys.png');
    await type(browser, 'I');
    await press(Key.Tab);
    await storedUntil(app, page.id, 'wiki', (stored) => stored[1]?.text.includes('OneI'), 'the typing in the moved block');
    // The page's file on disk holds the new order: the moved block stands between the two.
    const positions = new Map();
    const walk = (value) => {
      if (Array.isArray(value)) value.forEach(walk);
      else if (value && typeof value === 'object') {
        if (typeof value.id === 'string' && typeof value.position === 'number') positions.set(value.id, value.position);
        Object.values(value).forEach(walk);
      }
    };
    walk(await recordOf(dataDir, page.id));
    const onDisk = [...roots].sort((a, b) => positions.get(a) - positions.get(b));
    assert.deepEqual(onDisk, moved, `positions in the file ${JSON.stringify(Object.fromEntries(positions))}`);

    // A selection's toolbar: Alt+F10 goes in, Right walks to Italic, Enter sets it, Escape goes back
    // to the selection, which is then saved italic.
    await waitFor(async () => (await caret()).index === 2, { what: 'Tab in the third block' });
    await press(Key.ArrowDown);
    await press(Key.End);
    await caretAt(3, 'end', 'the last block');
    await chord(browser, Key.Shift, Key.ArrowLeft, 4);
    await browser.keys([Key.Alt, Key.F10]);
    await focusOn(browser, '[role="toolbar"][aria-label="Formatting"] button[aria-label="Bold (Ctrl+B)"]', 'the toolbar');
    await press(Key.ArrowRight);
    await focusOn(browser, '[role="toolbar"] button[aria-label="Italic (Ctrl+I)"]', 'Italic');
    await shots.take(browser, 'toolbar-by-keys.png');
    await press(Key.Enter);
    await waitFor(() => browser.execute(() => document.activeElement?.getAttribute('aria-pressed') === 'true'), {
      what: 'Italic pressed, the focus still on it',
    });
    await press(Key.Escape);
    await caretInEditor(browser, 'the selection, after Escape');
    assert.equal(await browser.execute(() => getSelection().toString()), 'Four');
    await press(Key.Tab);
    const italic = (stored) =>
      stored[3]?.group?.content?.nodes?.[0]?.children?.some((t) => t.text === 'Four' && t.marks?.some((m) => m.type === 'italic'));
    await storedUntil(app, page.id, 'wiki', italic, 'the italic word');

    // Deleting a written block by keys takes its menu: Shift+F10 opens it, End reaches Delete.
    await browser.keys([Key.Shift, Key.Tab]);
    await waitFor(async () => (await caret()).index === 3, { what: 'Shift+Tab back in the last block' });
    await press(Key.Home);
    await press(Key.ArrowUp);
    await caretAt(2, 'end', 'the code block, before its deletion');
    await browser.keys([Key.Shift, Key.F10]);
    await focusOn(browser, '[role="menuitem"]', 'the block menu');
    await press(Key.End);
    await focusOn(browser, '[role="menuitem"]:last-child', 'Delete');
    await press(Key.Enter);
    await storedUntil(app, page.id, 'wiki', (stored) => stored.length === 3 && !stored.some((b) => b.text.includes('x=1')), 'the code block deleted');
    await caretInEditor(browser, 'a block beside the deleted one');
    assert.ok(!JSON.stringify(await recordOf(dataDir, page.id)).includes('x=1'), 'the deleted block is gone from the page file');
  });
});
