// The slash menu in the real window, in one program start and one restart: "/" in a wiki block
// opens the menu (looked at in each theme and at the smallest window); from it a page is made and
// mentioned, a reminder is set, a checklist is started and ticked, and a markdown file is linked
// through the desktop's file chooser (answered as a user would, by typing the path into it) and
// shown rendered, with nothing of its own HTML, script or pictures; after the restart the page
// and its record file hold all of it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { answerFileChooser, createProjectWithPage, focusedEditor, launchReady, screenshotFolder, type, waitFor } from './lib.mjs';

const shots = await screenshotFolder('slash', 300);

const WIDTH = 1280;
const HEIGHT = 800;
const SMALLEST = [900, 600];
const THEMES = ['default', 'neon', 'paper'];
const CHOOSER_TITLE = 'Link a markdown file';
const MARKDOWN = [
  '# Harbor notes',
  '',
  'See [the site](https://example.com/harbor) or [the other notes](other.md).',
  '',
  '![the chart](http://127.0.0.1:9/chart.png)',
  '',
  '<script>window.__markdownRan = true</script>',
  '',
  '<b>raw</b>',
].join('\n');

// Every stored rich-text node of `type` anywhere in `value`.
function nodesOfType(value, type, out = []) {
  if (Array.isArray(value)) for (const entry of value) nodesOfType(entry, type, out);
  else if (value && typeof value === 'object') {
    if (value.type === type) out.push(value);
    for (const inner of Object.values(value)) nodesOfType(inner, type, out);
  }
  return out;
}

const menuCommands = (browser) =>
  browser.execute(() => [...document.querySelectorAll('[role="option"][data-command]')].map((o) => o.dataset.command));
const blockHtml = (browser) =>
  browser.execute(() => [...document.querySelectorAll('article .ProseMirror')].map((editor) => editor.innerHTML));
const markdownState = (browser) =>
  browser.execute(() => {
    const body = document.querySelector('article .markdown-body');
    if (!body) return null;
    return {
      heading: body.querySelector('h1')?.textContent ?? null,
      links: [...body.querySelectorAll('a')].map((a) => a.getAttribute('href')),
      images: body.querySelectorAll('img').length,
      scripts: body.querySelectorAll('script').length,
      bold: body.querySelectorAll('b').length,
      text: body.textContent,
      ran: window.__markdownRan === true,
    };
  });

async function waitForMenu(browser, expected) {
  let seen = [];
  await waitFor(async () => (seen = await menuCommands(browser)).join() === expected.join(), {
    what: () => `the slash menu offering ${expected.join()}, seen ${seen.join()}`,
  });
}

async function addBlock(browser) {
  const count = (await blockHtml(browser)).length;
  const button = await browser.$('//button[normalize-space()="Add block"]');
  await button.waitForClickable({ timeout: 10000 });
  await button.click();
  await waitFor(async () => (await blockHtml(browser)).length === count + 1 && (await focusedEditor(browser)), {
    what: 'a new block with the focus',
  });
}

async function openPage(browser, project, page) {
  const wiki = await browser.$(`//div[@aria-label="${project} sections"]//button[contains(., "Wiki")]`);
  await wiki.waitForClickable({ timeout: 15000 });
  await wiki.click();
  await waitFor(() => browser.execute((title) => document.querySelector('h1')?.textContent === title, page), {
    timeoutMs: 20000,
    what: `the page ${page}`,
  });
}

