// A long "To do" column in the real window: the board draws its first 50 cards and the rest on
// asking, a card dropped on the last card drawn lands before the first one not yet drawn, and the
// group layout draws a long bucket the same way.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { clickNamed, drag, launchReady, screenshotFolder, waitFor, waitForMainFrame } from './lib.mjs';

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

const focusedText = (browser) => browser.execute(() => document.activeElement?.textContent ?? '');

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

  test('the board draws 50 cards, a drop on the last lands before the 51st, and Show more draws the rest', async () => {
    const { browser } = app.instance;
    await waitFor(() => browser.$('[role="group"][aria-label="Layout"] button').isExisting(), { what: 'the layout switch' });
    await clickNamed(browser, '[role="group"][aria-label="Layout"] button', 'Board');
    await waitFor(async () => (await drawn(browser, 'To do')).length === 50, {
      what: async () => `50 cards in To do`,
    });
    assert.deepEqual(await drawn(browser, 'To do'), Array.from({ length: 50 }, (_, i) => title(i + 1)));
    const more = await browser.$('//section[@aria-label="To do"]//button[normalize-space()="Show 5 more"]');
    await more.waitForExist({ timeout: 5000 });

    // Task 49 onto Task 50, the last card drawn: it goes after it, before Task 51 which is not drawn.
    const target = await browser.$(`section[aria-label="To do"] [data-task-id] button[title="${title(50)}"]`);
    await browser.execute((el) => el.scrollIntoView({ block: 'center' }), target);
    const handle = await browser.$(`button[aria-label="Move ${title(49)}"]`);
    await handle.waitForExist({ timeout: 5000 });
    const at = await target.getLocation();
    const size = await target.getSize();
    await drag(browser, handle, { y: Math.round(at.y + size.height / 2) + 6 });
    const expected = [...Array.from({ length: 48 }, (_, i) => title(i + 1)), title(50), title(49), title(51)];
    await waitFor(
      async () =>
        (await ok(app, 'list_tasks'))
          .map((t) => t.title)
          .slice(0, 51)
          .join() === expected.join(),
      { what: 'Task 49 between Task 50 and Task 51 in the core' },
    );
    await waitFor(async () => (await drawn(browser, 'To do')).slice(47).join() === expected.slice(47, 50).join(), {
      what: 'the dropped card after Task 50',
    });

    await app.instance.resize(900, 600);
    await browser.execute((el) => el.scrollIntoView({ block: 'end' }), more);
    for (const theme of ['default', 'neon', 'paper']) {
      await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
      await shots.take(browser, `board-more-900x600-${theme}.png`);
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await app.instance.resize(1280, 800);

    await more.waitForClickable({ timeout: 5000 });
    await more.click();
    await waitFor(async () => (await drawn(browser, 'To do')).length === COUNT, { what: 'every card in To do' });
    await waitFor(async () => (await focusedText(browser)) === title(51), { what: 'the focus on Task 51' });
    assert.equal(await more.isExisting(), false);
  });

  test('the group layout draws a long bucket 10 rows at first and the rest on asking', async () => {
    const { browser } = app.instance;
    await clickNamed(browser, '[role="group"][aria-label="Layout"] button', 'List');
    await clickNamed(browser, 'button', 'Filter', { prefix: true });
    const byGroup = await browser.$('//*[@role="group"][@aria-label="Group by"]//button[normalize-space()="Group"]');
    await byGroup.waitForClickable({ timeout: 5000 });
    await byGroup.click();
    await browser.keys('Escape');
    await waitFor(async () => (await drawn(browser, 'Ungrouped')).length === 10, { what: '10 rows in Ungrouped' });
    const more = await browser.$('//section[@aria-label="Ungrouped"]//button[normalize-space()="Show 45 more"]');
    await more.waitForClickable({ timeout: 5000 });
    await shots.take(browser, 'bucket-more.png');
    await more.click();
    await waitFor(async () => (await drawn(browser, 'Ungrouped')).length === COUNT, { what: 'every row in Ungrouped' });
  });
});
