// A long "To do" column in the real window: the board mounts only the cards near the view, every
// card is reached by scrolling, a card dropped on the last one lands at the end, and the group
// layout draws a long bucket the same way.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { clickNamed, drag, launchReady, nextFrames, screenshotFolder, waitFor, waitForMainFrame } from './lib.mjs';

const shots = await screenshotFolder('tasks-board-paging');
const COUNT = 55;
const title = (n) => `Task ${String(n).padStart(2, '0')}`;

async function ok(app, cmd, args) {
  const answer = await app.instance.invoke(cmd, args);
  assert.equal(answer.err, undefined, `${cmd} answers: ${answer.err}`);
  return answer.ok;
}

// The titles of the cards or rows drawn in the region named `name`, top to bottom.
const drawn = (browser, name) =>
  browser.execute(
    (region) =>
      Array.from(document.querySelectorAll(`section[aria-label="${region}"] [data-task-id]`)).map(
        (card) => card.querySelector('button[title]:not([aria-label])')?.textContent ?? card.textContent,
      ),
    name,
  );

const moreLines = (browser, name) =>
  browser.execute(
    (region) =>
      Array.from(document.querySelectorAll(`section[aria-label="${region}"] button`)).filter((b) =>
        /^Show \d+ more$/.test(b.textContent.trim()),
      ).length,
    name,
  );

// Scrolls the pane holding the region named `name` from its top to its end, half a view at a time,
// and gives the titles drawn there on the way, each once, in the order met.
async function scrollThrough(browser, name) {
  const scrollPane = (region, to) => {
    let pane = document.querySelector(`section[aria-label="${region}"]`);
    while (pane && !(getComputedStyle(pane).overflowY === 'auto' && pane.scrollHeight > pane.clientHeight))
      pane = pane.parentElement;
    if (!pane) return null;
    if (to === 'top') pane.scrollTop = 0;
    else pane.scrollTop += pane.clientHeight / 2;
    return pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 1;
  };
  assert.notEqual(await browser.execute(scrollPane, name, 'top'), null, 'a scrolling pane');
  const seen = [];
  for (let step = 0; step < 200; step++) {
    await nextFrames(browser);
    for (const t of await drawn(browser, name)) if (!seen.includes(t)) seen.push(t);
    if (await browser.execute(scrollPane, name, 'down')) {
      await nextFrames(browser);
      for (const t of await drawn(browser, name)) if (!seen.includes(t)) seen.push(t);
      return seen;
    }
  }
  assert.fail('the pane did not reach its end');
}

describe('a long column of the board and a long bucket', () => {
  let app;
  before(async () => {
    app = await launchReady();
    const project = await ok(app, 'create_project', { name: 'Backlog' });
    for (let n = 1; n <= COUNT; n++) {
      await ok(app, 'create_task', { projectId: project.id, title: title(n), startNow: false });
    }
    const { browser } = app.instance;
    await browser.execute(() => localStorage.removeItem('qd-tasks-layout'));
    await browser.execute(() => location.reload());
    await waitForMainFrame(browser);
    const entry = await browser.$('nav button[aria-label^="Backlog"]');
    await entry.waitForClickable({ timeout: 15000 });
    await entry.click();
    const tasks = await browser.$('//div[@aria-label="Backlog sections"]//button[contains(., "Tasks")]');
    await tasks.waitForClickable({ timeout: 15000 });
    await tasks.click();
    await (await browser.$('input[aria-label="Add a task — Enter to save"]')).waitForExist({ timeout: 15000 });
  });
  after(async () => {
    await app?.close();
  });

  test('the board reaches every card of a long column by scrolling, and a drop on the last lands at the end', async () => {
    const { browser } = app.instance;
    await waitFor(() => browser.$('[role="group"][aria-label="Layout"] button').isExisting(), { what: 'the layout switch' });
    await clickNamed(browser, '[role="group"][aria-label="Layout"] button', 'Board');
    await waitFor(async () => (await drawn(browser, 'To do'))[0] === title(1), { what: 'the first card in To do' });
    const first = await drawn(browser, 'To do');
    assert.ok(first.length < COUNT, `only the cards near the view are mounted, not ${first.length}`);
    assert.equal(await moreLines(browser, 'To do'), 0);

    assert.deepEqual(await scrollThrough(browser, 'To do'), Array.from({ length: COUNT }, (_, i) => title(i + 1)));

    // At the bottom of the pane: Task 50 onto Task 55, the last card, goes after it.
    const target = await browser.$(`section[aria-label="To do"] [data-task-id] button[title="${title(COUNT)}"]`);
    await target.waitForExist({ timeout: 5000 });
    await browser.execute((el) => el.scrollIntoView({ block: 'center' }), target);
    const handle = await browser.$(`button[aria-label="Move ${title(50)}"]`);
    await handle.waitForExist({ timeout: 5000 });
    const at = await target.getLocation();
    const size = await target.getSize();
    await drag(browser, handle, { y: Math.round(at.y + size.height / 2) + 6 });
    const expected = [
      ...Array.from({ length: 49 }, (_, i) => title(i + 1)),
      ...Array.from({ length: COUNT - 50 }, (_, i) => title(i + 51)),
      title(50),
    ];
    await waitFor(async () => (await ok(app, 'list_tasks')).map((t) => t.title).join() === expected.join(), {
      what: 'Task 50 last in the core',
    });
    await waitFor(async () => (await drawn(browser, 'To do')).slice(-2).join() === expected.slice(-2).join(), {
      what: 'the dropped card last in the column',
    });

    await app.instance.resize(900, 600);
    await browser.execute((el) => el.scrollIntoView({ block: 'end' }), target);
    for (const theme of ['default', 'neon', 'paper']) {
      await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
      await shots.take(browser, `board-end-900x600-${theme}.png`);
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await app.instance.resize(1280, 800);
  });

  test('the group layout reaches every row of a long bucket by scrolling', async () => {
    const { browser } = app.instance;
    await clickNamed(browser, '[role="group"][aria-label="Layout"] button', 'List');
    await clickNamed(browser, 'button', 'Filter', { prefix: true });
    const byGroup = await browser.$('//*[@role="group"][@aria-label="Group by"]//button[normalize-space()="Group"]');
    await byGroup.waitForClickable({ timeout: 5000 });
    await byGroup.click();
    await browser.keys('Escape');
    await waitFor(async () => (await drawn(browser, 'Ungrouped')).length > 10, { what: 'rows in Ungrouped' });
    assert.ok((await drawn(browser, 'Ungrouped')).length < COUNT, 'only the rows near the view are mounted');
    assert.equal(await moreLines(browser, 'Ungrouped'), 0);
    const all = await scrollThrough(browser, 'Ungrouped');
    assert.equal(all.length, COUNT);
    assert.deepEqual([...all].sort(), Array.from({ length: COUNT }, (_, i) => title(i + 1)).sort());
    await shots.take(browser, 'bucket-end.png');
  });
});
