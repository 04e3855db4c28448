// Writing a wiki page from the slash menu, then the project home and the overview, in the real
// window over one home, in one program start and one restart. "/" in a block opens the menu
// (looked at in each theme and at the smallest window); from it a page is made and mentioned, a
// reminder is set, a checklist is started and ticked, a picture is attached through the desktop's
// file chooser (answered as a user would, by typing the path into it) and shown inline, and a
// markdown file is linked the same way and shown rendered, with nothing of its own HTML, script or
// pictures. A project's home shows its cards and next tasks; the overview's filter is changed. After
// the restart the filter is kept, the overview shows what the data holds, and the page and its
// record file hold all that was written, the picture's data file beside them. Last, the settings'
// Files tab lists the picture and deletes it, which the page's block survives as a placeholder, and
// a file that is no image shows as a pill whose click, its data file gone, says why it opens nothing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { answerFileChooser, clickNamed, createProjectWithPage, focusedEditor, launchReady, screenshotFolder, type, waitFor, waitForMainFrame } from './lib.mjs';

const shots = await screenshotFolder('writing-and-overview', 300);

const LARGE = [1280, 800];
const SMALLEST = [900, 600];
const THEMES = ['default', 'neon', 'paper'];
const PROJECT = 'Harbor';
const PAGE = 'Plans';
const LONG_NAME = 'Borealis: the northern survey with a name far too long for any card to hold in one line';
const ATTACH_CHOOSER = 'Choose file to attach';
const MARKDOWN_CHOOSER = 'Link a markdown file';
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

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit += 1) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A PNG of `width` by `height` pixels in two colours, top half and bottom half.
function png(width, height) {
  const chunk = (kind, data) => {
    const body = Buffer.concat([Buffer.from(kind, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // truecolour
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const [r, g, b] = y < height / 2 ? [208, 116, 60] : [60, 140, 208];
    rows.push(Buffer.from([0, ...Array.from({ length: width }, () => [r, g, b]).flat()]));
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const dayFromToday = (offset) => {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
};

// Yesterday at noon is one day overdue whatever the hour the test runs at.
const yesterdayNoon = () => {
  const date = new Date();
  date.setDate(date.getDate() - 1);
  date.setHours(12, 0, 0, 0);
  return date;
};

async function ok(app, cmd, args) {
  const answer = await app.instance.invoke(cmd, args);
  assert.equal(answer.err, undefined, `${cmd} answers: ${answer.err}`);
  return answer.ok;
}

// Every stored rich-text node of `type` anywhere in `value`.
function nodesOfType(value, type, out = []) {
  if (Array.isArray(value)) for (const entry of value) nodesOfType(entry, type, out);
  else if (value && typeof value === 'object') {
    if (value.type === type) out.push(value);
    for (const inner of Object.values(value)) nodesOfType(inner, type, out);
  }
  return out;
}

// Screenshots named `name` at each size in each theme; the window is left large, in the default theme.
async function everySizeAndTheme(app, name, sizes = [LARGE, SMALLEST]) {
  const { browser } = app.instance;
  for (const [width, height] of sizes) {
    await app.instance.resize(width, height);
    await inEachTheme(browser, `${name}-${width}x${height}`);
  }
  await app.instance.resize(...LARGE);
}

async function inEachTheme(browser, name) {
  for (const theme of THEMES) {
    await browser.execute((value) => (document.documentElement.dataset.theme = value), theme);
    await shots.take(browser, `${name}-${theme}.png`);
  }
  await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
}

const menuCommands = (browser) =>
  browser.execute(() => [...document.querySelectorAll('[role="option"][data-command]')].map((o) => o.dataset.command));
const blockHtml = (browser) =>
  browser.execute(() => [...document.querySelectorAll('article .ProseMirror')].map((editor) => editor.innerHTML));
const pageTitle = (browser) => browser.execute(() => document.querySelector('h1')?.textContent ?? null);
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
const inlineImage = (browser) =>
  browser.execute(() => {
    const image = document.querySelector('article .ProseMirror [data-attachment-embed] img.attachment-image');
    if (!image) return null;
    // A picture is laid out at its height only once it has decoded.
    const decoded = image.complete && image.naturalHeight > 0;
    return { src: image.getAttribute('src').slice(0, 22), alt: image.alt, decoded, height: image.getBoundingClientRect().height };
  });
const embedText = (browser) =>
  browser.execute(() => document.querySelector('article .ProseMirror [data-attachment-embed]')?.textContent ?? null);
const filesTabText = (browser) =>
  browser.execute(() => document.querySelector('[data-testid="files-tab"]')?.textContent ?? '');
const fileRows = (browser) =>
  browser.execute(() => [...document.querySelectorAll('[data-testid="attachment-file-row"]')].map((row) => row.textContent));
const overviewHeading = (browser) =>
  browser.execute(() => document.querySelector('[data-testid="screen-overview"] h2')?.nextElementSibling?.textContent ?? null);

// What the page shows of one element found by a CSS selector and an accessible name.
function textOf(browser, css, name) {
  return browser.execute(
    (selector, wanted) =>
      [...document.querySelectorAll(selector)]
        .find((element) => element.getAttribute('aria-label') === wanted)
        ?.textContent.trim() ?? null,
    css,
    name,
  );
}

// The rows of the list in the element found by `css` and the accessible name `name`, or null.
function listed(browser, css, name) {
  return browser.execute(
    (selector, wanted) => {
      const box = [...document.querySelectorAll(selector)].find((element) => element.getAttribute('aria-label') === wanted);
      return box ? [...box.querySelectorAll('li')].map((li) => li.textContent.trim()) : null;
    },
    css,
    name,
  );
}

// Clicks the rail's button for `name` (its accessible name begins with it) once the rail has it.
async function openFromRail(browser, name) {
  await waitFor(
    () =>
      browser.execute(
        (wanted) =>
          [...document.querySelectorAll('nav[aria-label="Main"] button')].some((button) =>
            button.getAttribute('aria-label')?.startsWith(wanted),
          ),
        name,
      ),
    { timeoutMs: 20000, what: `${name} in the rail` },
  );
  await clickNamed(browser, 'nav[aria-label="Main"] button', name, { prefix: true });
}

// Opens the wiki page `title` of `project` from the rail and the page tree.
async function openPage(browser, project, title) {
  await openFromRail(browser, project);
  const wiki = await browser.$(`//div[@aria-label="${project} sections"]//button[contains(., "Wiki")]`);
  await wiki.waitForClickable({ timeout: 15000 });
  await wiki.click();
  await waitFor(
    async () =>
      (await pageTitle(browser)) === title ||
      browser.execute((wanted) => {
        [...document.querySelectorAll('li[role="treeitem"] button')].find((b) => b.textContent.trim() === wanted)?.click();
        return false;
      }, title),
    { timeoutMs: 20000, what: `the page ${title}` },
  );
}

function scrollTo(browser, card) {
  return browser.execute(
    (name) => document.querySelector(`article[aria-label="${CSS.escape(name)}"]`)?.scrollIntoView({ block: 'start' }),
    card,
  );
}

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

const overviewKind = (browser, label) =>
  browser.execute(
    (wanted) => document.querySelector('[role="group"][aria-label="Kind"]')?.querySelector('button[aria-pressed="true"]')?.textContent === wanted,
    label,
  );

describe('writing a page from the slash menu, the project home and the overview, kept over a restart', () => {
  let app;
  const ids = {};
  const picture = png(96, 64);
  let picked;
  let dataDir;

  before(async () => {
    app = await launchReady({ size: { width: LARGE[0], height: LARGE[1] } });
    // Two projects beside the one written in, made through the core's commands, for the home and
    // the overview: Apollo with a deadline, open and done tasks and a person; the long-named one
    // with a started task and an overdue reminder.
    const apollo = await ok(app, 'create_project', { name: 'Apollo' });
    const borealis = await ok(app, 'create_project', { name: LONG_NAME });
    const launch = await ok(app, 'create_deadline', {
      projectId: apollo.id,
      name: 'Launch review',
      dateIso: dayFromToday(3),
      description: '',
    });
    const titles = ['Write the launch plan', 'Book the hall', 'Send the invitations'];
    const tasks = [];
    for (const title of titles) tasks.push(await ok(app, 'create_task', { projectId: apollo.id, title, startNow: false }));
    await ok(app, 'set_task_deadline', { id: tasks[0].id, deadlineId: launch.id });
    await ok(app, 'set_task_deadline', { id: tasks[1].id, deadlineId: launch.id });
    await ok(app, 'set_task_priority', { id: tasks[1].id, priority: 'urgent' });
    await ok(app, 'set_task_builtin_status', { id: tasks[2].id, status: 'done' });
    await ok(app, 'create_actor', { projectId: apollo.id, name: 'Mira', lastName: 'Lind' });
    await ok(app, 'create_task', {
      projectId: borealis.id,
      title: 'Chart the coastline of the northern islands before the ice comes back in autumn',
      startNow: true,
    });
    await ok(app, 'create_reminder', {
      projectId: borealis.id,
      nodeId: '',
      contextId: '',
      contextType: '',
      message: 'Send the ice charts',
      triggerAtIso: yesterdayNoon().toISOString(),
    });
    // The page read its lists before the data was there.
    await app.instance.browser.refresh();
    await waitForMainFrame(app.instance.browser);
    dataDir = (await ok(app, 'get_info', {})).currentDataDir;

    const pictures = join(app.home.home, 'pictures');
    await mkdir(pictures, { recursive: true });
    picked = join(pictures, 'Sunset.PNG');
    await writeFile(picked, picture);
    await writeFile(join(app.home.home, 'harbor.md'), MARKDOWN);
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('"/" opens the menu, which mentions a page, sets a reminder, ticks a checklist, attaches a picture and renders a markdown file', async () => {
    const { browser } = app.instance;
    await createProjectWithPage(browser, PROJECT, PAGE);
    ids.project = (await ok(app, 'list_projects')).find((p) => p.name === PROJECT).id;
    ids.page = (await ok(app, 'list_wiki_pages', { projectId: ids.project }))[0].id;
    const savedTree = async () => JSON.stringify(await ok(app, 'get_node_tree', { contextId: ids.page, contextType: 'wiki' }));

    // "/" in an empty block (the page's first, which has the caret): every command, Panel among
    // them; "pa" leaves Page and Panel.
    await type(browser, '/');
    await waitForMenu(browser, ['meeting', 'wiki', 'topic', 'actor', 'task', 'deadline', 'reminder', 'file', 'markdown', 'panel', 'code', 'checklist']);
    await everySizeAndTheme(app, 'menu');
    const panel = await browser.execute(() => {
      const box = document.querySelector('[role="dialog"][aria-label="Slash commands"]').getBoundingClientRect();
      return { width: Math.round(box.width), centre: Math.round(box.left + box.width / 2) };
    });
    assert.deepEqual(panel, { width: 520, centre: LARGE[0] / 2 });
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
    const made = (await ok(app, 'list_wiki_pages', { projectId: ids.project })).find((p) => p.title === 'New Page');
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
    const reminder = (await ok(app, 'list_reminders')).find((r) => r.message === 'Call the harbour master');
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
    await waitFor(async () => (await savedTree()).includes('"checked":true'), { what: 'the ticked item saved' });

    // A picture attached from the menu through the file chooser, shown inline as itself.
    await addBlock(browser);
    await type(browser, 'Evening: /file');
    await waitForMenu(browser, ['file']);
    await browser.keys('Enter');
    await answerFileChooser(app.display.display, ATTACH_CHOOSER, picked);
    let image = null;
    await waitFor(async () => (image = await inlineImage(browser))?.src === 'data:image/png;base64,' && image.decoded, {
      timeoutMs: 15000,
      what: () => `the picture inline in the block, seen ${JSON.stringify(image)}`,
    });
    assert.equal(image.alt, 'Sunset.PNG');
    assert.equal(Math.round(image.height), 64, 'shown at its own height, under the 12rem bound');
    const attachments = await ok(app, 'list_attachments', { projectId: ids.project });
    assert.equal(attachments.length, 1);
    const [attachment] = attachments;
    assert.deepEqual(
      { filename: attachment.filename, mimeType: attachment.mimeType, size: attachment.size },
      { filename: 'Sunset.PNG', mimeType: 'image/png', size: picture.length },
    );
    ids.attachment = attachment.id;

    // A markdown file linked from the menu through the file chooser, and shown rendered.
    await addBlock(browser);
    await type(browser, '/mark');
    await waitForMenu(browser, ['markdown']);
    await browser.keys('Enter');
    await answerFileChooser(app.display.display, MARKDOWN_CHOOSER, join(app.home.home, 'harbor.md'));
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

    // Leaving the blocks saves them, the picture's embed among them, as its reference shows.
    await (await browser.$('[data-testid="wiki-page-meta"]')).click();
    await waitFor(async () => (await ok(app, 'count_attachment_references', { attachmentId: ids.attachment })) === 1, {
      what: 'the saved block to reference the attachment',
    });
    await waitFor(
      async () => {
        const tree = await savedTree();
        return ['urn:qd:node:rtt:markdown-file', 'Buy rope', 'urn:qd:node:rtt:attachment-embed', ids.attachment].every((part) => tree.includes(part));
      },
      { what: 'the page saved with the checklist, the picture and the markdown file' },
    );
    await everySizeAndTheme(app, 'page');
  });

  test("a project's home shows its cards and next tasks", async () => {
    const { browser } = app.instance;
    await app.instance.resize(...SMALLEST);
    await openFromRail(browser, 'Apollo');
    await waitFor(() => browser.execute(() => document.querySelector('[data-testid="screen-home"] h2')?.textContent === 'Apollo'), {
      what: "Apollo's home",
    });
    await waitFor(async () => (await listed(browser, 'section', 'Up next'))?.length === 2, {
      what: async () => `two tasks up next, not ${JSON.stringify(await listed(browser, 'section', 'Up next'))}`,
    });
    const upNext = await listed(browser, 'section', 'Up next');
    assert.deepEqual(
      upNext.map((row) => row.replace(/(Today|Tomorrow|\w{3})$/, '').trim()),
      ['Write the launch plan', 'Book the hall'],
    );
    const card = await browser.execute(() => {
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Open tasks'));
      const bar = button?.querySelector('[role="progressbar"]');
      return { text: button?.textContent, done: bar?.getAttribute('aria-valuenow'), total: bar?.getAttribute('aria-valuemax') };
    });
    assert.match(card.text, /^Open tasks2/);
    assert.match(card.text, /2 due within 7 days$/);
    assert.deepEqual([card.done, card.total], ['1', '3']);
    const next = await browser.execute(
      () => [...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Next deadline'))?.textContent,
    );
    assert.match(next, /^Next deadlineLaunch reviewDue /);
    const meta = await browser.execute(() => document.querySelector('[data-testid="screen-home"] h2')?.nextElementSibling?.textContent);
    assert.match(meta, /Set deadline.*1 person · edited /);
    await inEachTheme(browser, `home-${SMALLEST.join('x')}`);

    await openFromRail(browser, LONG_NAME);
    await waitFor(() => browser.execute((name) => document.querySelector('[data-testid="screen-home"] h2')?.textContent === name, LONG_NAME), {
      what: 'the long-named home',
    });
    await waitFor(() => browser.execute(() => document.body.textContent.includes('Nothing due')), { what: 'Nothing due' });
    await inEachTheme(browser, `home-long-${SMALLEST.join('x')}`);
  });

  test('after a restart the overview keeps its changed filter, and the page and its files hold all that was written', async () => {
    let browser = app.instance.browser;
    await app.instance.resize(...SMALLEST);
    await openFromRail(browser, 'Overview');
    await waitFor(() => overviewKind(browser, 'All'), { timeoutMs: 20000, what: 'the overview with its filters' });
    await waitFor(async () => (await textOf(browser, 'article', 'Apollo')) !== null, { what: "Apollo's card" });
    assert.deepEqual(await listed(browser, `article[aria-label="${LONG_NAME}"] section`, 'Needs attention'), ['Send the ice chartsReminder1 day overdue']);
    // The menu's reminder is set for tomorrow at nine (today's, should midnight pass meanwhile).
    const comingUp = await listed(browser, `article[aria-label="${PROJECT}"] section`, 'Coming up');
    assert.equal(comingUp?.length, 1, JSON.stringify(comingUp));
    assert.match(comingUp[0], /^Call the harbour masterReminder(Tomorrow|Today), 09:00$/);
    assert.equal(await overviewHeading(browser), '3 projects · 3 open tasks · 1 overdue');
    await inEachTheme(browser, `overview-${SMALLEST.join('x')}`);
    await scrollTo(browser, LONG_NAME);
    await inEachTheme(browser, `overview-cards-${SMALLEST.join('x')}`);

    await clickNamed(browser, '[role="group"][aria-label="Kind"] button', 'Tasks');
    await waitFor(() => overviewKind(browser, 'Tasks'), { what: 'the Tasks kind pressed' });
    await waitFor(async () => (await ok(app, 'get_overview_filters', {})).resourceType === 'tasks', { what: 'the filter saved' });

    await app.restart();
    browser = app.instance.browser;
    await waitForMainFrame(browser);
    await app.instance.resize(...SMALLEST);
    await openFromRail(browser, 'Overview');
    await waitFor(() => overviewKind(browser, 'Tasks'), { timeoutMs: 20000, what: 'the Tasks kind kept after the restart' });
    await waitFor(async () => (await listed(browser, 'article', 'Apollo')) !== null, { what: "Apollo's card" });
    assert.deepEqual(await listed(browser, 'article', 'Apollo'), ['Book the hallUrgent', 'Write the launch planUnset']);
    assert.deepEqual(await listed(browser, 'article', LONG_NAME), [
      'Chart the coastline of the northern islands before the ice comes back in autumnUnset',
    ]);
    assert.equal(await textOf(browser, 'article', PROJECT), null, `${PROJECT} has no tasks, so no card among the tasks`);
    assert.equal(await overviewHeading(browser), '2 projects · 3 open tasks · 1 overdue');
    await scrollTo(browser, 'Apollo');
    await inEachTheme(browser, `overview-tasks-${SMALLEST.join('x')}`);

    // The page as it was left: the mention, the reminder, the ticked item, the picture and the file.
    await app.instance.resize(...LARGE);
    await openPage(browser, PROJECT, PAGE);
    await waitFor(async () => (await markdownState(browser))?.heading === 'Harbor notes', {
      timeoutMs: 20000,
      what: 'the rendered markdown after the restart',
    });
    const html = await blockHtml(browser);
    assert.match(html[0], /data-wiki-mention[^>]*>?.*New Page/s);
    assert.match(html[0], /data-reminder-mention/);
    assert.match(html[1], /data-checked="true"/);
    assert.equal(await browser.execute(() => document.querySelector('article li[data-type="todo-item"] input').checked), true);
    let image = null;
    await waitFor(async () => (image = await inlineImage(browser))?.src === 'data:image/png;base64,', {
      timeoutMs: 15000,
      what: () => `the picture inline after the restart, seen ${JSON.stringify(image)}`,
    });
    assert.equal(image.alt, 'Sunset.PNG');

    const stored = JSON.parse(await readFile(join(dataDir, ids.project, 'wiki', `${ids.page}.json`), 'utf8'));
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
    assert.deepEqual(
      found('attachment-embed').map((n) => n.attrs),
      [{ attachmentId: ids.attachment, projectId: ids.project, filename: 'Sunset.PNG', mimeType: 'image/png' }],
    );
    assert.deepEqual(found('markdown-file').map((n) => n.attrs), [{ height: 'full', path: join(app.home.home, 'harbor.md') }]);
    assert.deepEqual(await readFile(join(dataDir, ids.project, 'attachments', `${ids.attachment}.png`)), picture, "the picture's data file");
  });

  test('the Files tab lists the picture and deletes it, leaving a placeholder; a pill whose file is gone says so', async () => {
    const { browser } = app.instance;
    await clickNamed(browser, 'nav[aria-label="Main"] button', 'Settings', { prefix: true });
    await waitFor(() => browser.execute(() => document.querySelector('header h1')?.textContent === 'Settings'), {
      what: 'the settings section',
    });
    await clickNamed(browser, 'nav[aria-label="Settings"] button', 'Files');
    const select = await browser.$('[data-testid="files-tab"] select[aria-label="Project"]');
    await select.waitForExist({ timeout: 10000 });
    await select.selectByVisibleText(PROJECT);
    const sizeText = `${picture.length} B`;
    let text = '';
    await waitFor(async () => (text = await filesTabText(browser)).includes(`1 file · ${sizeText}`), {
      what: () => `the summary of one file, seen ${text}`,
    });
    assert.deepEqual(await fileRows(browser), [`Sunset.PNG${sizeText} · image/png`]);
    await waitFor(
      () => browser.execute(() => document.querySelector('[data-testid="attachment-file-row"] img')?.getAttribute('src')?.startsWith('data:image/png') ?? false),
      { what: 'the thumbnail' },
    );
    await everySizeAndTheme(app, 'files-tab');

    // Two clicks delete it: the first only asks again.
    const row = await browser.$('[data-testid="attachment-file-row"]');
    const remove = await browser.$('[data-testid="attachment-file-row"] button[aria-label="Delete attachment"]');
    await row.moveTo();
    await remove.waitForClickable({ timeout: 5000 });
    await remove.click();
    await waitFor(async () => (await remove.getAttribute('title')) === 'Click again to confirm delete', {
      what: 'the delete button asking again',
    });
    await shots.take(browser, 'files-tab-confirming.png');
    assert.equal((await ok(app, 'list_attachments', { projectId: ids.project })).length, 1, 'the first click deletes nothing');
    await remove.click();
    await waitFor(async () => (text = await filesTabText(browser)).includes('No attachments in this project.'), {
      what: () => `the emptied list, seen ${text}`,
    });
    assert.deepEqual(await ok(app, 'list_attachments', { projectId: ids.project }), []);
    const attachmentsFolder = join(dataDir, ids.project, 'attachments');
    assert.ok(existsSync(attachmentsFolder));
    assert.deepEqual((await readdir(attachmentsFolder)).filter((name) => name.startsWith(ids.attachment)), []);

    // The page keeps its embed, which now shows the picture's placeholder.
    await openPage(browser, PROJECT, PAGE);
    let embed = null;
    await waitFor(async () => (embed = await embedText(browser)) === '\u{1F5BC} Sunset.PNG', {
      timeoutMs: 15000,
      what: () => `the placeholder, seen ${embed}`,
    });

    // Any other file shows as a pill, which opens the file itself through the core. Its data file
    // gone from the disk, the click opens nothing and says why where the pointer is.
    const notes = join(app.home.home, 'pictures', 'notes.txt');
    await writeFile(notes, 'planting plan');
    await addBlock(browser);
    await type(browser, '/file');
    await waitForMenu(browser, ['file']);
    await browser.keys('Enter');
    await answerFileChooser(app.display.display, ATTACH_CHOOSER, notes);
    const pill = await browser.$('article .ProseMirror [data-attachment-embed] .attachment-pill.cursor-pointer');
    await pill.waitForExist({ timeout: 15000 });
    assert.equal(await pill.getText(), '\u{1F4CE} notes.txt');
    assert.equal(await pill.getAttribute('title'), 'notes.txt (text/plain; charset=utf-8)');
    const [plainFile] = await ok(app, 'list_attachments', { projectId: ids.project });
    const dataFile = join(attachmentsFolder, `${plainFile.id}.txt`);
    assert.ok(existsSync(dataFile));
    await rm(dataFile);
    await pill.click();
    const notice = await browser.$('[data-testid="transient-label-layer"] [role="status"]');
    await notice.waitForExist({ timeout: 10000 });
    assert.equal(await notice.getText(), `Could not open notes.txt: ${dataFile}: No such file or directory`);
    await shots.take(browser, 'pill-notice.png');
  });
});
