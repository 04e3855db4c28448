// Writing in a long wiki page in the real window: at its first, middle and last block a typed
// text, an undo, a paste, Enter and Backspace; a block made after the middle one with the
// keyboard, and a block dragged below the next. Then the page's record file holds exactly that,
// in the store's form, and the page read again shows its blocks in the record's order.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { Key } from 'webdriverio';
import { focusBlock, seedBlockPage } from './bench-lib.mjs';
import { chord, drag, launchReady, openProjectSection, recordFile, reloadToMainFrame, sleep, type, waitFor } from './lib.mjs';

const BLOCKS = 120;
const BLOCK_TYPE = 'urn:qd:node:wiki-block';
const text = (i) => `Block ${i + 1}: words of the block`;

// The texts of the page's blocks as drawn, top to bottom, each block's paragraphs joined by "|".
function drawnBlocks(browser) {
  return browser.execute(() =>
    [...document.querySelectorAll('article [data-node-level="0"] > [data-click-unit] > [data-node-id]')].map((block) =>
      [...block.querySelectorAll('.rich-text p')].map((p) => p.textContent).join('|'),
    ),
  );
}

// The same from the record: its roots by position (equal ones in file order), each with the
// paragraphs of its content group.
function storedBlocks(record) {
  const roots = record.nodes
    .map((node, index) => ({ node, index }))
    .filter(({ node }) => node.type === BLOCK_TYPE)
    .sort((a, b) => a.node.position - b.node.position || a.index - b.index);
  return roots.map(({ node }) => {
    const group = record.nodes.find((n) => n.parentId === node.id);
    return (group?.content.nodes ?? [])
      .map((paragraph) => (paragraph.children ?? []).map((child) => child.text ?? '').join(''))
      .join('|');
  });
}

async function focusedText(browser) {
  return browser.execute(() =>
    [...(document.activeElement?.closest('.ProseMirror')?.querySelectorAll('p') ?? [])].map((p) => p.textContent).join('|'),
  );
}

// Pastes `value` as plain text into the focused editor, as the clipboard hands it over.
async function paste(browser, value) {
  await browser.execute((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, value);
}

describe('a long page', { timeout: 240000 }, () => {
  let app;
  let page;
  before(async () => {
    app = await launchReady({ size: { width: 1600, height: 960 } });
    const project = (await app.instance.invoke('create_project', { name: 'Long' })).ok;
    page = await seedBlockPage(app, project.id, 'Long page', BLOCKS, text);
    await app.instance.invoke('set_project_sections', { id: project.id, sections: ['wiki'] });
    await reloadToMainFrame(app);
  });
  after(async () => app?.close());

  async function openPage(browser) {
    await openProjectSection(browser, 'Long', 'Wiki');
    const button = await browser.$('//li[@role="treeitem" and @aria-label="Long page"]//button[normalize-space()="Long page"]');
    await button.waitForClickable({ timeout: 15000 });
    await button.click();
    await waitFor(async () => (await drawnBlocks(browser)).length >= BLOCKS, { timeoutMs: 30000, what: 'every block drawn' });
  }

  test('takes every edit at its start, middle and end, and stores them as made', async () => {
    const { browser } = app.instance;
    await openPage(browser);
    const expected = Array.from({ length: BLOCKS }, (_, i) => text(i));
    for (const at of [0, BLOCKS / 2, BLOCKS - 1]) {
      await focusBlock(browser, `Block ${at + 1}:`);
      await type(browser, '+abc');
      // A pause makes the next keys an undo step of their own.
      await sleep(800);
      // In one sequence: a loaded machine may space single keys past the editor's undo step.
      await browser.keys('def');
      await chord(browser, Key.Ctrl, 'z');
      await paste(browser, '[p]');
      await browser.keys('Enter');
      await type(browser, 'tail');
      await browser.keys('Backspace');
      expected[at] = `${text(at)}+abc[p]|tai`;
      let seen = '';
      await waitFor(async () => (seen = await focusedText(browser)) === expected[at], {
        what: () => `block ${at + 1} holding ${expected[at]}, not ${seen}`,
      });
    }

    // A new block after the middle one takes the caret; what is typed lands in it.
    const middle = BLOCKS / 2;
    await focusBlock(browser, `Block ${middle + 1}:`);
    await chord(browser, Key.Ctrl, Key.Enter);
    await waitFor(async () => (await focusedText(browser)) === '', { what: 'the caret in the new block' });
    await type(browser, 'Fresh');
    expected.splice(middle + 1, 0, 'Fresh');

    // A block dragged over the lower half of the next one goes below it.
    const moved = 30;
    await browser.execute((wanted) => {
      const block = [...document.querySelectorAll('article [data-node-id]')].find((element) => element.textContent.startsWith(wanted));
      block.scrollIntoView({ block: 'center' });
      block.parentElement.querySelector(':scope > [data-drag-handle]').setAttribute('data-test-handle', '');
    }, `Block ${moved + 1}:`);
    const target = await browser.execute((wanted) => {
      const block = [...document.querySelectorAll('article [data-node-id]')].find((element) => element.textContent.startsWith(wanted));
      const box = block.getBoundingClientRect();
      return Math.round(box.top + (box.height * 3) / 4);
    }, `Block ${moved + 2}:`);
    await drag(browser, await browser.$('[data-test-handle]'), { y: target });
    expected.splice(moved, 2, expected[moved + 1], expected[moved]);
    await waitFor(async () => JSON.stringify(await drawnBlocks(browser)) === JSON.stringify(expected), {
      what: 'the blocks in their new order',
    });

    // Leaving the block saves it.
    await browser.execute(() => document.activeElement?.blur());
    await waitFor(() => browser.execute(() => document.querySelector('[aria-live="polite"]')?.textContent.trim() === 'Saved'), {
      what: 'the save indicator saying "Saved"',
    });
    const path = join(app.home.settingsDir, page.projectId, 'wiki', `${page.id}.json`);
    let held = [];
    await waitFor(async () => JSON.stringify((held = storedBlocks(JSON.parse(await readFile(path, 'utf8'))))) === JSON.stringify(expected), {
      what: () => `the record holding every edit; it holds ${JSON.stringify(held.map((text, at) => [at, text]).filter(([at, text]) => text !== expected[at]))}`,
    });
    const stored = await readFile(path, 'utf8');
    assert.equal(stored, recordFile(JSON.parse(stored)), 'the record in the store\'s form');

    // Read again, the page shows what the record holds.
    await reloadToMainFrame(app);
    await openPage(browser);
    assert.deepEqual(await drawnBlocks(browser), expected);
  });

  // The web view finds what a change of the focus restyles by the class, id or tag of the element
  // whose state changed; a state on a :where() group names none, and each change of the focus
  // then looks through every element of the window, which a long page feels at every new,
  // deleted or moved block.
  test('ties no focus state to a group that names no class of its own', async () => {
    const { browser } = app.instance;
    const unnamed = await browser.execute(() => {
      const found = [];
      const walk = (rules) => {
        for (const rule of rules) {
          if (/:where\([^)]*\):focus/.test(rule.selectorText ?? '')) found.push(rule.selectorText);
          if (rule.cssRules) walk(rule.cssRules);
        }
      };
      for (const sheet of document.styleSheets) walk(sheet.cssRules);
      return found;
    });
    assert.deepEqual(unnamed, []);
  });
});