describe('the slash menu in the window', () => {
  let app;
  const ids = {};
  before(async () => {
    app = await launchReady({ size: { width: WIDTH, height: HEIGHT } });
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('a page mention, a reminder, a ticked checklist and a rendered markdown file from the menu', async () => {
    const { browser } = app.instance;
    const notes = join(app.home.home, 'harbor.md');
    await writeFile(notes, MARKDOWN);

    await createProjectWithPage(browser, 'Harbor', 'Plans');
    ids.project = (await app.instance.invoke('list_projects')).ok.find((p) => p.name === 'Harbor').id;
    ids.page = (await app.instance.invoke('list_wiki_pages', { projectId: ids.project })).ok[0].id;

    // "/" in an empty block: every command, Panel among them; "pa" leaves Page and Panel.
    await addBlock(browser);
    await type(browser, '/');
    await waitForMenu(browser, ['meeting', 'wiki', 'topic', 'actor', 'task', 'deadline', 'reminder', 'file', 'markdown', 'panel', 'code', 'checklist']);
    for (const [width, height] of [[WIDTH, HEIGHT], SMALLEST]) {
      await app.instance.resize(width, height);
      for (const theme of THEMES) {
        await browser.execute((value) => (document.documentElement.dataset.theme = value), theme);
        await shots.take(browser, `menu-${width}x${height}-${theme}.png`);
      }
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await app.instance.resize(WIDTH, HEIGHT);
    const panel = await browser.execute(() => {
      const box = document.querySelector('[role="dialog"][aria-label="Slash commands"]').getBoundingClientRect();
      return { width: Math.round(box.width), centre: Math.round(box.left + box.width / 2) };
    });
    assert.deepEqual(panel, { width: 520, centre: WIDTH / 2 });
    await type(browser, 'pa');
    await waitForMenu(browser, ['wiki', 'panel']);

    // A new page made from the menu, mentioned in place of the slash text.
    await browser.keys('Enter');
    const create = await browser.$('//button[@role="option"][normalize-space()="Create new page"]');
    await create.waitForClickable({ timeout: 10000 });
    await shots.take(browser, 'page-list.png');
    await create.click();
    await waitFor(async () => (await blockHtml(browser))[0].includes('data-wiki-mention'), {
      timeoutMs: 15000,
      what: 'the mention of the new page',
    });
    const made = (await app.instance.invoke('list_wiki_pages', { projectId: ids.project })).ok.find((p) => p.title === 'New Page');
    assert.ok(made, 'a page "New Page" was made');
    assert.equal(made.parentPageId ?? '', '', 'at the top level');
    ids.newPage = made.id;

    // A reminder set from the menu, after the mention.
    await type(browser, ' then /rem');
    await waitForMenu(browser, ['reminder']);
    await browser.keys('Enter');
    const message = await browser.$('[role="dialog"][aria-label="Set Reminder"] input[placeholder="What to remember…"]');
    await message.waitForClickable({ timeout: 10000 });
    await message.click();
    await type(browser, 'Call the harbour master');
    await browser.keys('Enter');
    await waitFor(async () => (await blockHtml(browser))[0].includes('data-reminder-mention'), {
      timeoutMs: 15000,
      what: 'the reminder mention',
    });
    const reminder = (await app.instance.invoke('list_reminders')).ok.find((r) => r.message === 'Call the harbour master');
    assert.ok(reminder, 'the reminder was made');
    ids.reminder = reminder.id;

    // A checklist in a new block, its item ticked (which saves at once).
    await addBlock(browser);
    await type(browser, '/check');
    await waitForMenu(browser, ['checklist']);
    await browser.keys('Enter');
    await waitFor(async () => (await blockHtml(browser))[1].includes('data-type="todo-item"'), { what: 'the checklist' });
    await type(browser, 'Buy rope');
    const box = await browser.$('article li[data-type="todo-item"] input[type="checkbox"]');
    await box.waitForClickable({ timeout: 5000 });
    await box.click();
    await waitFor(
      async () =>
        JSON.stringify((await app.instance.invoke('get_node_tree', { contextId: ids.page, contextType: 'wiki' })).ok).includes('"checked":true'),
      { what: 'the ticked item saved' },
    );

    // A markdown file linked from the menu through the file chooser, and shown rendered.
    await addBlock(browser);
    await type(browser, '/mark');
    await waitForMenu(browser, ['markdown']);
    await browser.keys('Enter');
    await answerFileChooser(app.display.display, CHOOSER_TITLE, notes);
    let seen = null;
    await waitFor(async () => (seen = await markdownState(browser))?.heading === 'Harbor notes', {
      timeoutMs: 15000,
      what: () => `the rendered markdown, seen ${JSON.stringify(seen)}`,
    });
    assert.deepEqual(seen.links, ['https://example.com/harbor', 'other.md']);
    assert.equal(seen.images, 0, 'no picture is loaded from the file');
    assert.ok(seen.text.includes('the chart'), 'the picture shows as its text');
    assert.equal(seen.scripts, 0);
    assert.equal(seen.bold, 0, 'the raw HTML shows as text');
    assert.ok(seen.text.includes('<b>raw</b>'));
    assert.equal(seen.ran, false, 'the script never ran');

    // A relative link does nothing: the window stays where it is.
    const address = await browser.getUrl();
    const relative = await browser.$('article .markdown-body a[href="other.md"]');
    await relative.click();
    await browser.pause(300); // nothing to wait for: the test is that nothing happens
    assert.equal(await browser.getUrl(), address);
    assert.equal((await markdownState(browser))?.heading, 'Harbor notes');

    await (await browser.$('[data-testid="wiki-page-meta"]')).click();
    await waitFor(
      async () => {
        const tree = JSON.stringify((await app.instance.invoke('get_node_tree', { contextId: ids.page, contextType: 'wiki' })).ok);
        return tree.includes('urn:qd:node:rtt:markdown-file') && tree.includes('Buy rope');
      },
      { what: 'the page saved with the checklist and the markdown file' },
    );
    await shots.take(browser, 'page.png');
  });

  test('after a restart the page and its record file hold all of it', async () => {
    const { browser } = await app.restart();
    await app.instance.resize(WIDTH, HEIGHT);
    await waitFor(async () => (await markdownState(browser))?.heading === 'Harbor notes', {
      timeoutMs: 30000,
      what: 'the page with its markdown file again',
    }).catch(async () => {
      await openPage(browser, 'Harbor', 'Plans');
    });
    await waitFor(async () => (await markdownState(browser))?.heading === 'Harbor notes', {
      timeoutMs: 20000,
      what: 'the rendered markdown after the restart',
    });
    const html = await blockHtml(browser);
    assert.match(html[0], /data-wiki-mention[^>]*>?.*New Page/s);
    assert.match(html[0], /data-reminder-mention/);
    assert.match(html[1], /data-checked="true"/);
    assert.equal(await browser.execute(() => document.querySelector('article li[data-type="todo-item"] input').checked), true);

    const stored = JSON.parse(await readFile(join(app.home.settingsDir, ids.project, 'wiki', `${ids.page}.json`), 'utf8'));
    const found = (type) => nodesOfType(stored.nodes, `urn:qd:node:rtt:${type}`);
    assert.deepEqual(found('wiki-mention').map((n) => n.attrs), [{ id: ids.newPage, title: 'New Page' }]);
    assert.deepEqual(
      found('reminder-mention').map((n) => [n.attrs.id, n.attrs.message]),
      [[ids.reminder, 'Call the harbour master']],
    );
    assert.deepEqual(
      found('todo-item').map((n) => [n.attrs, n.children[0].children[0].text]),
      [[{ checked: true }, 'Buy rope']],
    );
    assert.deepEqual(found('markdown-file').map((n) => n.attrs), [{ height: 'full', path: join(app.home.home, 'harbor.md') }]);
  });
});
